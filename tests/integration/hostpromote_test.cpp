// `ambrel-host promote`: a host feature's request through the promotion handler on the bundled fixtures,
// one result line per result, exit 0 only for exactly one result.

#include "support/ambreltest.h"
#include "support/samplehostrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

class SampleHostPromote : public AmbrelTest
{
protected:
    struct Run
    {
        int exitCode = -1;
        QList<QJsonObject> results;
        // The raw text is kept beside the parsed results because QJsonObject does not preserve the
        // order of keys.
        QByteArray out;
        QByteArray err;
    };

    Run promote(const QStringList& arguments) { return promote(homePath(), arguments); }

    Run promote(const QString& home, const QStringList& arguments)
    {
        Run run;
        const HostRun host = runSampleHost(home, QStringList{QStringLiteral("promote")} + arguments);
        run.err = host.err;
        run.out = host.out;
        run.exitCode = host.exitCode;
        run.results = jsonLines(run.out);
        return run;
    }
};

TEST_F(SampleHostPromote, ShowDialogPrintsItsOneResult)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        int result;
        int errorCode;
        const char* message;
    };
    const Case cases[] = {
        {"native window", {"AMBRWGT001"}, 0, 0, "AMBRWGT001"},
        {"no such channel", {"AMBRNONE01"}, -996, 0, "AMBRNONE01"},
        {"no type", {"AMBRWGT001", "--type", "-1"}, -995, 0, "AMBRWGT001"},
        {"host window closed while the pop-up waits",
         {"AMBRPOP001", "--type", "3", "--act", "close-host"},
         3,
         -1000,
         "parent widget destroyed"},
        {"pop-up closed by its page", {"AMBRPOP001", "--type", "3", "--act", "close"}, 2, 0, "AMBRPOP001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home; // the pop-up's channel shows once in a home
        ASSERT_TRUE(home.isValid());
        const Run run = promote(home.path(), c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        ASSERT_EQ(run.results.size(), 1);
        const QJsonObject result = run.results.first();
        EXPECT_EQ(result.value("result").toInt(), c.result);
        EXPECT_EQ(result.value("errorCode").toInt(), c.errorCode);
        EXPECT_EQ(result.value("message").toString(), QLatin1String(c.message));
    }
    EXPECT_TRUE(promote({"AMBRWGT001"}).out.startsWith("{\"result\": 0, \"errorCode\": 0, \"message\": "));
}

TEST_F(SampleHostPromote, CreateWidgetPrintsTheWidgetsClassOrNull)
{
    const Run window = promote({"AMBRWGT001", "--widget"});
    ASSERT_EQ(window.exitCode, 0) << window.err.constData();
    ASSERT_EQ(window.results.size(), 1);
    EXPECT_EQ(window.results.first().value("widget").toString(), QStringLiteral("KOperationWnd"));
    EXPECT_EQ(window.results.first().value("errorCode").toInt(), 0);

    const Run none = promote({"AMBRNONE01", "--widget"});
    ASSERT_EQ(none.exitCode, 0) << none.err.constData();
    ASSERT_EQ(none.results.size(), 1);
    // This holds only for an explicit null; a missing "widget" key would be undefined and fail.
    EXPECT_TRUE(none.results.first().value("widget").isNull());
    // For a widget the -996 is in errorCode, whereas the dialog request for the same channel has
    // it in "result".
    EXPECT_EQ(none.results.first().value("errorCode").toInt(), -996);
    EXPECT_EQ(none.results.first().value("message").toString(), QStringLiteral("AMBRNONE01"));
}

TEST_F(SampleHostPromote, TheBundledDialogIsShownSavedAndClosed)
{
    const QString file = QDir(homePath()).filePath(QStringLiteral("dialog.png"));
    const Run run = promote({"AMBRDLG001", "--type", "1", "--screenshot", file, "--act", "Not now"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    ASSERT_EQ(run.results.size(), 1);
    EXPECT_EQ(run.results.first().value("result").toInt(), 2); // "Not now" closes the window
    EXPECT_TRUE(run.err.contains("screenshot of oppanel::KOperationPanelDlg saved")) << run.err.constData();
    // The picture came from the local server.
    EXPECT_TRUE(run.err.contains("/files/backup-right.png")) << run.err.constData();
    const QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), 520); // the "win_textpic_right" window
    // Taken once the dialog had settled: the corner mark it places on its main button a moment after it
    // shows is in.
    EXPECT_GT(pixelsNear(shot, qRgb(255, 106, 61)), 300);
}

TEST_F(SampleHostPromote, AWidgetIsSavedInItsHostWindowOrTheRunSaysWhyNot)
{
    const QString saved = QDir(homePath()).filePath(QStringLiteral("widget.png"));
    const Run run = promote({"AMBRWGT001", "--widget", "--screenshot", saved});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("screenshot of KOperationWnd in its host window saved"))
        << run.err.constData();
    const QImage shot(saved);
    ASSERT_EQ(shot.size(), QSize(800, 600)); // the host window
    EXPECT_NE(shot.pixel(20, 20), shot.pixel(700, 500)) << "the widget is not in it";

    struct Case
    {
        const char* name;
        const char* code;
        QString file;
        const char* reason;
    };
    const Case cases[] = {
        {"no widget came", "AMBRNONE01", QDir(homePath()).filePath(QStringLiteral("none.png")),
         "--screenshot: no tip came on screen to save"},
        {"unwritable file", "AMBRWGT001", QDir(homePath()).filePath(QStringLiteral("no/such/folder/x.png")),
         "--screenshot: cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run failed = promote({QLatin1String(c.code), "--widget", "--screenshot", c.file});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.results.size(), 1);
        EXPECT_TRUE(failed.err.contains(c.reason)) << failed.err.constData();
        EXPECT_FALSE(QFile::exists(c.file));
    }
}

TEST_F(SampleHostPromote, ShotActTakesTheScreenshotWhereItStandsInThePlay)
{
    const QString file = QDir(homePath()).filePath(QStringLiteral("played.png"));
    // Acts are played in the order given, so "shot" has to come before "Not now", which closes the
    // window. The result stays 2, as in the run without "shot".
    const Run run =
        promote({"AMBRDLG001", "--type", "1", "--screenshot", file, "--act", "shot", "--act", "Not now"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    ASSERT_EQ(run.results.size(), 1);
    EXPECT_EQ(run.results.first().value("result").toInt(), 2);
    EXPECT_TRUE(run.err.contains("screenshot of oppanel::KOperationPanelDlg saved")) << run.err.constData();
    EXPECT_FALSE(QImage(file).isNull());
}

TEST_F(SampleHostPromote, RequestWithoutAResultFailsTheRun)
{
    // A survey pop-up answers only when it ends; nobody ends it here.
    const Run run = promote({"AMBRPOP001", "--type", "3", "--timeout", "1500"});
    // Once the 1500 timeout passes with no result, the run fails with 1 and prints no result line.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.results.isEmpty());
    EXPECT_TRUE(run.err.contains("0 results")) << run.err.constData();
}

} // namespace
