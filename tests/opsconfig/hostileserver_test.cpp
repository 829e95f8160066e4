// The older client against a hostile server: every answer ends with a defined status in bounded time,
// nothing bad is cached, and the settings file a later start reads stays small.

#include "cachetest.h"

#include "support/eventloop.h"
#include "support/hostilehttpserver.h"
#include "support/processthreads.h"

#include "opsconfig/knorvanerecordcodec.h"
#include "testing/hosttesting.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

using testsupport::HostileAnswer;

namespace {

// Points the client at a server that sends broken, slow or oversized answers and checks the
// status, the number of objects and what reached the settings file. One client goes through all
// the cases in turn, which works because nothing is cached in between: a stored answer would serve
// the next case without asking the server. A new client then starts from the same settings and has
// to fetch, and keep, a normal answer.
const QString kCode = QStringLiteral("AMBH01");
const QString kPath = QLatin1String(KNorvaneDevServer::SingleChannelPath);

// Wraps one item in the reply form the client accepts, with code 0 and the item in the data array.
QByteArray answerBody(const QJsonObject& item)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                     {QStringLiteral("msg"), QStringLiteral("ok")},
                                     {QStringLiteral("data"), QJsonArray{item}}})
        .toJson(QJsonDocument::Compact);
}

class HostileServer : public CacheTest
{
protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the cases are not tried
        // without a listening server.
        ASSERT_TRUE(m_hostile.listen());
        platform::testing::setDomainUrl(QStringLiteral("norvane"),
                                        m_hostile.url(QString()).toString(QUrl::StripTrailingSlash));
    }

    // QFileInfo gives a size of 0 for a file that does not exist, so settings not yet written
    // count as small.
    qint64 settingsFileSize() const
    {
        return QFileInfo(QDir(homePath()).filePath(QStringLiteral("settings/plugins.ini"))).size();
    }

    testsupport::HostileHttpServer m_hostile;
};

TEST_F(HostileServer, EveryAnswerEndsDefinedAndNothingBadIsCached)
{
    const QByteArray normal = answerBody(item(kCode));
    // The padding is 2 * 1024 * 1024 = 2097152 characters in an otherwise normal item. The answer
    // is valid and is delivered, but it is too large to be stored.
    QJsonObject huge = item(kCode, {{QStringLiteral("pad"), QString(2 * 1024 * 1024, QLatin1Char('x'))}});
    const struct
    {
        const char* name;
        HostileAnswer answer;
        int timeoutMs;
        NorVaneStatus status;
        int objects;
    } cases[] = {
        {"many header lines", HostileAnswer::manyHeaders(20000, normal), 1000, NorVaneStatus::NetworkError,
         0},
        {"gzip bomb", HostileAnswer::gzipBomb(64 * 1024 * 1024), 0, NorVaneStatus::DataInvalidate, 0},
        {"status 199", HostileAnswer::withStatusLine("HTTP/1.1 199 Odd", normal), 0,
         NorVaneStatus::NetworkError, 0},
        {"status -200", HostileAnswer::withStatusLine("HTTP/1.1 -200 OK", normal), 0,
         NorVaneStatus::NetworkError, 0},
        {"drip-fed headers past the deadline", HostileAnswer::dripHeaders(100, 20, normal), 500,
         NorVaneStatus::NetworkError, 0},
        {"huge answer within the reply limit",
         HostileAnswer::withStatusLine("HTTP/1.1 200 OK", answerBody(huge)), 0, NorVaneStatus::Success, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_hostile.setAnswer(kPath, c.answer);
        AnswerRecorder recorder;
        NorVaneRequestInfo request = recorder.request(kCode);
        // Without retries the outcome of the first attempt is the answer, and no retry delay adds
        // to the time of a case.
        request.needRetry = false;
        request.timeout = c.timeoutMs;
        ASSERT_TRUE(send(request));
        // The 20000 ms are the bound for a case to end; cases with a timeout of 0 rely on the
        // client's own limits.
        ASSERT_TRUE(waitForAnswers(recorder, 1, 20000));
        EXPECT_EQ(recorder.answers.first().status, c.status);
        EXPECT_EQ(recorder.answers.first().objects.size(), c.objects);
        // Holds for the successful case too: the huge answer reaches the caller with its one
        // object and still leaves no record.
        EXPECT_FALSE(stored(kCode, QStringLiteral("data")).isValid());
        EXPECT_LT(settingsFileSize(), KNorvaneRecordCodec::MaxStoredRecordBytes);
    }

    // A later start finds nothing to parse and asks again; its answer is kept as usual.
    m_client.reset();
    m_client = std::make_unique<KNorvaneConfig>();
    m_hostile.setAnswer(kPath, HostileAnswer::withStatusLine("HTTP/1.1 200 OK", normal));
    const ReceivedAnswer later = fetch(kCode);
    EXPECT_EQ(later.status, NorVaneStatus::Success);
    EXPECT_EQ(later.objects.size(), 1);
    // Shows that the earlier bad answers did not stop this client from caching: the same code is
    // now answered from the stored record.
    EXPECT_TRUE(answersFromCache(kCode));

    // The network thread held by the header flood ends once Qt lets go of it.
    m_client.reset();
    EXPECT_TRUE(testsupport::waitUntil([] { return testsupport::threadsNamed("solvix") == 0; }, 60000));
}

} // namespace
