#pragma once

#include "oppanel/tipdata.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QUrl>

class KOperationPopupNpsWidget;

// The survey pop-up's state: a parentless object the pop-up owns.
class KOperationPopupNpsWidgetPrivate : public QObject
{
    Q_OBJECT

public:
    KOperationPopupNpsWidgetPrivate(KOperationPopupNpsWidget* widget, const oppanel::TipDataWeakPtr& tipData);

    QUrl pageUrl() const;
    QString viewName() const;
    // Moves the pop-up so that its bottom-right corner lies the offsets inside its parent's.
    void place();
    // The page failed: the tip ends with the page-load error and the pop-up goes.
    void onLoadError();

    KOperationPopupNpsWidget* const q;
    const oppanel::TipDataWeakPtr tipData;
    int offsetX;
    int offsetY;
    QPointer<QMainWindow> mainWindow;
    // The page is on screen: shown once and not closed by its page since.
    bool open = false;
};
