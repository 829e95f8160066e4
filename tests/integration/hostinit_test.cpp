/*
 * Runs the sample host's start-up and an unknown command, and checks the exit code, the printed
 * text and the log file. The fixture's runHost sets mergedChannels and hands back a single output,
 * in which the tests look for every message. The home folder links the steps: the host writes its
 * log below it, and the test opens that file once the run is over.
 */
#include "support/ambreltest.h"
#include "support/samplehostrun.h"

#include <QDir>
#include <QFile>

using namespace testsupport;

namespace {

class SampleHost : public AmbrelTest
{
protected:
    // Runs the built sample host with its own home folder; answers its exit code.
    int runHost(const QStringList& arguments, QByteArray* output = nullptr)
    {
        SampleHostOptions options;
        options.mergedChannels = true;
        const HostRun run = runSampleHost(homePath(), arguments, options);
        // The output is copied before the exit code is returned, so a failed assertion can print
        // it.
        if (output)
            *output = run.out;
        return run.exitCode;
    }
};

TEST_F(SampleHost, InitLoadsTheModuleAndLogsTheResourceFolder)
{
    // Made absolute because the same text is passed to the host and then searched for in its log.
    const QString pack = QDir(QStringLiteral(AMBREL_TEST_RESPACK_DIR)).absolutePath();
    QByteArray output;
    ASSERT_EQ(runHost({QStringLiteral("--respack"), pack, QStringLiteral("init")}, &output), 0)
        << output.constData();
    for (const char* name :
         {"InitModule", "createHandlerGetter", "GetAppOperationPanelMgr", "GetExtensionJsApiObj"})
        EXPECT_TRUE(output.contains(QByteArray("export ") + name + ": found")) << output.constData();
    const QString logPath = homePath() + QStringLiteral("/log/ambrel.log");
    EXPECT_TRUE(output.contains(("log: " + logPath).toUtf8())) << output.constData();

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(("[AmbrelMgr::init] ui resource path. resPath: " + pack).toUtf8()));
}

TEST_F(SampleHost, UnknownCommandFailsWithAMessage)
{
    QByteArray output;
    EXPECT_EQ(runHost({QStringLiteral("no-such-command")}, &output), 2);
    EXPECT_TRUE(output.contains("unknown command: no-such-command"));
}

} // namespace
