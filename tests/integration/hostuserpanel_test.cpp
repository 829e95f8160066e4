// `ambrel-host userpanel`: the user information panel of a signed-in demo user on
// the bundled fixtures, one JSON line of what it shows and its picture.
#include "support/ambreltest.h"
#include "support/samplehostrun.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace testsupport;

namespace {

class SampleHostUserPanel : public AmbrelTest
{
protected:
    struct Run
    {
        int exitCode = -1;
        // Empty when the output is not exactly one JSON object, since the whole output is parsed
        // as a single document. A second line would make it invalid.
        QJsonObject line;
        QByteArray err;
    };
    // Runs the subcommand with the given options. The trim removes the line end, and no exit code
    // is checked here, so tests assert it before they read line.
    Run userPanel(const QStringList& arguments)
    {
        Run run;
        const HostRun host = runSampleHost(homePath(), QStringList{QStringLiteral("userpanel")} + arguments);
        run.err = host.err;
        run.exitCode = host.exitCode;
        run.line = QJsonDocument::fromJson(host.out.trimmed()).object();
        return run;
    }
};

} // namespace

TEST_F(SampleHostUserPanel, ShowsTheBundledConfigurationOfTheSignedInUser)
{
    const QString picture = homePath() + QStringLiteral("/panel.png");
    const Run run = userPanel({QStringLiteral("--nick"), QStringLiteral("A rather long nick"),
                               QStringLiteral("--language"), QStringLiteral("en_US"),
                               QStringLiteral("--screenshot"), picture});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The 18-character nick is shortened to 11: the first six characters, three dots and the last
    // two.
    EXPECT_EQ(run.line.value(QStringLiteral("name")).toString(), QStringLiteral("A rath...ck"));
    EXPECT_EQ(run.line.value(QStringLiteral("extendText")).toString(),
              QStringLiteral("Split columns with AI: unlimited runs for members."));
    EXPECT_EQ(run.line.value(QStringLiteral("expireText")).toString(), QStringLiteral("Expires 2027-03-31"));
    EXPECT_EQ(run.line.value(QStringLiteral("upgradeText")).toString(), QStringLiteral("Upgrade"));
    EXPECT_EQ(run.line.value(QStringLiteral("icons")).toArray(),
              (QJsonArray{QStringLiteral("Member"), QStringLiteral("AI privileges")}));
    // An absent key would read as false too, so this only rules out a retry that is reported as
    // true.
    EXPECT_FALSE(run.line.value(QStringLiteral("retry")).toBool());
    const QImage image(picture);
    // Stops here when no picture could be loaded, so the height check speaks only of a picture
    // that is too small.
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.height(), 200);
}
