#include "servicetest.h"

#include "opsconfig/norvaneservice/configuration.h"
#include "opsconfig/norvaneservice/createconfiguration.h"
#include "opsconfig/norvaneservice/db/opdbservice.h"

#include "support/eventloop.h"

#include "testing/hosttesting.h"
#include "testing/threadtimingtesting.h"

#include <QFile>
#include <QJsonDocument>

namespace testsupport {

// The ids derive from the code: item("A", "a") carries id "id-A", mk_key "mk-A" and one material
// "m-A" whose element is {"title": "a"}.
QJsonObject ServiceTest::item(const QString& code, const QString& title, int maxAgeSec,
                              const QStringList& listen)
{
    const QJsonObject material{{QStringLiteral("id"), QStringLiteral("m-") + code},
                               {QStringLiteral("element"), QJsonObject{{QStringLiteral("title"), title}}}};
    return QJsonObject{
        {QStringLiteral("channel_code"), code},
        {QStringLiteral("id"), QStringLiteral("id-") + code},
        {QStringLiteral("mk_key"), QStringLiteral("mk-") + code},
        {QStringLiteral("max_age_sec"), maxAgeSec},
        {QStringLiteral("listen_change"), QJsonArray::fromStringList(listen)},
        {QStringLiteral("config"), QJsonObject{{QStringLiteral("material"), QJsonArray{material}}}},
    };
}

QByteArray ServiceTest::body(const QJsonArray& items, int code)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), code},
                                     {QStringLiteral("msg"), QStringLiteral("ok")},
                                     {QStringLiteral("data"), items}})
        .toJson(QJsonDocument::Compact);
}

LoopbackResponse ServiceTest::ok(const QJsonArray& items, int code)
{
    // `code` goes into the JSON body only; the HTTP status stays 200 whatever it is.
    return LoopbackResponse::answer(200, body(items, code), {{"Content-Type", "application/json"}});
}

void ServiceTest::SetUp()
{
    OpDbTest::SetUp();
    // The database file is fixed per process: start every test on an empty one.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(dbPath() + QLatin1String(suffix));
    ASSERT_TRUE(server.listen());
    platform::testing::setDomainUrl(QStringLiteral("norvane"),
                                    QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    events = std::make_unique<EventCapture>();
    m_openAnswers = AnswerGate::openCount();
}

void ServiceTest::TearDown()
{
    endService();
    events.reset();
    platform::testing::setDomainUrl(QStringLiteral("norvane"), QString());
    platform::testing::resetThreadTiming();
    OpDbTest::TearDown();
}

norvaneservice::KNorvaneServiceImp& ServiceTest::service()
{
    if (!m_service)
        m_service = std::make_unique<norvaneservice::KNorvaneServiceImp>();
    return *m_service;
}

void ServiceTest::endService()
{
    m_service.reset();
    // Answers queued for the ended service are dropped with it.
    drainPostedEvents();
}

bool ServiceTest::ask(const QStringList& codes, const NorvaneServiceParams& params, const QString& source)
{
    // The callback holds its own reference to the list, so the list lives as long as the callback
    // does.
    auto answers = m_answers;
    NorvaneServiceCallback callback(
        [answers](int status, const QString& origin, const QMap<QString, QJsonObject>& items) {
            answers->append({status, origin, items});
        });
    return service().GetConfigAsync(codes, source, params, callback);
}

bool ServiceTest::waitForAnswers(int count, int timeoutMs)
{
    // `count` is the total since the test began: with two answers stored, a count of 3 waits for
    // one more.
    return waitUntil([&] { return m_answers->size() >= count; }, timeoutMs);
}

bool ServiceTest::waitUntilNoRequestOpen(int timeoutMs)
{
    return waitUntil([&] { return AnswerGate::openCount() == m_openAnswers; }, timeoutMs);
}

ServiceAnswer ServiceTest::askAndWait(const QStringList& codes, const NorvaneServiceParams& params)
{
    // With two answers stored, the wait is for a third and at(2) is returned. Earlier requests
    // must be answered by now, as the next arrival is taken.
    const int before = m_answers->size();
    EXPECT_TRUE(ask(codes, params));
    EXPECT_TRUE(waitForAnswers(before + 1));
    // EXPECT does not stop the method, so a missing answer yields status -999 instead of an index
    // out of range.
    return m_answers->size() > before ? m_answers->at(before) : ServiceAnswer{-999, QString(), {}};
}

void ServiceTest::waitForDatabase(const QStringList& codes)
{
    norvaneservice::Configuration* config = norvaneservice::CreateConfiguration(&service(), codes);
    ASSERT_NE(config, nullptr);
    auto* database = dynamic_cast<norvaneservice::OpDBService*>(config->database());
    ASSERT_NE(database, nullptr);
    ASSERT_TRUE(database->waitForIdle(kJobWaitMs));
}

QStringList ServiceTest::storedRows()
{
    // Rows are read for user_id 'u1' only, and the sort gives tests a fixed order to compare with.
    return dump(
        QStringLiteral("SELECT channel, response FROM norvaneOp WHERE user_id = 'u1' ORDER BY channel"));
}

} // namespace testsupport
