#pragma once

#include "oppanel/wrappers/koperationtipwrapper.h"

#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

class KOperationTextLink;

// The wrapper of a "text_link" tip: style "common" makes a text link in the
// host widget; its clicks and result become the tip's reports and answer.
class KOperationTextLinkWrapper : public KOperationTipWrapper
{
    Q_OBJECT

public:
    KOperationTextLinkWrapper(const oppanel::TipDataWeakPtr& tipData, QWidget* host, QObject* parent);
    ~KOperationTextLinkWrapper() override;

    bool isShowing() override;
    bool updateWithConfig(const QJsonObject& config) override;
    void hide() override;
    void close(const QString& reason) override;
    int resultCode() override;
    QWidget* widget() override { return nullptr; }
    void fillCollectInfo(QList<OperationButtonConfig>& buttons, oppanel::TipReportParams& reportParams,
                         QMap<QString, QString>& extra) override;
    bool showWidget() override;

    KOperationTextLink* textLink() const;

public Q_SLOTS:
    void onOptionClicked(const QMap<QString, QString>& values, bool norvaneReport);
    void onOptionHovered();
    void onResponsed(int result);

private:
    class Data;
    std::unique_ptr<Data> d;
};
