#pragma once

#include "opdbtest.h"

#include "core/answeronce.h"
#include "opsconfig/norvaneservice/knorvaneserviceimp.h"

#include "support/eventcapture.h"
#include "support/loopbackhttpserver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>

namespace testsupport {

// One answer a caller of the service got.
struct ServiceAnswer
{
    int status = 0;
    QString origin;
    QMap<QString, QJsonObject> items;
};

// A service of the newer client against a loopback server standing in for the
// Norvane service, on a fresh database, with events captured.
class ServiceTest : public OpDbTest
{
public:
    static constexpr const char* kActivityPath = "/hvk/exec/api/market/activity";
    static constexpr const char* kFetchPath = "/hvk/exec/api/fetch";
    static constexpr int kAnswerWaitMs = 10000;

    // One element of an answer's "data": the element {"title": title}.
    static QJsonObject item(const QString& code, const QString& title, int maxAgeSec = 600,
                            const QStringList& listen = {});
    // {"code": code, "msg": "ok", "data": items}.
    static QByteArray body(const QJsonArray& items, int code = 0);
    static LoopbackResponse ok(const QJsonArray& items, int code = 0);

protected:
    void SetUp() override;
    void TearDown() override;

    // The service under test (made on first use).
    norvaneservice::KNorvaneServiceImp& service();
    void endService();

    // Asks for `codes`; the answers land in answers().
    bool ask(const QStringList& codes, const NorvaneServiceParams& params = {},
             const QString& source = QString());
    const QList<ServiceAnswer>& answers() const { return *m_answers; }
    bool waitForAnswers(int count, int timeoutMs = kAnswerWaitMs);
    // Until every request accepted since the test began has ended (answered or
    // dropped): nothing more can be answered after that.
    bool waitUntilNoRequestOpen(int timeoutMs = kAnswerWaitMs);
    // One request that must be answered; its answer.
    ServiceAnswer askAndWait(const QStringList& codes, const NorvaneServiceParams& params = {});

    // Blocks until the writes of the configuration of `codes` have run.
    void waitForDatabase(const QStringList& codes = {QStringLiteral("any")});
    // Stored rows "channel|response" of the current user, by channel.
    QStringList storedRows();

    LoopbackHttpServer server;
    std::unique_ptr<EventCapture> events;

private:
    std::unique_ptr<norvaneservice::KNorvaneServiceImp> m_service;
    std::shared_ptr<QList<ServiceAnswer>> m_answers = std::make_shared<QList<ServiceAnswer>>();
    int m_openAnswers = 0;
};

} // namespace testsupport
