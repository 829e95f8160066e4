#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class KLiteContentDlg;

// Test controls of the suite's modal message dialog (KLiteContentDlg::exec). While dialogs are
// driven, each exec shows the dialog, and on the first turn of its modal loop the hook (when set)
// sees it and then the next queued press closes it; when no press is left it is closed with Esc.
// A press on a hidden button counts as Esc, so a driven dialog never waits for a user.
namespace platform {
namespace testing {

constexpr int kDialogPressEsc = -1;

void setModalDialogsDriven(bool driven);
bool modalDialogsDriven();
// Queues a press for the next driven dialog: 0, 1 or 2 (its buttons) or kDialogPressEsc.
// Queuing drives dialogs.
void queueDialogPress(int press);
// The next press, kDialogPressEsc when none is queued.
int takeDialogPress();

// Called with each driven dialog before its press; it may delete the dialog.
using ModalDialogHook = std::function<void(KLiteContentDlg* dialog)>;
void setModalDialogHook(ModalDialogHook hook);
ModalDialogHook modalDialogHook();

// What a driven dialog looked like when it was run.
struct ModalDialogRun
{
    int iconType = 0;
    bool hasParent = false;
    QString title;
    QString content;
    QString themeClass;
    QStringList buttonTexts; // three entries; a hidden button's entry is a null text
    int defaultButton = -1;  // the button made default, -1 for none
    bool closeButtonVisible = false;
    bool titleHitTest = false;
    QSize titleHitTestSize;
    bool deleteOnClose = false;
    bool hasTitleIcon = false;
    int press = kDialogPressEsc; // what closed it
};
QList<ModalDialogRun> modalDialogRuns();
void recordModalDialogRun(const ModalDialogRun& run);

} // namespace testing
} // namespace platform
