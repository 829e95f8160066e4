#pragma once

#include "oppanel/wrappers/koperationtipwrapper.h"

#include <QPointer>
#include <QWidget>

class KOperationPopupNpsWidget;

// The wrapper of a "popup" tip: style "nps" (exact) makes the survey pop-up,
// a child of the request's parent widget. A pop-up without a page address
// makes the show fail with -994 (no valid page URL).
class KOperationPopupWrapper : public KOperationTipWrapper
{
    Q_OBJECT

public:
    KOperationPopupWrapper(const oppanel::TipDataWeakPtr& tipData, QWidget* host, QObject* parent);
    ~KOperationPopupWrapper() override;

    bool isShowing() override { return false; }
    bool updateWithConfig(const QJsonObject& config) override;
    void hide() override {}
    // Closed by the host: the tip ends with 2 and its pop-up goes.
    void close(const QString& reason) override;
    int resultCode() override;
    QWidget* widget() override { return nullptr; }
    void fillCollectInfo(QList<OperationButtonConfig>& buttons, oppanel::TipReportParams& reportParams,
                         QMap<QString, QString>& extra) override;
    bool showWidget() override;

    KOperationPopupNpsWidget* popupWidget() const;

private:
    // Guarded: the pop-up deletes itself when its page fails or it has no page.
    QPointer<KOperationPopupNpsWidget> m_popup;
    int m_resultCode;
};
