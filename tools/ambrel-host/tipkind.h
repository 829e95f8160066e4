#pragma once

#include <QList>
#include <QString>

class QObject;
class QWidget;

// The tips the host tells apart on screen, by the classes and object names the module gives them: a
// toast, text link, survey page or widget tip's window in the host window, a dialog or reasons
// questionnaire over it.
enum class TipKind
{
    None,
    Toast,
    TextLink,
    Dialog,
    Questionnaire,
    Window,
    Page,
};

namespace tipkind {

// The object names of a kind's parts a user clicks; null where the kind has no such part.
struct Parts
{
    const char* close = nullptr;
    const char* button = nullptr; // its one operation button
    const char* label = nullptr;  // "%1" for the label's number
};

TipKind of(const QWidget* tip);
QString name(TipKind kind);
Parts parts(TipKind kind);
// Whether `widget` is a dialog tip, or a tip that lives in the host window.
bool isDialog(const QWidget* widget);
bool isInHostTip(const QWidget* widget);

// Top-level windows over `host` (pop-ups, dialogs, windows of the host's own), visible now.
QList<QWidget*> openPopups(const QWidget* host);
QString describe(const QWidget* widget);
// Whether a web page of a tip has loaded and is on screen.
bool pageOnScreen();
// Whether what a tip loads and arranges once shown is in: its icons, its picture, its corner marks.
bool settled(const QWidget* tip);

} // namespace tipkind
