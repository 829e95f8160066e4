/*
 * Covers starting programs through KProcess::StartDetach, the path of the launcher, and the check
 * that lets only web addresses pass. Starts are recorded even when they fail or are switched off,
 * so most expectations need no running program. One test runs the real launcher from the test
 * binaries and reads the log it leaves under the test's home folder.
 */
#include "qlx/dirs.h"
#include "qlx/kprocess.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"

#include "testing/processtesting.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pt = platform::testing;
using qlx::brevo::KProcess;

namespace {

class ProcessStandIn : public testsupport::AmbrelTest
{
protected:
    QString launcherLog() const { return homePath() + QStringLiteral("/launcher/opened.jsonl"); }
};

TEST_F(ProcessStandIn, LauncherIsBesideTheApplicationUnlessSet)
{
    EXPECT_EQ(qlx::dirs::launchExePath(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/ambrel-launcher"));
    // A path that is set replaces the default beside the application.
    pt::setLaunchExePath(QStringLiteral("/opt/suite/launcher"));
    EXPECT_EQ(qlx::dirs::launchExePath(), QStringLiteral("/opt/suite/launcher"));
}

TEST_F(ProcessStandIn, EveryStartIsRecordedAndAMissingProgramDoesNotStart)
{
    // Begins at -1, so the 0 found afterwards proves that a failed start writes the process id.
    qint64 pid = -1;
    EXPECT_FALSE(KProcess::StartDetach(QStringLiteral("/no/such/program"),
                                       {QStringLiteral("a b"), QStringLiteral(";x")}, QString(), &pid));
    EXPECT_EQ(pid, 0);
    // With starting off, even an existing program is refused. Both attempts are still recorded,
    // which gives the 2 below.
    pt::setProcessStartEnabled(false);
    EXPECT_FALSE(
        KProcess::StartDetach(QStringLiteral(AMBREL_TEST_BIN_DIR "/ambrel-launcher"), {}, QString()));
    const QList<pt::ProcessStart> starts = pt::recordedProcessStarts();
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts.at(0).program, QStringLiteral("/no/such/program"));
    // Arguments stay separate items: the space does not split the first, and the semicolon has no
    // special meaning.
    EXPECT_EQ(starts.at(0).arguments, QStringList({QStringLiteral("a b"), QStringLiteral(";x")}));
    EXPECT_FALSE(QFile::exists(launcherLog()));
}

TEST_F(ProcessStandIn, LauncherRecordsWhatItWasAskedToOpenInTheSuitesHome)
{
    const QString url = QStringLiteral("https://example.com/a?b=\u00e9");
    // The address contains a non-ASCII letter, so it is encoded as UTF-8 and then Base64. The
    // result is plain ASCII, which fromLatin1 carries over unchanged.
    const QString payload = QString::fromLatin1(url.toUtf8().toBase64());
    qint64 pid = 0;
    ASSERT_TRUE(
        KProcess::StartDetach(QStringLiteral(AMBREL_TEST_BIN_DIR "/ambrel-launcher"),
                              {QStringLiteral("/kestrune"), QStringLiteral("plugin://pageBrowser?") + payload,
                               QStringLiteral("/:showtofront")},
                              QString(), &pid));
    EXPECT_GT(pid, 0);
    QByteArray written;
    // The launcher runs detached and cannot be waited for, so its log is polled for up to ten
    // seconds. Waiting for the final newline avoids parsing a line that is only half written.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            QFile log(launcherLog());
            written = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
            return written.endsWith('\n');
        },
        10000));
    // The whole log is parsed as one object, so this works only while the launcher has written a
    // single entry.
    const QJsonObject entry = QJsonDocument::fromJson(written).object();
    EXPECT_EQ(entry.value(QStringLiteral("plugin")).toString(), QStringLiteral("pageBrowser"));
    EXPECT_EQ(entry.value(QStringLiteral("url")).toString(), url);
    EXPECT_TRUE(entry.value(QStringLiteral("showToFront")).toBool());
    EXPECT_EQ(entry.value(QStringLiteral("arguments")).toArray().size(), 3);
}

TEST_F(ProcessStandIn, UrlCheckPassesOnlyWebAddresses)
{
    const struct
    {
        const char* url;
        bool passes;
    } cases[] = {
        {"https://vip.example.com/pay?x=1", true},
        {"HTTP://example.com", true},
        {"http://127.0.0.1:8080/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"plugin://pageBrowser?aGk=", false},
        {"https://", false},
        {"example.com/path", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KProcess::checkUrl(QString::fromLatin1(c.url)), c.passes) << c.url;
}

} // namespace
