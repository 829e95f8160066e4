// `ambrel-host titlebar`: a host window with the user strip in its title bar on the
// bundled fixtures, played from signed out through a login, clicks, a hover, an
// account switch and a logout, one JSON line per step.
#include "support/ambreltest.h"
#include "support/samplehostrun.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace testsupport;

namespace {

// Each test starts the host once and then reads what it printed, so a test compares snapshots of a
// finished run and cannot step in between two steps.
class SampleHostTitlebar : public AmbrelTest
{
protected:
    struct Run
    {
        // Stays -1 until the host's own code is copied in, so an unfilled Run cannot pass for a
        // success.
        int exitCode = -1;
        // Keyed by step name: a step printed twice keeps just its last line here, while order
        // lists both, so a repeat shows up in the order check.
        QMap<QString, QJsonObject> steps;
        QStringList order;
        QByteArray err;
    };
    Run titlebar(const QStringList& arguments)
    {
        Run run;
        SampleHostOptions options;
        options.timeoutMs = 90000; // the whole play, a sign-in to a logout, in one run
        const HostRun host =
            runSampleHost(homePath(), QStringList{QStringLiteral("titlebar")} + arguments, options);
        run.err = host.err;
        run.exitCode = host.exitCode;
        // Splitting leaves an empty piece after the final newline. It parses to an empty object
        // and is skipped, and so is a line that is not a JSON object.
        for (const QByteArray& text : host.out.split('\n')) {
            const QJsonObject line = QJsonDocument::fromJson(text).object();
            if (line.isEmpty())
                continue;
            // The name goes into order first because the insert below takes its key from
            // order.last().
            run.order.append(line.value(QStringLiteral("step")).toString());
            run.steps.insert(run.order.last(), line);
        }
        return run;
    }
};

} // namespace

TEST_F(SampleHostTitlebar, PlaysTheUserStripFromSignInToLogout)
{
    const QString shots = homePath() + QStringLiteral("/shots");
    // The host writes its pictures to this directory, and the loop at the end looks for them
    // there.
    const Run run = titlebar({QStringLiteral("--screenshots"), shots});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The order has to be checked as well as the values: a missing step yields an empty object,
    // whose toBool() is false and toInt() is 0, so the signed-out expectations alone would pass
    // without it.
    EXPECT_EQ(run.order,
              (QStringList{QStringLiteral("signed-out"), QStringLiteral("login"), QStringLiteral("signed-in"),
                           QStringLiteral("clicks"), QStringLiteral("hover"), QStringLiteral("switched"),
                           QStringLiteral("signed-out-again")}));
    const QJsonObject out = run.steps.value(QStringLiteral("signed-out"));
    EXPECT_FALSE(out.value(QStringLiteral("loggedIn")).toBool());
    EXPECT_FALSE(out.value(QStringLiteral("badge")).toBool());
    EXPECT_EQ(out.value(QStringLiteral("operationWidgets")).toInt(), 0);
    EXPECT_EQ(run.steps.value(QStringLiteral("login")).value(QStringLiteral("loginSrc")).toString(),
              QStringLiteral("splitcolumns_titlebar_login"));

    const QJsonObject in = run.steps.value(QStringLiteral("signed-in"));
    EXPECT_TRUE(in.value(QStringLiteral("loggedIn")).toBool());
    EXPECT_TRUE(in.value(QStringLiteral("badge")).toBool());
    EXPECT_TRUE(in.value(QStringLiteral("upgrade")).toBool());
    EXPECT_EQ(in.value(QStringLiteral("operationWidgets")).toInt(), 1);
    EXPECT_EQ(
        in.value(QStringLiteral("upgradeLink")).toString(),
        QStringLiteral("https://www.example.com/ambrel/vip/buy?csource=orvia_ai_splitcolumn_panel&platform=pc"
                       "&component=splitcolumns"));
    EXPECT_EQ(run.steps.value(QStringLiteral("clicks")).value(QStringLiteral("opened")).toArray().size(), 2);

    EXPECT_TRUE(run.steps.value(QStringLiteral("hover")).value(QStringLiteral("panel")).toBool());
    EXPECT_TRUE(run.steps.value(QStringLiteral("switched")).value(QStringLiteral("loggedIn")).toBool());
    const QJsonObject again = run.steps.value(QStringLiteral("signed-out-again"));
    EXPECT_FALSE(again.value(QStringLiteral("loggedIn")).toBool());
    EXPECT_FALSE(again.value(QStringLiteral("badge")).toBool());
    EXPECT_FALSE(again.value(QStringLiteral("panel")).toBool());
    EXPECT_EQ(again.value(QStringLiteral("operationWidgets")).toInt(), 0);
    // One picture per printed step, named after it, such as shots/hover.png. A missing or
    // unreadable file loads as a null image.
    for (const QString& step : run.order)
        EXPECT_FALSE(QImage(shots + QLatin1Char('/') + step + QStringLiteral(".png")).isNull())
            << step.toStdString();
}
