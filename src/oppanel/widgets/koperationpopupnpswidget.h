#pragma once

#include "oppanel/tipdata.h"
#include "oppanel/widgets/koperationpopupwidget.h"

#include "vmolite/web/kcefviewwidget.h"

#include <QUrl>

#include <memory>

class KOperationPopupNpsWidgetPrivate;

// The survey pop-up: a small frameless web view in the bottom-right corner of
// its parent, showing the "nps" page of the "personalweb" domain with the
// channel code, the key and the whole "popup" object. It follows its parent
// (and the application's main window when that moves), answers 2 when the page
// closes it, and ends its tip with -993 and goes when the page fails to load.
class KOperationPopupNpsWidget : public KCefViewWidget, public KOperationPopupWidget
{
    Q_OBJECT

public:
    KOperationPopupNpsWidget(const oppanel::TipDataWeakPtr& tipData, QWidget* parent);
    ~KOperationPopupNpsWidget() override;

    void setOffset(int x, int y) override;
    // Loads the page and places the pop-up. Without a page address (tip data gone, no
    // domain manager, no "personalweb" domain) it loads nothing, answers false and the
    // empty pop-up goes on a later turn, instead of appearing at its parent's next Show.
    bool show() override;

    // The page address; empty without tip data or a "personalweb" domain.
    QUrl pageUrl() const;
    // The window the pop-up follows when it moves; null without one.
    QWidget* mainWindow() const;

protected:
    void onClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class KOperationPopupNpsWidgetPrivate;
    std::unique_ptr<KOperationPopupNpsWidgetPrivate> d;
};
