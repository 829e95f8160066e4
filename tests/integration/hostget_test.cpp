// The sample host's "get" command, against its in-process server and against a separate server process.

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/refusingport.h"
#include "support/samplehostrun.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

// Tests either let the host use its in-process server or start a server process through
// startServer and pass its URL with --server. That process is a member so that TearDown can end it
// even when an ASSERT leaves the test early.
class SampleHostGet : public AmbrelTest
{
protected:
    // Ends the server before the base class tears down. Tests that never started one skip this,
    // since their process is in the NotRunning state.
    void TearDown() override
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
        AmbrelTest::TearDown();
    }

    // Runs the host on the test's home folder and adds the JSON lines parsed from its output to
    // the result.
    HostJsonRun runHost(const QStringList& arguments, int timeoutMs = kSampleHostTimeoutMs)
    {
        SampleHostOptions options;
        options.timeoutMs = timeoutMs;
        return withJsonLines(runSampleHost(homePath(), arguments, options));
    }

    // Starts norvane-devserver on a free port over `fixtures`; answers its base URL.
    QString startServer(const QString& fixtures, const QString& recordFile)
    {
        // Port 0 lets the system pick a free port, so the real one has to be read from the
        // server's first output.
        m_server.start(QStringLiteral(AMBREL_TEST_BIN_DIR "/norvane-devserver"),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--fixtures"), fixtures,
                        QStringLiteral("--record"), recordFile});
        QByteArray out;
        // Output may arrive in pieces, so it is collected until a newline completes the line. The
        // check on the process state ends the wait early when the server fails to start or exits.
        waitUntil(
            [&] {
                out += m_server.readAllStandardOutput();
                return out.contains('\n') || m_server.state() == QProcess::NotRunning;
            },
            10000);
        const QByteArray prefix = "listening on ";
        const int at = out.indexOf(prefix);
        // An empty URL means the server did not announce itself; the tests assert on the URL
        // before they use it.
        if (at < 0)
            return QString();
        return QString::fromUtf8(out.mid(at + prefix.size()).split('\n').first().trimmed());
    }

    // Keeps the order of the answer's objects. An object without a channel code adds an empty
    // string, so it still shows up in a comparison.
    static QStringList codesOf(const QJsonObject& line)
    {
        QStringList codes;
        for (const QJsonValue& object : line.value(QStringLiteral("objects")).toArray())
            codes << object.toObject().value(QStringLiteral("channel_code")).toString();
        return codes;
    }

    // Counts the POST requests in the server's record, which holds one JSON object per line. A
    // file that can't be opened counts as 0.
    static int recordedPosts(const QString& recordFile)
    {
        QFile file(recordFile);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        int posts = 0;
        // Each comparison adds 0 or 1. The empty piece after the last newline parses to an empty
        // object and adds nothing.
        for (const QByteArray& line : file.readAll().split('\n'))
            posts += QJsonDocument::fromJson(line).object().value(QStringLiteral("method")) ==
                     QStringLiteral("POST");
        return posts;
    }

    // A failed ASSERT here only leaves this helper, though the test is still marked as failed. The
    // content is flushed when the file object goes out of scope, so it is on disk before the
    // server starts.
    void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QProcess m_server;
};

TEST_F(SampleHostGet, AnswersFromTheBundledFixtures)
{
    const HostJsonRun run = runHost({QStringLiteral("get"), QStringLiteral("AMBRPNL001,AMBRDLG001")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // Two codes in one request are answered by one line, with the objects in the order asked for.
    ASSERT_EQ(run.lines.size(), 1) << run.err.constData();
    EXPECT_EQ(run.lines.first().value(QStringLiteral("status")), 0);
    EXPECT_EQ(codesOf(run.lines.first()),
              (QStringList{QStringLiteral("AMBRPNL001"), QStringLiteral("AMBRDLG001")}));
}

TEST_F(SampleHostGet, RepeatedRequestsGiveOneLineEach)
{
    const HostJsonRun run =
        runHost({QStringLiteral("get"), QStringLiteral("AMBRTST001"), QStringLiteral("--repeat"),
                 QStringLiteral("3"), QStringLiteral("--no-cache")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    ASSERT_EQ(run.lines.size(), 3);
    for (const QJsonObject& line : run.lines)
        EXPECT_EQ(codesOf(line), QStringList{QStringLiteral("AMBRTST001")});
}

TEST_F(SampleHostGet, BadArgumentsAreRefusedWithAMessage)
{
    // "get" without a code is a usage error, with exit code 2 rather than the 1 of a run that got
    // no answer.
    EXPECT_EQ(runHost({QStringLiteral("get")}).exitCode, 2);
    const HostJsonRun bad = runHost({QStringLiteral("get"), QStringLiteral("AMBRTST001"),
                                     QStringLiteral("--filter"), QStringLiteral("novalue")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("expected k=v, got: novalue")) << bad.err.constData();
}

TEST_F(SampleHostGet, WorksAgainstASeparateServerProcess)
{
    QTemporaryDir dir;
    const QString fixtures = dir.filePath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(fixtures));
    // Only this fixture is copied, so the server has just the one channel to serve.
    ASSERT_TRUE(QFile::copy(QStringLiteral(NORVANE_DEVSERVER_FIXTURES_DIR "/AMBRTXL001.json"),
                            fixtures + QStringLiteral("/AMBRTXL001.json")));
    const QString record = dir.filePath(QStringLiteral("requests.jsonl"));
    const QString url = startServer(fixtures, record);
    ASSERT_TRUE(url.startsWith(QLatin1String("http://127.0.0.1:"))) << url.toStdString();

    // The same request is made twice with the same filter. Both must be answered, yet the server
    // may see only one POST.
    const HostJsonRun run =
        runHost({QStringLiteral("--server"), url, QStringLiteral("get"), QStringLiteral("AMBRTXL001"),
                 QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--filter"),
                 QStringLiteral("lvl=3")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    ASSERT_EQ(run.lines.size(), 2);
    for (const QJsonObject& line : run.lines) {
        EXPECT_EQ(line.value(QStringLiteral("status")), 0);
        EXPECT_EQ(codesOf(line), QStringList{QStringLiteral("AMBRTXL001")});
    }
    EXPECT_EQ(recordedPosts(record), 1) << "identical requests were not merged";
}

TEST_F(SampleHostGet, FailureAfterTheLastRetryIsAnsweredWith254)
{
    QTemporaryDir dir;
    const QString fixtures = dir.filePath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(fixtures));
    // The fault has to last through every attempt: if it ran out before the fourth, the request
    // would succeed and the status would not be 254.
    writeFile(fixtures + QStringLiteral("/AMBRX01.fault.json"), R"({"status": 503, "times": -1})");
    const QString record = dir.filePath(QStringLiteral("requests.jsonl"));
    const QString url = startServer(fixtures, record);
    ASSERT_FALSE(url.isEmpty());

    // The short retry delay keeps the test quick; the number of retries is left at its default.
    const HostJsonRun failed =
        runHost({QStringLiteral("--server"), url, QStringLiteral("get"), QStringLiteral("AMBRX01"),
                 QStringLiteral("--retry-delay"), QStringLiteral("50")});
    // The exit code only says that the answer arrived. The failure is reported in the answer's own
    // status.
    ASSERT_EQ(failed.exitCode, 0) << failed.err.constData();
    ASSERT_EQ(failed.lines.size(), 1);
    EXPECT_EQ(failed.lines.first().value(QStringLiteral("status")), 254);
    EXPECT_EQ(recordedPosts(record), 4) << "the first attempt and three retries";
}

TEST_F(SampleHostGet, MissingAnswerEndsTheHostWithAMessage)
{
    QTemporaryDir dir;
    const QString fixtures = dir.filePath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(fixtures));
    // A retry asked for tomorrow: no answer within the host's wait.
    writeFile(fixtures + QStringLiteral("/AMBRX02.fault.json"),
              R"({"status": 429, "headers": {"Retry-After": "86400"}, "times": -1})");
    const QString record = dir.filePath(QStringLiteral("requests.jsonl"));
    const QString url = startServer(fixtures, record);
    ASSERT_FALSE(url.isEmpty());

    // Retry-After asks for 86400 seconds, which is 24 hours, while the host waits 500 ms, so it
    // gives up with 0 of 1 answers.
    const HostJsonRun stuck =
        runHost({QStringLiteral("--server"), url, QStringLiteral("get"), QStringLiteral("AMBRX02"),
                 QStringLiteral("--wait"), QStringLiteral("500")});
    EXPECT_EQ(stuck.exitCode, 1);
    EXPECT_TRUE(stuck.lines.isEmpty());
    EXPECT_TRUE(stuck.err.contains("0 of 1 answers within 500 ms")) << stuck.err.constData();
    // A second POST would mean that the host retried before the time the server asked for.
    EXPECT_EQ(recordedPosts(record), 1);
}

TEST_F(SampleHostGet, RefusedConnectionIsAnsweredWith254)
{
    const testsupport::RefusingPort refusing;
    ASSERT_TRUE(refusing.isValid());
    const QString refused = refusing.url();

    // Without retries the first refused connection is final. It gives the same status as a 503
    // that outlasts its retries.
    const HostJsonRun noServer = runHost({QStringLiteral("--server"), refused, QStringLiteral("get"),
                                          QStringLiteral("AMBRX01"), QStringLiteral("--no-retry")});
    ASSERT_EQ(noServer.exitCode, 0) << noServer.err.constData();
    ASSERT_EQ(noServer.lines.size(), 1);
    EXPECT_EQ(noServer.lines.first().value(QStringLiteral("status")), 254);
}

} // namespace
