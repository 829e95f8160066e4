#include "support/ambreltest.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace testsupport;

namespace {

class SampleHost : public AmbrelTest
{
protected:
    // Runs the built sample host with its own home folder; answers its exit code.
    int runHost(const QStringList& arguments, QByteArray* output = nullptr)
    {
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(QStringLiteral(AMBREL_TEST_BIN_DIR "/ambrel-host"),
                   QStringList{QStringLiteral("--home"), homePath()} + arguments);
        if (!host.waitForFinished(60000))
            return -1;
        if (output)
            *output = host.readAll();
        return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    }
};

TEST_F(SampleHost, InitLoadsTheModuleAndLogsTheResourceFolder)
{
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
