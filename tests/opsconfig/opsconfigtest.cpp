/*
 * Sets up the surroundings in which a KNorvaneConfig client talks to a local scripted server, and
 * gives tests the means to send requests and inspect the outcome. A test writes a JSON fixture for
 * a code, sends a request built by an AnswerRecorder, and the client's callback appends the reply
 * to that recorder's list. The wait helpers run until a count is reached or time runs out, so
 * their result has to be checked before an answer is read. Server, domain, user and device values
 * are in place before the client is created, and the client is destroyed before they are undone.
 */
#include "opsconfigtest.h"

#include "opsconfig/knorvanereplyhanlder.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/accounttesting.h"
#include "testing/deviceinfotesting.h"
#include "testing/hosttesting.h"
#include "tuning/moduleknobs.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

void PrintTo(NorVaneStatus status, std::ostream* os)
{
    *os << "status " << static_cast<int>(status);
}

NorVaneRequestInfo AnswerRecorder::request(const QString& code)
{
    NorVaneRequestInfo info;
    info.code = code;
    // Naming the recorder as receiver lets a filed request notice that it has died and skip the
    // callback, which holds the bare pointer.
    info.receiver = this;
    info.callback = [this](NorVaneStatus status, const QList<QJsonObject>& objects) {
        answers.append(ReceivedAnswer{status, objects});
    };
    return info;
}

void OpsConfigTest::SetUp()
{
    AmbrelTest::SetUp();
    ASSERT_TRUE(m_dir.isValid());
    m_fixtures = m_dir.filePath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(m_fixtures));
    m_server.setFixturesFolder(m_fixtures);
    // Port 0 makes the system pick a free port, so url() is known only after listening and the
    // domain can be set no earlier.
    ASSERT_TRUE(m_server.listen(0)) << m_server.errorString().toStdString();
    platform::testing::setDomainUrl(QStringLiteral("norvane"), m_server.url().toString());
    platform::testing::setSignedInUser(QStringLiteral("u1"));
    platform::testing::setDeviceInfo(
        {QLatin1String(kVersion), QLatin1String(kChannelMark), QLatin1String(kHdid)});
    platform::tuning::norvaneRetryDelayMs().set(kShortRetryDelayMs);
    m_client = std::make_unique<KNorvaneConfig>();
}

void OpsConfigTest::TearDown()
{
    // The client goes first, while the server and the settings it works with still exist.
    m_client.reset();
    m_server.close();
    platform::testing::resetDeviceInfo();
    platform::testing::setSignedInUser(QString());
    platform::testing::setDomainUrl(QStringLiteral("norvane"), QString());
    AmbrelTest::TearDown();
}

QJsonObject OpsConfigTest::item(const QString& code, const QJsonObject& extraElement)
{
    QJsonObject element{{QStringLiteral("type"), QStringLiteral("toast")},
                        {QStringLiteral("title"), QStringLiteral("title of ") + code},
                        {QStringLiteral("rec_id"), QStringLiteral("rec-") + code},
                        {QStringLiteral("rec_sign"), QStringLiteral("sig-") + code}};
    // insert replaces the value of an existing key, so extra members override the defaults:
    // {"title": "x"} wins over "title of AMBQ01".
    for (auto it = extraElement.begin(); it != extraElement.end(); ++it)
        element.insert(it.key(), it.value());
    return QJsonObject{{QStringLiteral("channel_code"), code},
                       {QStringLiteral("mk_key"), QStringLiteral("mk-") + code},
                       {QStringLiteral("id"), 11},
                       {QStringLiteral("name"), QStringLiteral("activity")},
                       {QStringLiteral("system_id"), QStringLiteral("sys")},
                       {QStringLiteral("ab_group"), QStringLiteral("A")},
                       {QStringLiteral("package_id"), 7},
                       {QStringLiteral("config"),
                        QJsonObject{{QStringLiteral("material"),
                                     QJsonArray{QJsonObject{{QStringLiteral("id"), 101},
                                                            {QStringLiteral("element"), element}}}}}}};
}

void OpsConfigTest::writeItem(const QString& code, const QJsonObject& extraElement) const
{
    writeFixture(code, item(code, extraElement));
}

// Truncate lets a later call replace the fixture of the same code. The file is flushed and closed
// when it goes out of scope. A failed open ends this helper but not the calling test.
void OpsConfigTest::writeFixture(const QString& code, const QJsonObject& whole) const
{
    QFile file(QDir(m_fixtures).filePath(code + QStringLiteral(".json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(whole).toJson());
}

bool OpsConfigTest::send(const NorVaneRequestInfo& request)
{
    return m_client->getConfigAsync(request);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. value() supplies
// the Timeout answer when the list is empty, where first() would not be allowed.
ReceivedAnswer OpsConfigTest::fetch(const QString& code)
{
    AnswerRecorder recorder;
    EXPECT_TRUE(send(recorder.request(code)));
    EXPECT_TRUE(waitForAnswers(recorder, 1));
    return recorder.answers.value(0, ReceivedAnswer{NorVaneStatus::Timeout, {}});
}

// Also true when more than count answers have come, so a test for exactly one answer has to drain
// the events and compare the size itself.
bool OpsConfigTest::waitForAnswers(const AnswerRecorder& recorder, int count, int timeoutMs)
{
    return testsupport::waitUntil([&] { return recorder.answers.size() >= count; }, timeoutMs);
}

bool OpsConfigTest::waitForPosts(int count, int timeoutMs)
{
    return testsupport::waitUntil([&] { return m_server.postCount() >= count; }, timeoutMs);
}

QStringList OpsConfigTest::logMessages(const QString& function) const
{
    QStringList messages;
    // For "KNorvaneConfig::_innerGetConfig" the prefix is that name in brackets plus one space; a
    // message that itself starts with a space keeps it.
    const QString prefix = QLatin1Char('[') + function + QLatin1String("] ");
    for (const QString& text : testsupport::capturedLogTexts()) {
        if (text.startsWith(prefix))
            messages << text.mid(prefix.size());
    }
    return messages;
}
