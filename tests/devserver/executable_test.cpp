// The norvane-devserver program: the listening line, answering, recording, refusing bad options.

#include "devservertest.h"

#include "support/eventloop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>

namespace {

// The folder comes from the build as a string literal, which the compiler joins with the program's
// name.
const QString kProgram = QStringLiteral(AMBREL_TEST_BIN_DIR "/norvane-devserver");

// Uses the base fixture for its folder, its client and its helpers. The server inside the test
// runs as well, on its own port, but the program is the one being asked.
class DevServerProgram : public DevServerTest
{
protected:
    void TearDown() override
    {
        // The program serves until it is stopped, also when a test ended early at a failed
        // assertion. Waiting after the kill keeps QProcess from being destroyed while its program
        // still runs.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        DevServerTest::TearDown();
    }

    QProcess m_process;
};

TEST_F(DevServerProgram, PrintsTheListeningLineAndAnswers)
{
    writeItem(QStringLiteral("CHA001"));
    const QString record = m_dir.filePath(QStringLiteral("program.jsonl"));
    m_process.start(kProgram, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--fixtures"),
                               m_fixtures, QStringLiteral("--record"), record});
    ASSERT_TRUE(m_process.waitForStarted(10000)) << m_process.errorString().toStdString();

    // Waits for a complete line, because a part of one would not match the expression below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_process.canReadLine(); }, 10000));
    const QString line = QString::fromUtf8(m_process.readLine());
    // Anchored at both ends, so extra text in the line fails, and so does an address other than
    // 127.0.0.1.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)\n$")).match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    const int port = match.captured(1).toInt();
    // The program was started with port 0 and has to print the port it really got.
    EXPECT_GT(port, 0);

    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(KNorvaneDevServer::MultiChannelPath)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const HttpResult r = wait(m_nam.post(request, R"({"channel_code":"CHA001,NOSUCH9"})"));

    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.dataCodes(), QStringList{QStringLiteral("CHA001")});
    // Read as soon as the answer is there, without waiting, so the program must have written the
    // record out by then.
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject recorded = QJsonDocument::fromJson(file.readLine()).object();
    EXPECT_EQ(recorded.value(QStringLiteral("path")).toString(),
              QLatin1String(KNorvaneDevServer::MultiChannelPath));
    // Nothing but the listening line on stdout.
    EXPECT_TRUE(m_process.readAllStandardOutput().isEmpty());
}

struct OptionCase
{
    const char* name;
    // "TMP" stands for the temporary folder, whose path isn't known yet when the cases are listed.
    QStringList arguments;
};

void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevServerProgramOptions : public DevServerProgram, public ::testing::WithParamInterface<OptionCase>
{
};

TEST_P(DevServerProgramOptions, BadOptionEndsWithAnError)
{
    QStringList arguments = GetParam().arguments;
    // Turns "TMP/none" into a path below this test's own folder. Nothing creates "none", so it is
    // missing for certain.
    arguments.replaceInStrings(QStringLiteral("TMP"), m_dir.path());
    m_process.start(kProgram, arguments);
    // A program that accepted the option would go on serving. The wait then fails after ten
    // seconds and TearDown() kills it.
    ASSERT_TRUE(m_process.waitForFinished(10000));
    // Tells a deliberate exit from a crash, for which the exit code has no meaning.
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 2);
    EXPECT_TRUE(m_process.readAllStandardOutput().isEmpty());
    EXPECT_FALSE(m_process.readAllStandardError().isEmpty());
}

// 70000 is above 65535, the largest port. The record case names an existing fixture folder, so
// that the record path is the one thing wrong with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevServerProgramOptions,
    ::testing::Values(OptionCase{"PortTooLarge", {QStringLiteral("--port"), QStringLiteral("70000")}},
                      OptionCase{"PortNotANumber", {QStringLiteral("--port"), QStringLiteral("http")}},
                      OptionCase{"NoFixtureFolder",
                                 {QStringLiteral("--fixtures"), QStringLiteral("TMP/none")}},
                      OptionCase{"RecordInMissingFolder",
                                 {QStringLiteral("--fixtures"), QStringLiteral("TMP"),
                                  QStringLiteral("--record"), QStringLiteral("TMP/none/record.jsonl")}}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

} // namespace
