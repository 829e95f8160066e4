/*
 * Checks what a request carries to the server, what its completion brings back, and which requests
 * are turned down. Two records are compared: the loopback server's list of received requests and
 * the Answer copied inside the completion. Refusals show in two places: createRequest gives null
 * for an unknown method or an unsuitable address, and sendRequest gives kNoNetworkReply for a
 * request already sent or made by another manager.
 */
#include "solvixtest.h"

#include "support/eventloop.h"

using namespace solvixtest;
using testsupport::LoopbackResponse;
using testsupport::waitUntil;

namespace {

class NetworkRequestTest : public SolvixTest
{
};

// Headers (merged across setHeaders/addHeaders in any letter case), cookies and
// body reach the server; status, headers and body come back, once, later, on
// the GUI thread, with the handle sendRequest gave.
TEST_F(NetworkRequestTest, RoundTripCarriesHeadersCookiesAndBody)
{
    // The lower-case "content-type" is deliberate: it is looked up below as "Content-Type".
    server.setResponse(
        "/echo", LoopbackResponse::answer(200, R"({"ok":true})",
                                          {{"X-Trace-Id", "t1"}, {"content-type", "application/json"}}));
    INetworkRequest* sent = request("/echo", 4);
    sent->setHeaders({{"Content-Type", "text/plain"}, {"X-Old", "1"}});
    // "x-old" replaces the earlier "X-Old", so the server should see 2 and not 1.
    sent->addHeaders({{"x-old", "2"}, {"X-Sign", "POST abc"}});
    sent->setCookies({QNetworkCookie("sid", "test"), QNetworkCookie("lang", "zh")});
    // The type given with the body displaces the text/plain set as a header above.
    sent->setBody(R"({"a":1})", "application/json");

    // exchange() would hide the moment between sending and completion, so its steps are written
    // out here to check that sendRequest returns before the completion runs.
    Answer answer;
    answer.sent = manager->sendRequest(sent, &receiver, recordInto(answer));
    EXPECT_EQ(answer.calls, 0) << "answered inside sendRequest";
    ASSERT_TRUE(waitUntil([&] { return answer.calls > 0; }));

    ASSERT_EQ(server.requests().size(), 1);
    const testsupport::LoopbackRequest seen = server.requests().first();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/echo");
    EXPECT_EQ(seen.header("X-Old"), "2");
    EXPECT_EQ(seen.header("X-Sign"), "POST abc");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Cookie"), "sid=test; lang=zh");
    EXPECT_EQ(seen.body, R"({"a":1})");

    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.onGuiThread);
    EXPECT_EQ(answer.error, NetworkNoError);
    EXPECT_EQ(answer.httpStatus, 200);
    EXPECT_EQ(answer.body, R"({"ok":true})");
    EXPECT_EQ(answer.headers.value("X-Trace-Id").toString(), "t1");
    EXPECT_EQ(answer.headers.value("Content-Type").toString(), "application/json");
    EXPECT_NE(answer.sent, kNoNetworkReply);
    // The reply names the same handle the caller was given, so a completion can be matched to its
    // send.
    EXPECT_EQ(answer.handle, answer.sent);
}

TEST_F(NetworkRequestTest, MethodNumbersSelectTheHttpMethod)
{
    const struct
    {
        int method;
        QByteArray verb;
    } cases[] = {{1, "HEAD"}, {2, "GET"}, {3, "PUT"}, {4, "POST"}, {5, "DELETE"}};
    // One answer serves all five verbs. Its body is not compared, since HEAD brings none back.
    server.setResponse("/m", LoopbackResponse::answer(200, "x"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb.toStdString());
        const Answer answer = exchange(request("/m", c.method));
        EXPECT_EQ(answer.error, NetworkNoError);
        EXPECT_EQ(server.requests().last().method, c.verb);
    }
    // 0 and 6 lie just outside the range 1 to 5. The manager is called directly because request()
    // fails the test on null.
    for (int unknown : {0, 6, 99})
        EXPECT_EQ(manager->createRequest(server.url("/m"), unknown, QString()), nullptr) << unknown;
}

// The older client sets its content type as a header and an empty one on the
// body; a non-empty one on the body wins over the header in any letter case.
TEST_F(NetworkRequestTest, ContentTypeComesFromTheBodyOrTheHeaders)
{
    // In the first row the null body type leaves the header's application/json standing; in the
    // second the body's type beats a text/plain header written in lower case.
    const struct
    {
        QVariantMap headers;
        QString bodyType;
        QByteArray expected;
    } cases[] = {
        {{{"Content-Type", "application/json"}}, QString(), "application/json"},
        {{{"content-type", "text/plain"}}, "application/json", "application/json"},
    };
    server.setResponse("/ct", LoopbackResponse::answer(200));
    for (const auto& c : cases) {
        INetworkRequest* sent = request("/ct", 4);
        sent->setHeaders(c.headers);
        sent->setBody("{}", c.bodyType);
        exchange(sent);
        const testsupport::LoopbackRequest seen = server.requests().last();
        EXPECT_EQ(seen.header("Content-Type"), c.expected);
        // header() yields a single value and could hide a duplicate, so the raw list is counted;
        // each comparison adds 1 or 0.
        int count = 0;
        for (const auto& header : seen.headers)
            count += header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
        EXPECT_EQ(count, 1);
    }
}

TEST_F(NetworkRequestTest, PropertiesComeBackThroughTheReplysRequest)
{
    server.setResponse("/p", LoopbackResponse::answer(200, "{}"));
    INetworkRequest* sent = request("/p", 4);
    const QVariantMap properties{{"userId", "u1"}, {"lang", "zh_CN"}};
    sent->setProperties(properties);
    EXPECT_EQ(sent->properties(), properties);

    // recordInto copies the properties from reply->request() during the completion. A reply
    // without its request would leave them empty and fail the comparison.
    const Answer answer = exchange(sent);
    EXPECT_EQ(answer.properties, properties);
}

// A header value with a line break would smuggle further headers in.
TEST_F(NetworkRequestTest, HeaderWithLineBreakIsNotSent)
{
    server.setResponse("/h", LoopbackResponse::answer(200));
    INetworkRequest* sent = request("/h");
    // Written out as it stands, the second value would end its own line and start an X-Injected
    // header. Only that header is dropped; the request still goes out with X-Good.
    sent->setHeaders({{"X-Good", "1"}, {"X-Bad", "a\r\nX-Injected: yes"}});
    const Answer answer = exchange(sent);
    EXPECT_EQ(answer.error, NetworkNoError);
    const testsupport::LoopbackRequest seen = server.requests().last();
    EXPECT_EQ(seen.header("X-Good"), "1");
    // X-Bad arriving would mean the value was altered and sent anyway; X-Injected arriving would
    // mean the line break got through.
    EXPECT_FALSE(seen.hasHeader("X-Bad"));
    EXPECT_FALSE(seen.hasHeader("X-Injected"));
}

TEST_F(NetworkRequestTest, OnlyUnsentRequestsOfTheManagerAreSent)
{
    server.setResponse("/s", LoopbackResponse::answer(200));
    INetworkRequest* once = request("/s");
    const NetworkReplyHandle first = manager->sendRequest(once);
    EXPECT_NE(first, kNoNetworkReply);
    EXPECT_EQ(manager->sendRequest(once), kNoNetworkReply);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));

    INetworkManager* other = createManager();
    ASSERT_NE(other, nullptr);
    INetworkRequest* foreign = other->createRequest(server.url("/s"), 2, QString());
    EXPECT_EQ(manager->sendRequest(foreign), kNoNetworkReply);
    // TearDown releases only the fixture's own manager, so this one has to be released here.
    other->release();

    const NetworkReplyHandle second = manager->sendRequest(request("/s"));
    EXPECT_NE(second, kNoNetworkReply);
    EXPECT_NE(second, first);
    // Of the four sendRequest calls only the first and the last got a handle, so two requests are
    // expected.
    EXPECT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));
}

TEST_F(NetworkRequestTest, OnlyHttpAddressesMakeRequests)
{
    for (const char* address : {"ftp://127.0.0.1/x", "file:///etc/hosts", "http://", "not a url"})
        EXPECT_EQ(manager->createRequest(QUrl(address), 2, QString()), nullptr) << address;
    // Only created, never sent, so nothing has to listel for https.
    EXPECT_NE(manager->createRequest(QUrl("https://127.0.0.1/x"), 2, QString()), nullptr);
}

} // namespace
