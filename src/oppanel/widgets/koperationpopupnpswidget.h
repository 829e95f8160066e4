#pragma once

#include "core/ambreltestexport.h"
#include "oppanel/tipdata.h"
#include "oppanel/widgets/koperationpopupwidget.h"

#include "vmolite/kcefviewwidget.h"

#include <QUrl>

// The survey pop-up: a small frameless web view in the bottom-right corner of
// its parent, showing the "nps" page of the "personalweb" domain with the
// channel code, the key and the whole "popup" object. A page that fails to
// load ends the tip with -993 and the pop-up goes.
class AMBREL_TEST_EXPORT KOperationPopupNpsWidget : public KCefViewWidget, public KOperationPopupWidget
{
    Q_OBJECT

public:
    KOperationPopupNpsWidget(const oppanel::TipDataWeakPtr& tipData, QWidget* parent);

    void setOffset(int x, int y) override;
    void show() override;

    // The page address; empty without tip data or a "personalweb" domain.
    QUrl pageUrl() const;

protected:
    void onClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    oppanel::TipDataWeakPtr m_tipData;
    int m_offsetX = 0;
    int m_offsetY = 0;
};
