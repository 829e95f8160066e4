// What the client sends: address, headers and body, and the requests it refuses to send.

#include "opsconfigtest.h"

#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/editiontesting.h"
#include "testing/hosttesting.h"
#include "testing/platformstate.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace testsupport;

namespace {

// Compares what reaches the server with what was asked for, then covers requests that must end
// without a POST. Each case pairs the inputs of a request with the expected path, filter and
// additional fields; the parameterized test puts these into a standard body built from the
// fixture's device values. The remaining tests use the same fixture without a parameter. They
// separate a refusal, where sending returns false and no callback follows, from an accepted
// request that gets an error status through its callback.
struct ShapeCase
{
    const char* name;
    const char* code;
    const char* source;
    QVariantMap filter;
    QVariantMap extra;
    const char* path;
    QJsonObject filterInfo;
    QJsonObject extraFields; // top-level fields added to the standard body
};

// Lets googletest show the case name in its output instead of the bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* kSingle = KNorvaneDevServer::SingleChannelPath;
const char* kMulti = KNorvaneDevServer::MultiChannelPath;

// The filter expected when the request names no channel of its own: the client adds the device's
// channel mark, "mc01" in this fixture.
QJsonObject channelOnly()
{
    return QJsonObject{{QStringLiteral("channel"), QStringLiteral("mc01")}};
}

// Used with TEST_P and TEST_F alike. GetParam() may be called only in the TEST_P tests, since the
// others run without a parameter.
class RequestShape : public OpsConfigTest, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P(RequestShape, BodyAndAddressFollowTheRequest)
{
    const ShapeCase& c = GetParam();
    AnswerRecorder recorder;
    NorVaneRequestInfo request = recorder.request(QLatin1String(c.code));
    request.source = QLatin1String(c.source);
    request.filter = c.filter;
    request.extra = c.extra;
    ASSERT_TRUE(send(request));
    // No fixture is written for these codes, so the status is not checked; the wait only makes
    // sure that the request has been handled.
    ASSERT_TRUE(waitForAnswers(recorder, 1));

    ASSERT_EQ(m_server.requests().size(), 1);
    const KNorvaneDevRequest sent = m_server.requests().first();
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.path, QLatin1String(c.path));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));

    // An empty source makes the client send its default name instead.
    const QString source = *c.source ? QLatin1String(c.source) : QStringLiteral("pc_default_app");
    QJsonObject expected{{QStringLiteral("rmsp"), source + QStringLiteral("_9.1.0.42_mc01_hd01")},
                         {QStringLiteral("channel_code"), QLatin1String(c.code)},
                         {QStringLiteral("version"), QStringLiteral("9.1.0.42")},
                         {QStringLiteral("platform"), 8},
                         {QStringLiteral("hdid"), QStringLiteral("hd01")},
                         {QStringLiteral("device"), 1},
                         {QStringLiteral("filter_info"), c.filterInfo},
                         {QStringLiteral("market_version"), QStringLiteral("new_privilege")}};
    for (auto it = c.extraFields.begin(); it != c.extraFields.end(); ++it)
        expected.insert(it.key(), it.value());
    // Whole objects are compared, so a surplus field in the sent body fails as surely as a missing
    // one.
    EXPECT_EQ(sent.json(), expected) << sent.body.constData();
}

// A comma anywhere in the code selects the multi-channel path, even with nothing after it, while a
// semicolon does not. Filter values are turned into texts, so 3 becomes "3", but extra fields keep
// their type and count stays the number 2. Names are compared with case, so "Platform" with 9 is
// sent next to the standard "platform" with 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestShape,
    ::testing::Values(
        ShapeCase{"single_code", "AMBA01", "", {}, {}, kSingle, channelOnly(), {}},
        ShapeCase{"comma_joined_codes_use_v3", "AMBA01,AMBB02", "src", {}, {}, kMulti, channelOnly(), {}},
        ShapeCase{"trailing_comma_uses_v3", "AMBA01,", "src", {}, {}, kMulti, channelOnly(), {}},
        ShapeCase{
            "semicolon_joined_codes_stay_single", "AMBA01;AMBB02", "src", {}, {}, kSingle, channelOnly(), {}},
        ShapeCase{"filter_values_become_texts",
                  "AMBA01",
                  "src",
                  {{QStringLiteral("lvl"), 3}, {QStringLiteral("vip"), true}},
                  {},
                  kSingle,
                  QJsonObject{{QStringLiteral("lvl"), QStringLiteral("3")},
                              {QStringLiteral("vip"), QStringLiteral("true")},
                              {QStringLiteral("channel"), QStringLiteral("mc01")}},
                  {}},
        ShapeCase{"own_channel_in_filter_is_kept",
                  "AMBA01",
                  "src",
                  {{QStringLiteral("channel"), QStringLiteral("own")}},
                  {},
                  kSingle,
                  QJsonObject{{QStringLiteral("channel"), QStringLiteral("own")}},
                  {}},
        ShapeCase{
            "extra_fields_are_added_at_top_level",
            "AMBA01",
            "src",
            {},
            {{QStringLiteral("pay_source"), QStringLiteral("ps")}, {QStringLiteral("count"), 2}},
            kSingle,
            channelOnly(),
            QJsonObject{{QStringLiteral("pay_source"), QStringLiteral("ps")}, {QStringLiteral("count"), 2}}},
        ShapeCase{"extra_differing_in_case_is_added_beside",
                  "AMBA01",
                  "src",
                  {},
                  {{QStringLiteral("Platform"), 9}},
                  kSingle,
                  channelOnly(),
                  QJsonObject{{QStringLiteral("Platform"), 9}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(RequestShape, LoopbackRequestsCarryTheAccountsSignatureAndCookie)
{
    AnswerRecorder recorder;
    ASSERT_TRUE(send(recorder.request(QStringLiteral("AMBA01"))));
    ASSERT_TRUE(waitForAnswers(recorder, 1));
    ASSERT_EQ(m_server.requests().size(), 1);
    const KNorvaneDevRequest sent = m_server.requests().first();
    // Only the presence of the signature and of the session cookie is checked, not their values.
    EXPECT_FALSE(sent.header("X-Auth-Signature").isEmpty());
    EXPECT_TRUE(sent.header("Cookie").contains("ambrel_session=")) << sent.header("Cookie").constData();
}

TEST_F(RequestShape, ForbiddenExtraFieldIsAnsweredInvalidAndNothingIsSent)
{
    // The eight fields of the standard body. An extra field with one of these names would compete
    // with the client's own value, so the request is turned down.
    const QStringList bodyKeys = {QStringLiteral("rmsp"),        QStringLiteral("channel_code"),
                                  QStringLiteral("version"),     QStringLiteral("platform"),
                                  QStringLiteral("hdid"),        QStringLiteral("device"),
                                  QStringLiteral("filter_info"), QStringLiteral("market_version")};
    AnswerRecorder recorder;
    for (const QString& key : bodyKeys) {
        NorVaneRequestInfo request = recorder.request(QStringLiteral("AMBA01"));
        request.extra = {{key, QStringLiteral("x")}};
        // Sending still returns true: the rejection arrives through the callback.
        ASSERT_TRUE(send(request));
        // An identical request right behind it fails the same way.
        ASSERT_TRUE(send(request));
    }
    // Eight names sent twice give 16 answers. The drain that follows would bring out a
    // seventeenth.
    ASSERT_TRUE(waitForAnswers(recorder, 2 * bodyKeys.size()));
    drainPostedEvents();
    EXPECT_EQ(recorder.answers.size(), 2 * bodyKeys.size());
    for (const ReceivedAnswer& answer : recorder.answers) {
        EXPECT_EQ(answer.status, NorVaneStatus::DataInvalidate);
        EXPECT_TRUE(answer.objects.isEmpty());
    }
    EXPECT_EQ(m_server.postCount(), 0);
    // The log names the field that caused the rejection.
    EXPECT_TRUE(logContains(QStringLiteral("field: platform")));
}

TEST_F(RequestShape, EditionWithoutOperationsContentRefusesWithoutCallback)
{
    platform::testing::setEditionValue(QStringLiteral("CommercialCategory"), QStringLiteral("isQzVersion"),
                                       true);
    AnswerRecorder recorder;
    // A return value of false means that the callback is never called, so a caller must not wait
    // for it.
    EXPECT_FALSE(send(recorder.request(QStringLiteral("AMBA01"))));
    drainPostedEvents();
    EXPECT_TRUE(recorder.answers.isEmpty());
    EXPECT_EQ(m_server.postCount(), 0);

    // The same client accepts the request once the value is cleared, so the edition is looked up
    // for each request and not just when the client is created.
    platform::testing::clearEditionValues();
    EXPECT_TRUE(send(recorder.request(QStringLiteral("AMBA01"))));
    // Checked before the event loop runs again: callers can rely on send() returning before their
    // callback is called.
    EXPECT_TRUE(recorder.answers.isEmpty()) << "answered inside the call";
    ASSERT_TRUE(waitForAnswers(recorder, 1));
}

TEST_F(RequestShape, MissingAddressEndsAsNetworkErrorWithoutSending)
{
    AnswerRecorder recorder;
    // The first way to have no address: the domain is known but its URL is empty.
    platform::testing::setDomainUrl(QStringLiteral("norvane"), QString());
    ASSERT_TRUE(send(recorder.request(QStringLiteral("AMBA01"))));
    // With the URL restored, the second request can fail only because the domain manager is
    // unavailable.
    platform::testing::setDomainUrl(QStringLiteral("norvane"), m_server.url().toString());
    platform::testing::setDomainMgrAvailable(false);
    ASSERT_TRUE(send(recorder.request(QStringLiteral("AMBA01"))));
    // The manager stays unavailable until both answers are in, and is switched back on for later
    // tests.
    ASSERT_TRUE(waitForAnswers(recorder, 2));
    platform::testing::setDomainMgrAvailable(true);
    EXPECT_EQ(recorder.answers.at(0).status, NorVaneStatus::NetworkError);
    EXPECT_EQ(recorder.answers.at(1).status, NorVaneStatus::NetworkError);
    EXPECT_EQ(m_server.postCount(), 0);
}

TEST_F(RequestShape, WithoutNetworkPluginEveryRequestEndsAsNetworkError)
{
    QTemporaryDir emptyPlugins;
    // The client looks for the plug-in while it is being constructed, so the empty folder has to
    // be set before a new client replaces the fixture's and can be put back right after.
    platform::testing::setPluginFolder(emptyPlugins.path());
    m_client = std::make_unique<KNorvaneConfig>();
    platform::testing::setPluginFolder(QString());
    EXPECT_TRUE(logContains(QStringLiteral("network plug-in not found")));

    AnswerRecorder recorder;
    NorVaneRequestInfo request = recorder.request(QStringLiteral("AMBA01"));
    ASSERT_TRUE(send(request));
    ASSERT_TRUE(send(request)); // an identical one right behind it
    ASSERT_TRUE(waitForAnswers(recorder, 2));
    EXPECT_EQ(recorder.answers.at(0).status, NorVaneStatus::NetworkError);
    EXPECT_EQ(recorder.answers.at(1).status, NorVaneStatus::NetworkError);
    drainPostedEvents();
    // The second request may be joined to the first, yet each must be answered exactly once.
    EXPECT_EQ(recorder.answers.size(), 2);
    EXPECT_TRUE(logMessages(QStringLiteral("KNorvaneReplyHanlder::errorProcess")).isEmpty())
        << "retried although nothing can be sent";
    EXPECT_EQ(m_server.postCount(), 0);
}

TEST_F(RequestShape, RequestWithoutReceiverIsSentButAnswersNobody)
{
    // The receiver is left unset on purpose, while the callback is set, to show that a callback
    // alone is not enough to get an answer.
    NorVaneRequestInfo request;
    request.code = QStringLiteral("AMBA01");
    bool called = false;
    request.callback = [&called](NorVaneStatus, const QList<QJsonObject>&) { called = true; };
    ASSERT_TRUE(send(request));
    ASSERT_TRUE(waitForPosts(1));
    // There is no answer to wait for, so a log line serves as the sign that the reply was handled.
    // Without this wait, the final check would pass simply because the reply had not arrived yet.
    ASSERT_TRUE(waitUntil([this] {
        return logMessages(QStringLiteral("KNorvaneReplyHanlder::dataProcess"))
                   .filter(QStringLiteral("parser reply"))
                   .size() == 1;
    })) << "the reply was not handled";
    // A callback queued while the reply was handled would run here and be caught by the check
    // below.
    drainPostedEvents();
    EXPECT_FALSE(called);
}

} // namespace
