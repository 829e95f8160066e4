#pragma once

#include "ambrel/ioperationtipproxy.h"
#include "ambrel/norvanestatus.h"
#include "oppanel/tipdata.h"

#include <QJsonObject>
#include <QList>

#include <functional>
#include <memory>

class KOperationTipWrapper;
class QWidget;

namespace oppanel {
class KOperationNorvanePrequest;
}

// The handle of one tip request: finds the configuration (prefetch cache or
// one request through the host's facade, at most 1000 ms), builds the
// wrapper named by its "type", applies the frequency limit and shows it.
// Every request ends in exactly one answer: once a result was given or a
// wrapper exists, later answers are dropped with a log line.
class KOperationTipProxy : public oppanel::IOperationTipProxy
{
    Q_OBJECT

public:
    static constexpr int kRequestTimeoutMs = 1000;

    KOperationTipProxy(oppanel::KOperationNorvanePrequest* prequest, QObject* parent);
    ~KOperationTipProxy() override;

    bool show() override;
    void close(const QString& reason) override;
    void setVisible(bool visible) override;
    bool isVisible() override;
    void setShowBlocked(bool blocked) override;
    void setTipInfo(const oppanel::TipInfo& info) override;
    oppanel::TipInfo tipInfo() override;

    // Asks for the tip's widget: a wrapper's widget at once when there is one,
    // else through `widgetFunction` later.
    QWidget* requestWidget(std::function<void(QWidget*)> widgetFunction);
    void getNorvaneDataResponse(NorVaneStatus status, const QList<QJsonObject>& objects);
    void handleFailure(int code);

    oppanel::TipDataPtr tipData() const;
    KOperationTipWrapper* wrapper() const;

public Q_SLOTS:
    void requestNorvaneData();

private:
    class Data;
    std::unique_ptr<Data> d;
};
