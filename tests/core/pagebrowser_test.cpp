/*
 * Checks that openUrlInPageBrowser hands a web address to the launcher program and refuses other
 * kinds of address. By default the fixture stops processes from starting and only records them, so
 * a test can inspect program and arguments. The last test turns real starts on, runs the built
 * launcher and reads the file in which it notes what it was asked to open, which proves that the
 * encoded address survives the whole way.
 */
#include "core/accounthelpers.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "qlx/dirs.h"
#include "testing/processtesting.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace testsupport;
namespace pt = platform::testing;

namespace {

class PageBrowser : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // Turned off before the record is emptied, so each test begins with no recorded start and
        // launches nothing unless it asks to.
        pt::setProcessStartEnabled(false);
        pt::clearRecordedProcessStarts();
    }
};

TEST_F(PageBrowser, LauncherGetsTheUrlAsBase64OfItsUtf8Bytes)
{
    // The Chinese characters make the choice of encoding visible: Latin-1 could not hold them, so
    // the payload matches only if UTF-8 bytes were encoded.
    const QString url = QStringLiteral("https://vip.example.com/pay?from=\u4f1a\u5458&x=1");
    openUrlInPageBrowser(url);
    const QList<pt::ProcessStart> starts = pt::recordedProcessStarts();
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.first().program, qlx::dirs::launchExePath());
    EXPECT_TRUE(starts.first().workingDirectory.isEmpty());
    // Standard alphabet with padding, over the UTF-8 bytes.
    const QString payload = QString::fromLatin1(url.toUtf8().toBase64());
    EXPECT_EQ(starts.first().arguments,
              QStringList({QStringLiteral("/kestrune"), QStringLiteral("plugin://pageBrowser?") + payload,
                           QStringLiteral("/:showtofront")}));
    EXPECT_TRUE(payload.endsWith(QLatin1Char('=')) || payload.size() % 4 == 0);
    EXPECT_TRUE(capturedLog().isEmpty());
}

TEST_F(PageBrowser, OnlyWebAddressesAreOpened)
{
    // Each address is paired with the scheme that the warning must name. A relative path and an
    // empty address have none, so their warning ends right after "scheme: ".
    const struct
    {
        const char* url;
        const char* scheme;
    } refused[] = {
        {"file:///home/user/.ssh/id_rsa", "file"},
        {"javascript:alert(document.cookie)", "javascript"},
        {"ftp://example.com/a", "ftp"},
        {"plugin://pageBrowser?aGk=", "plugin"},
        {"/relative/path", ""},
        {"", ""},
    };
    for (const auto& c : refused) {
        // The last two cases expect the same warning, so without clearing, the line left by the
        // first would satisfy the second.
        clearCapturedLog();
        openUrlInPageBrowser(QString::fromLatin1(c.url));
        EXPECT_TRUE(
            logHasLine(QStringLiteral("[openUrlInPageBrowser] Refused to open a non-web address in the page "
                                      "browser! scheme: ") +
                           QLatin1String(c.scheme),
                       QStringLiteral("warning")))
            << c.url;
    }
    EXPECT_TRUE(pt::recordedProcessStarts().isEmpty());
    // An accepted address after the refusals shows that the recorder was working and that its
    // empty list meant something. It also covers plain http.
    openUrlInPageBrowser(QStringLiteral("http://example.com/"));
    EXPECT_EQ(pt::recordedProcessStarts().size(), 1);
}

TEST_F(PageBrowser, LauncherReallyStartedLogsWhatItWasAskedToOpen)
{
    // Undoes the fixture's setting for this test, as the launcher has to run for real.
    pt::setProcessStartEnabled(true);
    pt::setLaunchExePath(QStringLiteral(AMBREL_TEST_BIN_DIR "/ambrel-launcher"));
    const QString url = QStringLiteral("https://example.com/task?id=\u00e9");
    openUrlInPageBrowser(url);

    QByteArray written;
    ASSERT_TRUE(waitUntil(
        [&] {
            QFile log(homePath() + QStringLiteral("/launcher/opened.jsonl"));
            written = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
            // The launcher is a separate process, so the file may be absent or half written at
            // first. It is opened anew on each try, and the closing line break marks a complete
            // entry.
            return written.endsWith('\n');
        },
        10000));
    // The text parses as one document only if it holds a single entry. A second one would give an
    // empty object and fail the checks below.
    const QJsonObject entry = QJsonDocument::fromJson(written).object();
    EXPECT_EQ(entry.value(QStringLiteral("plugin")).toString(), QStringLiteral("pageBrowser"));
    EXPECT_EQ(entry.value(QStringLiteral("url")).toString(), url);
    EXPECT_TRUE(entry.value(QStringLiteral("showToFront")).toBool());
}

} // namespace
