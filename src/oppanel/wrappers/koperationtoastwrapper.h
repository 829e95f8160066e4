#pragma once

#include "oppanel/wrappers/koperationtipwrapper.h"

#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

class KOperationToast;

// The wrapper of a "toast" tip: style "common" makes a toast over the host
// widget; its clicks, hovers and result become the tip's reports and answer
// (the first result answers the tip, later ones only report their click).
class KOperationToastWrapper : public KOperationTipWrapper
{
    Q_OBJECT

public:
    KOperationToastWrapper(const oppanel::TipDataWeakPtr& tipData, QWidget* host, QObject* parent);
    ~KOperationToastWrapper() override;

    bool isShowing() override;
    bool updateWithConfig(const QJsonObject& config) override;
    void hide() override;
    void close(const QString& reason) override;
    int resultCode() override;
    QWidget* widget() override { return nullptr; }
    void setShowBlocked(bool blocked) override;
    void fillCollectInfo(QList<OperationButtonConfig>& buttons, oppanel::TipReportParams& reportParams,
                         QMap<QString, QString>& extra) override;
    bool showWidget() override;

    KOperationToast* toast() const;

public Q_SLOTS:
    void onOptionClicked(const QMap<QString, QString>& values, bool norvaneReport);
    void onOptionHovered();
    void onResponsed(int result);

private:
    class Data;
    std::unique_ptr<Data> d;
};
