// `ambrel-host workflow`: a host function's workflow through the promotion handler on the bundled fixtures
// and the shipped templates, each login request and each answer on a line of its own, exit 0 only for
// exactly one answer.

#include "support/ambreltest.h"
#include "support/samplehostrun.h"
#include "support/temprespack.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace testsupport;

namespace {

// A workflow that reaches its end node answers with this text, even when its operation step gave
// -1 or its dialog was declined, so it tells completion and nothing of the offer's outcome.
const char kCompleted[] = "lead to end node, workflow has been completed successfully.";

class SampleHostWorkflow : public AmbrelTest
{
protected:
    struct Run
    {
        int exitCode = -1;
        QStringList logins;
        QList<QJsonObject> answers;
        QByteArray out;
        QByteArray err;
    };

    // Puts `global` ahead of the word `workflow` and `arguments` after it, then sorts the host's
    // standard output line by line. A line beginning with "login " is a request; any other line
    // that isn't blank counts as an answer. Text that is no JSON object still adds an entry, an
    // empty object, so stray output shows in answers.size().
    Run workflow(const QStringList& arguments, const QStringList& global = {})
    {
        Run run;
        const HostRun host = runSampleHost(homePath(), global + QStringList{"workflow"} + arguments);
        run.err = host.err;
        run.out = host.out;
        run.exitCode = host.exitCode;
        for (const QByteArray& line : run.out.split('\n')) {
            // The prefix is six characters long, so `login ["callbackTask"]` is kept as
            // `["callbackTask"]`. The split leaves an empty piece after the final newline, which
            // neither branch takes.
            if (line.startsWith("login "))
                run.logins.append(QString::fromUtf8(line.mid(6)));
            else if (!line.trimmed().isEmpty())
                run.answers.append(QJsonDocument::fromJson(line).object());
        }
        return run;
    }
};

TEST_F(SampleHostWorkflow, ShippedLoginThenOperationWorkflow)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        QStringList logins;
        int result;
        int errorCode;
        const char* message;
    };
    // `--user` stands for somebody already signed in and spares splitcolumns its login; without it
    // exactly one request is expected. A cancelled login ends in -599 and privileges that never
    // become ready in -892, both short of the end node, while promotion_common finishes without a
    // login.
    const Case cases[] = {
        // The operation step's result is -1 whatever the panel answered: its route says how it ended.
        {"signed in", {"splitcolumns", "--code", "AMBRWGT001", "--user", "u1"}, {}, -1, 0, kCompleted},
        {"signed out, login ok",
         {"splitcolumns", "--code", "AMBRWGT001", "--login", "ok"},
         {R"(["callbackTask"])"},
         -1,
         0,
         kCompleted},
        {"signed out, login cancelled",
         {"splitcolumns", "--code", "AMBRWGT001", "--login", "cancel"},
         {R"(["callbackTask"])"},
         -1,
         -599,
         "login failed, login result=cancel"},
        {"privileges never ready",
         {"splitcolumns", "--code", "AMBRWGT001", "--login", "ok", "--privilege-ready", "never"},
         {R"(["callbackTask"])"},
         -1,
         -892,
         "privilege infoready timeout after login success"},
        {"operation only, no such channel",
         {"promotion_common", "--code", "AMBRNONE01"},
         {},
         -1,
         0,
         kCompleted},
        {"bundled dialog declined",
         {"splitcolumns", "--code", "AMBRDLG001", "--user", "u1", "--act", "Not now"},
         {},
         -1,
         0,
         kCompleted},
        {"signed out, bundled dialog taken",
         {"splitcolumns", "--code", "AMBRDLG001", "--login", "ok", "--act", "Turn on backup"},
         {R"(["callbackTask"])"},
         -1,
         0,
         kCompleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = workflow(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(run.logins, c.logins);
        ASSERT_EQ(run.answers.size(), 1);
        const QJsonObject answer = run.answers.first();
        EXPECT_EQ(answer.value("result").toInt(), c.result);
        EXPECT_EQ(answer.value("errorCode").toInt(), c.errorCode);
        EXPECT_EQ(answer.value("message").toString(), QLatin1String(c.message));
        EXPECT_EQ(answer.value("data").toObject(), QJsonObject());
    }
    // Reads the bytes themselves, since a parsed object no longer shows the order and spacing of
    // the members.
    EXPECT_TRUE(workflow({"splitcolumns", "--code", "AMBRWGT001", "--user", "u1"})
                    .out.startsWith("{\"result\": -1, \"errorCode\": 0, \"message\": \"lead to end node"));
}

TEST_F(SampleHostWorkflow, LoginThatIsNeverAnsweredFailsTheRun)
{
    // With neither `--user` nor `--login` the request is printed and nobody answers it, so the run
    // ends in 1 with no answer line and gives the count on standard error.
    const Run run = workflow({"splitcolumns", "--code", "AMBRWGT001", "--timeout", "1000"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.logins, QStringList{R"(["callbackTask"])"});
    EXPECT_TRUE(run.answers.isEmpty());
    EXPECT_TRUE(run.err.contains("0 answers")) << run.err.constData();
}

TEST_F(SampleHostWorkflow, LoopingTemplateOfAPackEndsWithItsError)
{
    TempResPack pack;
    ASSERT_TRUE(pack.isValid());
    // Both nodes are login steps and the user is signed in, so a goes to b by its default rule and
    // b, on success, back to a. No rule leads to the end node; the run can stop only because the
    // second visit to a is noticed.
    ASSERT_TRUE(pack.write("cfgs/templates.json", R"({"workflowtemplates": [
        {"id": "retry", "rootnode": "a", "nodes": [
            {"id": "a", "type": "loginverify", "routerules": [{"condition": "default", "target": "b"}]},
            {"id": "b", "type": "loginverify", "routerules": [{"condition": "${result}==success", "target": "a"}]},
            {"id": "end", "type": "end"}]}]})"));
    // Ties the function id looping to the template id retry; the first must match the command's
    // argument, the second the id in templates.json.
    ASSERT_TRUE(pack.write("cfgs/privmanifests.json",
                           R"({"manifests": {"looping": {"privCheckPoint": {"wfTemplateId": "retry"}}}})"));
    const Run run = workflow({"looping", "--user", "u1"}, {"--respack", pack.path()});
    // A workflow that fails still gives its one answer, so the exit code is 0 and the error is
    // found in errorCode.
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    ASSERT_EQ(run.answers.size(), 1);
    EXPECT_EQ(run.answers.first().value("errorCode").toInt(), -899);
    EXPECT_EQ(run.answers.first().value("message").toString(),
              QStringLiteral("route loops back to node [a]"));
}

// Qt's own -plugin option, also written with two dashes, must not take the host's.
TEST_F(SampleHostWorkflow, ThePluginNameReachesTheModule)
{
    // The built-in manifest of "splitcolumns" asks for a login; a plug-in's request has a manifest of its
    // own, here none, so its workflow is the default one and needs nobody signed in.
    const Run run = workflow({"splitcolumns", "--code", "AMBRWGT001", "--plugin", "assistant"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.logins.isEmpty());
    ASSERT_EQ(run.answers.size(), 1);
    EXPECT_EQ(run.answers.first().value("message").toString(), QLatin1String(kCompleted));
    // The completion message does not name the plug-in, so the log under the run's home folder is
    // read for it.
    QFile log(homePath() + QStringLiteral("/log/ambrel.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("funcid=[splitcolumns], pluginname=[assistant]"));
}

TEST_F(SampleHostWorkflow, APluginFoldersManifestDecidesItsWorkflow)
{
    const QString folder = homePath() + QStringLiteral("/assistant");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile meta(folder + QStringLiteral("/meta.json"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    // Gives promotion_common a template with a login step and unknown_flow a template id that
    // nothing defines.
    meta.write(R"({"manifests": {
        "promotion_common": {"privCheckPoint": {"wfTemplateId": "login_operation_flow"}},
        "unknown_flow": {"privCheckPoint": {"wfTemplateId": "no_such_template"}}}})");
    // Closed before the runs, so that the buffered text is in the file when the host reads it.
    meta.close();
    struct Case
    {
        const char* name;
        QStringList arguments;
        QStringList logins;
        int errorCode;
        const char* message;
    };
    const Case cases[] = {
        // Without the folder "promotion_common" runs the default workflow, which asks for no login.
        {"its own template", {"promotion_common", "--login", "ok"}, {R"(["callbackTask"])"}, 0, kCompleted},
        {"a template nobody has",
         {"unknown_flow"},
         {},
         -898,
         "can not found workflow template with templateid [no_such_template], funcid=[unknown_flow], pos=[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = workflow(c.arguments + QStringList{"--code", "AMBRWGT001", "--plugin", "assistant",
                                                           "--plugin-dir", folder});
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(run.logins, c.logins);
        ASSERT_EQ(run.answers.size(), 1);
        EXPECT_EQ(run.answers.first().value("errorCode").toInt(), c.errorCode);
        EXPECT_EQ(run.answers.first().value("message").toString(), QLatin1String(c.message));
    }
}

TEST_F(SampleHostWorkflow, APluginFolderItCannotUseIsRefused)
{
    struct Case
    {
        QStringList arguments;
        const char* message;
    };
    // The first folder exists but comes without a plug-in name; the second has the name but was
    // never made. Each breaks one rule alone, so the message shows which check refused it.
    const Case cases[] = {
        {{"--plugin-dir", homePath()}, "--plugin-dir needs the plug-in's --plugin NAME"},
        {{"--plugin", "assistant", "--plugin-dir", homePath() + "/none"}, "--plugin-dir: no folder"},
    };
    for (const Case& c : cases) {
        const Run run = workflow(QStringList{"promotion_common"} + c.arguments);
        // 2 marks a command line refused before any workflow ran, as distinct from the 1 of a run
        // that got no answer.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.answers.isEmpty());
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
    }
}

} // namespace
