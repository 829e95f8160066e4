// `ambrel-host show`: a tip of each built kind through the exported panel
// manager on the bundled fixtures, one answer line per answer, exit 0 only for
// exactly one answer.

#include "support/ambreltest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace testsupport;

namespace {

class SampleHostShow : public AmbrelTest
{
protected:
    struct Run
    {
        int exitCode = -1;
        QList<QJsonObject> answers;
        QByteArray err;
    };

    Run show(const QStringList& arguments)
    {
        Run run;
        QProcess host;
        host.start(QStringLiteral(AMBREL_TEST_BIN_DIR "/ambrel-host"),
                   QStringList{QStringLiteral("--home"), homePath(), QStringLiteral("show")} + arguments);
        if (!host.waitForFinished(60000)) {
            host.kill();
            host.waitForFinished();
            return run;
        }
        run.err = host.readAllStandardError();
        run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
        for (const QByteArray& line : host.readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty())
                run.answers.append(QJsonDocument::fromJson(line).object());
        }
        return run;
    }
};

TEST_F(SampleHostShow, EachTipKindAnswersExactlyOnce)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        const char* key;
        int result;
    };
    const Case cases[] = {
        {"native window", {"AMBRWGT001"}, "AMBRWGT001", 0},
        {"survey pop-up closed by the host",
         {"AMBRPOP001", "--type", "3", "--close", "200"},
         "AMBRPOP001",
         2},
        {"kind without a wrapper yet", {"AMBRTST001", "--type", "0"}, "AMBRTST001", -999},
        {"no such channel", {"AMBRNONE01", "--type", "0"}, "AMBRNONE01", -996},
        {"empty key", {"AMBRWGT001", "--key", ""}, "", -998},
        {"no type", {"AMBRWGT001", "--type", "-1"}, "AMBRWGT001", -995},
    };
    for (const Case& c : cases) {
        const Run run = show(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.err.constData();
        ASSERT_EQ(run.answers.size(), 1) << c.name;
        EXPECT_EQ(run.answers.first().value("key").toString(), QLatin1String(c.key)) << c.name;
        EXPECT_EQ(run.answers.first().value("result").toInt(), c.result) << c.name;
    }
}

TEST_F(SampleHostShow, NativeWindowReachesTheHostWindow)
{
    const Run run = show({"AMBRWGT001"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("widget delivered: KOperationWnd")) << run.err.constData();
}

TEST_F(SampleHostShow, TipWithoutAnAnswerFailsTheRun)
{
    // A survey pop-up answers only when it ends; nobody closes it here.
    const Run run = show({"AMBRPOP001", "--type", "3", "--timeout", "1500"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.answers.isEmpty());
    EXPECT_TRUE(run.err.contains("0 answers")) << run.err.constData();
}

} // namespace
