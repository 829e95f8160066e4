#include "core/ambrelmgr.h"
#include "core/taskcenterkey.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"

#include "qlx/kpluginssettings.h"
#include "solvix/inetworkmanager.h"
#include "testing/accounttesting.h"
#include "testing/cryptotesting.h"
#include "testing/hosttesting.h"
#include "testing/platformstate.h"
#include "testing/solvixtesting.h"
#include "vmolite/web/jsapiencryption.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace testsupport;
namespace pt = platform::testing;

namespace {

const QString kReportPath = QStringLiteral("/activity-tolvar/user/task_center/token_finish");
const QString kToken = QStringLiteral("task-token-7f3a");

// Stores a key that takes the place of the shipped one. An empty string brings the shipped key
// back into use. The sync() at the end keeps the module's next read from depending on when this
// local settings object writes its values.
void setTaskCenterKey(const QString& key)
{
    qlx::KPluginsSettings settings;
    settings.beginGroup(QLatin1String(kTaskCenterKeyGroup));
    settings.setValue(QLatin1String(kTaskCenterKeyName), key);
    settings.endGroup();
    settings.sync();
}

// The task centre on loopback, holding the private half of the key the module encrypts with.
class TaskCenterReport : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // Listening comes first because the domain address set below needs the port.
        ASSERT_TRUE(server.listen());
        server.setResponse(kReportPath, LoopbackResponse::answer(200, R"({"result":"ok"})"));
        pt::setDomainUrl(QStringLiteral("personalact"),
                         QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        keys = pt::generateRsaKeyPair();
        // An unusable key makes the report answer false, as the KeyThatDoesNotRead row shows, so a
        // failed generation must stop the test before the key is stored.
        ASSERT_FALSE(keys.publicKeyPem.isEmpty());
        setTaskCenterKey(keys.publicKeyPem);
        pt::setSignedInUser(QStringLiteral("u-42"));
        // Without this check a missing plug-in would let the tests that expect false pass for the
        // wrong reason.
        ASSERT_NE(AmbrelMgr::instance()->networkManager(), nullptr) << "the network plug-in did not load";
    }

    void TearDown() override
    {
        // One test shortens the default timeout. Resetting it here also covers the case where that
        // test ends early at a failed assertion.
        pt::setNetworkDefaultTimeout(0);
        AmbrelTest::TearDown();
    }

    // Waits for the report and returns the first one. If none arrives in time it records a failure
    // and returns an empty request, so the caller's checks go on without reading from an empty
    // list.
    LoopbackRequest receivedReport()
    {
        EXPECT_TRUE(waitUntil([this] { return !server.requests(kReportPath).isEmpty(); }));
        const QList<LoopbackRequest> requests = server.requests(kReportPath);
        return requests.isEmpty() ? LoopbackRequest() : requests.first();
    }

    LoopbackHttpServer server;
    pt::RsaKeyPair keys;
};

TEST_F(TaskCenterReport, ServerReceivesTheSignedBodyWhoseEncryptedTokenDecryptsToTheToken)
{
    ASSERT_TRUE(AmbrelMgr::instance()->reportTaskCenterInfo(kToken, QStringLiteral("pc"),
                                                            R"({"taskId": 7, "name": "\u4efb\u52a1"})"));
    const LoopbackRequest request = receivedReport();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    EXPECT_FALSE(request.header("X-Auth-Signature").isEmpty());
    EXPECT_FALSE(request.header("X-Auth-Date").isEmpty());
    EXPECT_TRUE(request.header("Cookie").contains("ambrel_session=")) << request.header("Cookie").constData();

    EXPECT_TRUE(request.body.contains("\n    \"")) << "the body keeps the indented layout";
    QJsonParseError error;
    const QJsonObject body = QJsonDocument::fromJson(request.body, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << request.body.constData();
    // QJsonObject returns its keys sorted, so this compares the complete set of fields and also
    // catches an extra one.
    EXPECT_EQ(body.keys(), QStringList({QStringLiteral("encrypt"), QStringLiteral("extraJsonData"),
                                        QStringLiteral("platform"), QStringLiteral("token")}));
    EXPECT_EQ(body.value(QStringLiteral("platform")).toString(), QStringLiteral("pc"));
    EXPECT_EQ(body.value(QStringLiteral("token")).toString(), kToken);
    EXPECT_EQ(body.value(QStringLiteral("extraJsonData")).toString(),
              QStringLiteral(R"({"taskId": 7, "name": "\u4efb\u52a1"})"))
        << "the extra data travels as text";
    QString decrypted;
    ASSERT_TRUE(pt::rsaPrivateDecrypt(keys.privateKeyPem, body.value(QStringLiteral("encrypt")).toString(),
                                      decrypted));
    EXPECT_EQ(decrypted, kToken);

    // The token travels in the body in clear text, but must not turn up in a log line.
    for (const QString& line : capturedLogTexts())
        EXPECT_FALSE(line.contains(kToken)) << line.toStdString();
}

TEST_F(TaskCenterReport, ReportOfAnAccountThatCannotSignGoesUnsigned)
{
    // Replaces the user from SetUp with none. The report still succeeds and keeps its content
    // type, and only the cookie and the signature are left out.
    pt::setSignedInUser(QString());
    ASSERT_TRUE(AmbrelMgr::instance()->reportTaskCenterInfo(kToken, QStringLiteral("pc"), QByteArray()));
    const LoopbackRequest request = receivedReport();
    EXPECT_FALSE(request.hasHeader("Cookie"));
    EXPECT_FALSE(request.hasHeader("X-Auth-Signature"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(
        QJsonDocument::fromJson(request.body).object().value(QStringLiteral("extraJsonData")).toString(),
        QString());
}

TEST_F(TaskCenterReport, ShippedKeyIsUsedWithoutSetting)
{
    setTaskCenterKey(QString());
    EXPECT_EQ(taskCenterPublicKey(), defaultTaskCenterPublicKey());
    QString encrypted;
    // Shows first that the shipped key can be read and can encrypt, so that a failing report below
    // would have another cause.
    EXPECT_TRUE(jsapiencryption::rsaPubEncrypt(defaultTaskCenterPublicKey(), kToken, encrypted));
    ASSERT_TRUE(AmbrelMgr::instance()->reportTaskCenterInfo(kToken, QStringLiteral("pc"), QByteArray()));
    QString decrypted;
    const QJsonObject body = QJsonDocument::fromJson(receivedReport().body).object();
    EXPECT_FALSE(body.value(QStringLiteral("encrypt")).toString().isEmpty());
    // The test has no private half for the shipped key, so the proof is indirect: the field is
    // filled, and the test's own key cannot open it.
    EXPECT_FALSE(pt::rsaPrivateDecrypt(keys.privateKeyPem, body.value(QStringLiteral("encrypt")).toString(),
                                       decrypted))
        << "not encrypted with the test's key";
}

// What makes the report answer false; nothing reaches the server then.
struct RefusedReportCase
{
    const char* name;
    // Null when the token or platform alone causes the refusal.
    std::function<void()> arrange;
    QString token;
    QString platform;
};

void PrintTo(const RefusedReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedReport : public TaskCenterReport, public ::testing::WithParamInterface<RefusedReportCase>
{
};

TEST_P(RefusedReport, AnswersFalseAndSendsNothing)
{
    const RefusedReportCase& c = GetParam();
    // Runs after SetUp has prepared a report that would succeed, so each row breaks just one
    // thing.
    if (c.arrange)
        c.arrange();
    EXPECT_FALSE(AmbrelMgr::instance()->reportTaskCenterInfo(c.token, c.platform, QByteArrayLiteral("{}")));
    // The manager ends with the module; it names any request it still held,
    // sent or not.
    runQuitCycle();
    for (const QString& line : capturedLogTexts()) {
        EXPECT_FALSE(line.startsWith(QLatin1String("[NetworkManager::release]"))) << line.toStdString();
        // The row with the empty token is exempt, since any string contains the empty string and
        // the check would fail on the first log line.
        EXPECT_FALSE(!c.token.isEmpty() && line.contains(c.token)) << line.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

const QString kPc = QStringLiteral("pc");

// The rows cover empty arguments, absent host services, an unusable address, an unreadable key and
// a token that does not fit. RSA encrypts less than its modulus size in one block: 300 one-byte
// characters exceed even the 256 bytes of a 2048-bit key.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedReport,
    ::testing::Values(
        RefusedReportCase{"EmptyToken", nullptr, QString(), kPc},
        RefusedReportCase{"EmptyPlatform", nullptr, kToken, QString()},
        RefusedReportCase{"NoApplication", [] { pt::setApplicationAvailable(false); }, kToken, kPc},
        RefusedReportCase{"NoDomainManager", [] { pt::setDomainMgrAvailable(false); }, kToken, kPc},
        RefusedReportCase{"EmptyDomainAddress",
                          [] { pt::setDomainUrl(QStringLiteral("personalact"), QString()); }, kToken, kPc},
        RefusedReportCase{
            "AddressThePlugInRefuses",
            [] { pt::setDomainUrl(QStringLiteral("personalact"), QStringLiteral("ftp://127.0.0.1")); },
            kToken, kPc},
        RefusedReportCase{"KeyThatDoesNotRead", [] { setTaskCenterKey(QStringLiteral("not a key")); }, kToken,
                          kPc},
        RefusedReportCase{"TokenTooLongForTheKey", nullptr, QString(300, QLatin1Char('t')), kPc}),
    [](const ::testing::TestParamInfo<RefusedReportCase>& info) { return std::string(info.param.name); });

TEST_F(TaskCenterReport, EmptyPlatformLeavesTheManagersTimeoutAlone)
{
    // With the manager's timeout untouched, the plug-in's (short) default applies.
    pt::setNetworkDefaultTimeout(100);
    server.setResponse(QStringLiteral("/hang"), LoopbackResponse::fault(LoopbackResponse::Mode::Hang));
    // Refused because of the empty platform. The refusal has to come before the report sets its
    // own timeout on the manager, which the request below shares.
    EXPECT_FALSE(AmbrelMgr::instance()->reportTaskCenterInfo(kToken, QString(), QByteArray()));

    std::shared_ptr<INetworkManager> manager = AmbrelMgr::instance()->networkManager();
    // Asks a path that does not answer, so the time until the error shows which timeout is in
    // force: about 100 ms for the default, 10 s if the refused report had set its own.
    INetworkRequest* probe = manager->createRequest(server.url(QStringLiteral("/hang")), 2, QString());
    ASSERT_NE(probe, nullptr);
    QObject receiver;
    // Means that no reply has come yet. The callback replaces it with the reply's error code, and
    // the wait below ends on that change.
    int error = -1;
    manager->sendRequest(probe, &receiver, [&error](INetworkReply* reply) { error = reply->error(); });
    // Well before the report's own 10 s timeout.
    ASSERT_TRUE(waitUntil([&] { return error != -1; }, 5000));
    EXPECT_EQ(error, NetworkTimeoutError);
}

// Cannot derive from TaskCenterReport, whose SetUp already demands a loaded network manager.
class TaskCenterReportWithoutPlugIn : public AmbrelTest
{
};

TEST_F(TaskCenterReportWithoutPlugIn, AnswersFalse)
{
    QTemporaryDir noPlugins;
    // Has to come before the first networkManager() call of the test, so that the plug-in is
    // looked for in the empty folder.
    pt::setPluginFolder(noPlugins.path());
    // Set so that an empty domain address is not what causes the refusal.
    pt::setDomainUrl(QStringLiteral("personalact"), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(AmbrelMgr::instance()->networkManager(), nullptr);
    EXPECT_FALSE(AmbrelMgr::instance()->reportTaskCenterInfo(kToken, QStringLiteral("pc"), QByteArray()));
}

} // namespace
