// Scripted faults: status, headers, raw and JSON bodies, times, delay, close and hang.

#include "devservertest.h"

#include "support/eventloop.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>

using testsupport::waitUntil;

namespace {

const QString kCode = QStringLiteral("CHA001");
const QString kOther = QStringLiteral("CHB002");

// Text that doesn't parse gives an empty object, not an error, so the scripts passed here have to
// be valid JSON.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The two ways a fault reaches the server: a script file next to the fixtures, or a call to
// setFault().
enum class Source
{
    File,
    InProcess
};

// A script and what the client must see of it. The same text is used for both sources, so one row
// describes both.
struct FaultCase
{
    const char* name;
    const char* script;
    QNetworkReply::NetworkError error;
    int status;         // 0: no HTTP answer
    const char* header; // a header the answer must carry, "Name: value", or empty
    const char* body;   // the exact body; nullptr: the normal answer
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevServerFault : public DevServerTest,
                       public ::testing::WithParamInterface<std::tuple<FaultCase, Source>>
{
protected:
    // For the in-process source the text goes through KNorvaneDevFault::fromJson(), so both
    // sources start from the same script and are expected to behave alike.
    void script(const QString& code, const char* text, Source source)
    {
        if (source == Source::File) {
            writeFile(code + QStringLiteral(".fault.json"), text);
            return;
        }
        KNorvaneDevFault fault;
        QString error;
        ASSERT_TRUE(KNorvaneDevFault::fromJson(parse(text), &fault, &error)) << error.toStdString();
        m_server.setFault(code, fault);
    }
};

// The scripts don't say how often they apply, which means once: the first request for the code is
// faulted and the second gets the normal answer.
TEST_P(DevServerFault, ScriptedOnceThenTheNormalAnswerResumes)
{
    const FaultCase& c = std::get<0>(GetParam());
    writeItem(kCode);
    script(kCode, c.script, std::get<1>(GetParam()));
    // kOther has no fixture, so its normal answer is an empty list with code 0. Sent before the
    // faulted request, it also shows that another code's request doesn't use up the fault.
    const QByteArray normal = postCodes(kOther).body; // no fault: the other code is untouched
    EXPECT_EQ(QJsonDocument::fromJson(normal).object().value(QStringLiteral("code")).toInt(-1), 0);

    const HttpResult faulted = postCodes(kCode);

    ASSERT_TRUE(faulted.finished);
    EXPECT_EQ(faulted.error, c.error);
    EXPECT_EQ(faulted.status, c.status);
    if (*c.header) {
        // Splitting at the colon is enough because no value in the table contains one.
        // "Retry-After: 1" gives "Retry-After" and " 1", which is then trimmed.
        const QList<QByteArray> parts = QByteArray(c.header).split(':');
        EXPECT_EQ(faulted.header(parts[0]), parts[1].trimmed());
    }
    // An empty string and a null pointer differ here: "" demands an empty body, while nullptr
    // demands the normal answer with the item of kCode.
    if (c.body) {
        EXPECT_EQ(faulted.body, QByteArray(c.body));
    } else if (c.status != 0) {
        EXPECT_EQ(faulted.dataCodes(), QStringList{kCode});
    }

    const HttpResult after = postCodes(kCode);
    EXPECT_EQ(after.status, 200);
    EXPECT_EQ(after.dataCodes(), QStringList{kCode});
}

// Nine scripts with two sources give 18 tests. A string body is sent as plain text unless a header
// says otherwise, and other JSON values are sent as JSON. Without a body, an error status gives an
// empty answer, but status 200 keeps the normal one. A number as a header value, such as 2, is
// sent as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevServerFault,
    ::testing::Combine(
        ::testing::Values(
            FaultCase{"TooManyWithRetryAfter", R"({"status": 429, "headers": {"Retry-After": "1"}})",
                      QNetworkReply::UnknownContentError, 429, "Retry-After: 1", ""},
            FaultCase{"ServerErrorWithJsonBody", R"({"status": 500, "body": {"code": 500, "msg": "busy"}})",
                      QNetworkReply::InternalServerError, 500, "Content-Type: application/json",
                      R"({"code":500,"msg":"busy"})"},
            FaultCase{"HtmlWithStatus200",
                      R"({"body": "<html>gateway</html>", "headers": {"Content-Type": "text/html"}})",
                      QNetworkReply::NoError, 200, "Content-Type: text/html", "<html>gateway</html>"},
            FaultCase{"InvalidJsonRaw", R"({"body": "{\"code\":0,\"data\":[{"})", QNetworkReply::NoError, 200,
                      "Content-Type: text/plain; charset=utf-8", R"({"code":0,"data":[{)"},
            FaultCase{"JsonWithoutData", R"({"body": {"code": 1}})", QNetworkReply::NoError, 200, "",
                      R"({"code":1})"},
            FaultCase{"JsonArrayBody", R"({"body": []})", QNetworkReply::NoError, 200, "", "[]"},
            FaultCase{"JsonNumberBody", R"({"body": 5})", QNetworkReply::NoError, 200, "", "5"},
            FaultCase{"StatusOkKeepsNormalBody", R"({"status": 200, "headers": {"X-Extra": "7"}})",
                      QNetworkReply::NoError, 200, "X-Extra: 7", nullptr},
            FaultCase{"ServiceUnavailableEmpty", R"({"status": 503, "headers": {"Retry-After": 2}})",
                      QNetworkReply::ServiceUnavailableError, 503, "Retry-After: 2", ""}),
        ::testing::Values(Source::File, Source::InProcess)),
    [](const ::testing::TestParamInfo<std::tuple<FaultCase, Source>>& info) {
        // The suffix keeps the names unique, since each script appears once for each source, for
        // example "JsonArrayBody_File" and "JsonArrayBody_InProcess".
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Source::File ? "_File" : "_InProcess");
    });

struct TimesCase
{
    const char* name;
    int times;
    // The expected status of each request in turn. Its length also decides how many requests are
    // sent.
    std::vector<int> statuses;
};

void PrintTo(const TimesCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevServerFaultTimes : public DevServerTest, public ::testing::WithParamInterface<TimesCase>
{
};

TEST_P(DevServerFaultTimes, FaultAppliesToTheGivenNumberOfRequests)
{
    writeItem(kCode);
    writeFile(kCode + QStringLiteral(".fault.json"),
              QStringLiteral(R"({"status": 500, "times": %1})").arg(GetParam().times).toUtf8());
    std::vector<int> statuses;
    for (size_t i = 0; i < GetParam().statuses.size(); ++i)
        statuses.push_back(postCodes(kCode).status);
    EXPECT_EQ(statuses, GetParam().statuses);
}

// With 2 the third request is normal again, with 0 the fault never applies, and with -1 it doesn't
// run out.
INSTANTIATE_TEST_SUITE_P(Cases, DevServerFaultTimes,
                         ::testing::Values(TimesCase{"Two", 2, {500, 500, 200}},
                                           TimesCase{"Zero", 0, {200, 200}},
                                           TimesCase{"Always", -1, {500, 500, 500, 500}}),
                         [](const ::testing::TestParamInfo<TimesCase>& info) {
                             return std::string(info.param.name);
                         });

class DevServerFaultScript : public DevServerTest
{
};

TEST_F(DevServerFaultScript, RewritingTheFaultFileStartsTheCountAgain)
{
    writeItem(kCode);
    writeFile(kCode + QStringLiteral(".fault.json"), R"({"status": 500})");
    EXPECT_EQ(postCodes(kCode).status, 500);
    // The file is still there, but its single use is spent.
    EXPECT_EQ(postCodes(kCode).status, 200);

    // New content counts as a new script, so it applies once more although the earlier one was
    // used up.
    writeFile(kCode + QStringLiteral(".fault.json"), R"({"status": 503})");
    EXPECT_EQ(postCodes(kCode).status, 503);
    EXPECT_EQ(postCodes(kCode).status, 200);
}

TEST_F(DevServerFaultScript, InProcessFaultWinsOverTheFile)
{
    writeItem(kCode);
    writeFile(kCode + QStringLiteral(".fault.json"), R"({"status": 500})");
    m_server.setFault(kCode, KNorvaneDevFault::httpStatus(429).withHeader("Retry-After", "0").withTimes(2));

    EXPECT_EQ(postCodes(kCode).status, 429);
    EXPECT_EQ(postCodes(kCode).status, 429);
    // The used-up fault still hides the file: this request gets the normal answer, not the file's
    // 500.
    EXPECT_EQ(postCodes(kCode).status, 200);

    // Only removing the in-process fault brings the file back into effect. Its single use was not
    // spent by the three requests before.
    m_server.clearFault(kCode);
    EXPECT_EQ(postCodes(kCode).status, 500);
}

TEST_F(DevServerFaultScript, FaultAppliesOnlyToRequestsNamingItsCode)
{
    writeItem(kCode);
    writeItem(kOther);
    m_server.setFault(kOther, KNorvaneDevFault::httpStatus(502));

    EXPECT_EQ(postCodes(kCode).status, 200);
    // One faulted code is enough to fail the whole request, even though the other code has none.
    EXPECT_EQ(postCodes(kCode + QLatin1Char(',') + kOther, QLatin1String(KNorvaneDevServer::MultiChannelPath))
                  .status,
              502);
    // The request for both codes used the fault up, so kOther is answered normally again.
    EXPECT_EQ(postCodes(kOther).dataCodes(), QStringList{kOther});
}

TEST_F(DevServerFaultScript, DelayHoldsTheAnswerAfterTheRequestIsRecorded)
{
    constexpr int kDelayMs = 300;
    writeItem(kCode);
    m_server.setFault(kCode, KNorvaneDevFault::delayed(kDelayMs));
    QElapsedTimer clock;
    clock.start();

    // startPost() returns at once, so the test can look at the server while the answer is still
    // held back.
    QNetworkReply* reply =
        startPost(QLatin1String(KNorvaneDevServer::SingleChannelPath), R"({"channel_code":"CHA001"})");
    ASSERT_TRUE(waitUntil([&] { return m_server.requests().size() == 1; }));
    // A status of 0 marks a request that was received but not answered yet. The same entry holds
    // 200 at the end of the test.
    EXPECT_EQ(m_server.requests().first().status, 0);
    EXPECT_FALSE(reply->isFinished());
    const HttpResult r = wait(reply);

    // The clock was started before the request was sent, so the time measured can't be shorter
    // than the delay.
    EXPECT_GE(clock.elapsed(), kDelayMs);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.dataCodes(), QStringList{kCode});
    EXPECT_EQ(m_server.requests().first().status, 200);
}

TEST_F(DevServerFaultScript, HungRequestEndsWhenTheClientGoes)
{
    // No fixture is written, because a hung request gets no answer. The last request of this test
    // then succeeds with an empty list.
    m_server.setFault(kCode, KNorvaneDevFault::hung());
    QSignalSpy answered(&m_server, &KNorvaneDevServer::requestAnswered);

    QNetworkReply* reply =
        startPost(QLatin1String(KNorvaneDevServer::SingleChannelPath), R"({"channel_code":"CHA001"})");
    ASSERT_TRUE(waitUntil([&] { return m_server.hungCount() == 1; }));
    EXPECT_FALSE(reply->isFinished());
    // The client gives up. The server has to notice the closed connection and drop the request
    // from its hung ones.
    reply->abort();
    reply->deleteLater();

    // Both conditions are waited for together, so the order in which the server updates them
    // doesn't matter.
    ASSERT_TRUE(waitUntil([&] { return m_server.hungCount() == 0 && answered.count() == 1; }));
    // Even a request without an answer is announced as ended, and status 0 shows that nothing was
    // sent.
    EXPECT_EQ(answered[0][0].value<KNorvaneDevRequest>().status, 0);
    EXPECT_EQ(postCodes(kCode).status, 200);
}

// Qt's client sends a request again (twice) when the connection closes before any answer, so a dropped
// or released request is checked on a plain socket.
class DevServerDroppedRequest : public DevServerTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the server's port isn't known until it listens.
        DevServerTest::SetUp();
        m_socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        ASSERT_TRUE(waitUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }));
        // Collects whatever arrives, so that an empty m_received at the end really means the
        // server sent nothing.
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
    }

    void sendRequest()
    {
        const QByteArray body = R"({"channel_code":"CHA001"})";
        // The length is taken from the body, so the two stay in step if the body changes. A wrong
        // length would leave the server waiting or cut the JSON short.
        m_socket.write("POST /hvk/exec/api/market/activity HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    // False means that the connection was still open when the wait ran out.
    bool closedByServer()
    {
        return waitUntil([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
    }

    QTcpSocket m_socket;
    QByteArray m_received;
};

TEST_F(DevServerDroppedRequest, CloseDropsTheConnectionWithoutAnswerOnce)
{
    writeItem(kCode);
    // Both flags are set to show that close wins: the connection is dropped at once and the
    // request is not counted as hung.
    writeFile(kCode + QStringLiteral(".fault.json"), R"({"close": true, "hang": true})");
    QSignalSpy answered(&m_server, &KNorvaneDevServer::requestAnswered);

    sendRequest();

    EXPECT_TRUE(closedByServer());
    EXPECT_TRUE(m_received.isEmpty()) << m_received.toStdString();
    ASSERT_TRUE(waitUntil([&] { return answered.count() == 1; }));
    EXPECT_EQ(answered[0][0].value<KNorvaneDevRequest>().status, 0);
    EXPECT_EQ(m_server.hungCount(), 0);
    // Goes through Qt's client on another connection. The fault was used up by the dropped
    // request, so the normal answer is back.
    EXPECT_EQ(postCodes(kCode).status, 200);
}

TEST_F(DevServerDroppedRequest, HungRequestEndsWhenReleased)
{
    m_server.setFault(kCode, KNorvaneDevFault::hung());
    sendRequest();
    ASSERT_TRUE(waitUntil([&] { return m_server.hungCount() == 1; }));
    // A hung request keeps its connection open, which tells it apart from a dropped one.
    EXPECT_EQ(m_socket.state(), QAbstractSocket::ConnectedState);

    // Releasing ends the request by closing the connection. It does not send the answer late, as
    // the empty m_received shows.
    m_server.releaseHung();

    EXPECT_TRUE(closedByServer());
    EXPECT_TRUE(m_received.isEmpty());
    EXPECT_EQ(m_server.hungCount(), 0);
}

TEST_F(DevServerFaultScript, ClosingEveryTimeFailsTheClient)
{
    writeItem(kCode);
    // Applies to every request, because Qt's client sends again by itself after such a close. With
    // a single use the repeated request would be answered and the failure would not be seen.
    m_server.setFault(kCode, KNorvaneDevFault::closed().withTimes(-1));

    const HttpResult r = postCodes(kCode);

    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.error, QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(r.status, 0);
    // A fault without a limit stays until it is removed.
    m_server.clearFaults();
    EXPECT_EQ(postCodes(kCode).status, 200);
}

TEST_F(DevServerFaultScript, HungRequestEndsWhenTheServerStops)
{
    // Has no limit either, so a request that the client repeats would hang too instead of being
    // answered.
    m_server.setFault(kCode, KNorvaneDevFault::hung().withTimes(-1));

    QNetworkReply* reply =
        startPost(QLatin1String(KNorvaneDevServer::SingleChannelPath), R"({"channel_code":"CHA001"})");
    ASSERT_TRUE(waitUntil([&] { return m_server.hungCount() == 1; }));
    // TearDown() closes the server again, so close() has to accept being called on a stopped
    // server.
    m_server.close();
    const HttpResult r = wait(reply);

    EXPECT_TRUE(r.finished);
    // The exact error is left open, since the client may report the lost connection or a failed
    // attempt to connect again.
    EXPECT_NE(r.error, QNetworkReply::NoError);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(m_server.hungCount(), 0);
}

struct BadScriptCase
{
    const char* name;
    const char* script;
    // A part of the expected message. It is enough to tell which rule the script broke, without
    // fixing the full wording.
    const char* reason;
};

void PrintTo(const BadScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevServerBadFault : public DevServerTest, public ::testing::WithParamInterface<BadScriptCase>
{
};

TEST_P(DevServerBadFault, GivesAJsonServerErrorNamingTheProblem)
{
    // The fixture is valid, so the error can come only from the fault script.
    writeItem(kCode);
    writeFile(kCode + QStringLiteral(".fault.json"), GetParam().script);

    const HttpResult r = postCodes(kCode);

    // A script that can't be used is reported to the client. It is not ignored, which would give
    // 200 and hide the mistake.
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.json().value(QStringLiteral("code")).toInt(), 500);
    const QString msg = r.json().value(QStringLiteral("msg")).toString();
    EXPECT_TRUE(msg.contains(QStringLiteral("CHA001.fault.json"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QLatin1String(GetParam().reason))) << msg.toStdString();
}

// Each script breaks one rule: syntax, root type, known keys, value type, range, or what a header
// may hold. In the line break case the raw string keeps the backslashes, and the JSON parser turns
// them into a real line break. Content-Length can't be scripted, whatever its value.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevServerBadFault,
    ::testing::Values(BadScriptCase{"NotJson", "{\"status\": ", "offset"},
                      BadScriptCase{"NotAnObject", "[429]", "not a JSON object"},
                      BadScriptCase{"UnknownKey", R"({"delay": 100})", "unknown key"},
                      BadScriptCase{"StatusOutOfRange", R"({"status": 42})", "not an HTTP status"},
                      BadScriptCase{"StatusAsText", R"({"status": "429"})", "integer"},
                      BadScriptCase{"NegativeDelay", R"({"delay_ms": -1})", "delay_ms"},
                      BadScriptCase{"FractionalTimes", R"({"times": 1.5})", "integer"},
                      BadScriptCase{"CloseAsText", R"({"close": "yes"})", "true or false"},
                      BadScriptCase{"HeaderWithLineBreak", R"({"headers": {"X-A": "1\r\nSet-Cookie: x=1"}})",
                                    "invalid value"},
                      BadScriptCase{"FramingHeader", R"({"headers": {"Content-Length": "3"}})",
                                    "cannot be scripted"}),
    [](const ::testing::TestParamInfo<BadScriptCase>& info) { return std::string(info.param.name); });

TEST_F(DevServerFaultScript, InvalidInProcessFaultGivesAServerError)
{
    writeItem(kCode);
    // The space makes the header name invalid. The builder calls report nothing here, and the
    // problem shows when the fault is applied: the client gets 500 instead of the 429 asked for.
    m_server.setFault(kCode, KNorvaneDevFault::httpStatus(429).withHeader("Bad Name", "1"));
    const HttpResult r = postCodes(kCode);
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(r.json().value(QStringLiteral("msg")).toString().contains(QStringLiteral("header name")));
}

} // namespace
