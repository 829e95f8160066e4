// `ambrel-host ai-check`: the host's AI-usage check through the privilege handler on the bundled notice.

#include "support/ambreltest.h"
#include "support/samplehostrun.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

using namespace testsupport;

namespace {

// Each test runs the real command on the test's own home folder and judges it by exit code,
// standard output and standard error.
class SampleHostAiCheck : public AmbrelTest
{
protected:
    using Run = HostRun;

    // Puts the command word in front, so tests pass only the options and an empty list runs the
    // plain command.
    Run aiCheck(const QStringList& arguments)
    {
        return runSampleHost(homePath(), QStringList{QStringLiteral("ai-check")} + arguments);
    }
};

TEST_F(SampleHostAiCheck, PrintsWhetherTheFunctionMayGoOnAfterTheNotice)
{
    struct Case
    {
        QStringList arguments;
        const char* out;
    };
    // The bundled notice stops the function whatever closes it.
    const Case cases[] = {{{}, "{\"continue\": false}\n"},
                          {{"--press", "esc"}, "{\"continue\": false}\n"},
                          {{"--press", "1"}, "{\"continue\": false}\n"}};
    for (const Case& c : cases) {
        const Run run = aiCheck(c.arguments);
        // Exit code 0 means the check gave an answer; the refusal itself is in the JSON.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The whole output is compared, so one extra line on standard output fails the case. The
        // notice text belongs on standard error.
        EXPECT_EQ(run.out, QByteArray(c.out)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("notice: AI writing is paused")) << run.err.toStdString();
    }
}

TEST_F(SampleHostAiCheck, SavesTheNoticeAndRefusesAnUnknownPress)
{
    const QString shot = homePath() + QStringLiteral("/notice.png");
    const Run run = aiCheck({QStringLiteral("--screenshot"), shot});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A missing or undecodable file loads as a null image, so the null check covers both.
    const QImage image(shot);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 200);

    const Run bad = aiCheck({QStringLiteral("--press"), QStringLiteral("3")});
    // A refused argument gives 2 and no answer line, which keeps it apart from a "continue": false
    // answer.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.out.isEmpty());
}

} // namespace
