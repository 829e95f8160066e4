#include "support/ambreltest.h"
#include "support/samplehostrun.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

using namespace testsupport;

namespace {

class SampleHostJs : public AmbrelTest
{
protected:
    // Plays `script` with the built sample host; answers its exit code and standard output.
    int play(const QByteArray& script, const QStringList& options, QStringList* lines)
    {
        // The name is the same for each call, and opening the file for writing truncates it, so a
        // test can play several scripts in turn.
        const QString path = homePath() + QStringLiteral("/script.json");
        QFile file(path);
        // -1 is none of the exit codes the tests expect, so a script that could not be written
        // fails the check.
        if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
            return -1;
        // Closing flushes the script to disk before the host reads it.
        file.close();
        return playFile(path, options, lines);
    }

    int playFile(const QString& path, const QStringList& options, QStringList* lines)
    {
        // The options go after the script's path.
        const HostRun run = runSampleHost(homePath(), QStringList{QStringLiteral("js"), path} + options);
        *lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run.exitCode;
    }
};

TEST_F(SampleHostJs, PlaysPagesCallsAndTheirPageFunctions)
{
    // Functions are written as {"$fn": name}, and the name comes back in the output when the
    // function is called. A call without "page" belongs to a different page from page 2, which
    // lets the test tell the two listeners apart.
    const QByteArray script = R"({"calls": [
        {"method": "addEventListener", "args": ["evt", {"$fn": "one"}]},
        {"page": 2, "method": "addEventListener", "args": ["evt", {"$fn": "two"}]},
        {"page": 2, "method": "dispatchEvent", "args": ["evt", false, 1, null, {"k": "v"}]},
        {"method": "dispatchEvent", "args": ["evt"]},
        {"method": "get", "args": [{"adCode": ","}, {"$fn": "answer"}]},
        {"method": "noSuchMember"}
    ]})";
    QStringList lines;
    ASSERT_EQ(play(script, {}, &lines), 0) << lines.join('\n').toStdString();
    // A listener's line comes before the line of the dispatch that called it. Call 2 passes false
    // and reaches both pages, with the arguments after the flag: 1, null and the object. Call 3
    // leaves the flag out and reaches only its own page's "one", with no arguments. Calls 4 and 5
    // fail, yet the run still exits with 0, and "answer" is not listed as unanswered because its
    // call was refused.
    EXPECT_EQ(lines, (QStringList{
                         R"({"call": 0, "method": "addEventListener", "hr": "0x00000000"})",
                         R"({"call": 1, "method": "addEventListener", "hr": "0x00000000"})",
                         R"({"function": "one", "args": [1, null, {"k": "v"}]})",
                         R"({"function": "two", "args": [1, null, {"k": "v"}]})",
                         R"({"call": 2, "method": "dispatchEvent", "hr": "0x00000000"})",
                         R"({"function": "one", "args": []})",
                         R"({"call": 3, "method": "dispatchEvent", "hr": "0x00000000"})",
                         R"({"call": 4, "method": "get", "hr": "0x80004005", "error": "no adCode"})",
                         R"({"call": 5, "method": "noSuchMember", "hr": "0x80004005"})",
                         R"({"unanswered": [], "twice": []})",
                     }));
}

TEST_F(SampleHostJs, MembersComeFirstInRegistrationOrder)
{
    QStringList lines;
    ASSERT_EQ(play(R"({"calls": []})", {QStringLiteral("--members")}, &lines), 0);
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.first(), QStringLiteral(R"({"member": "get", "result": 13, "params": [[12, 2, null]]})"));
    // Positions are checked as well as content, so adding, removing or reordering members means
    // updating these indexes and the count.
    EXPECT_EQ(lines.at(6), QStringLiteral(R"({"member": "getInsufficientNorVaneConfig", "result": 13, )"
                                          R"("params": [[12, 2, null], [12, 2, null]]})"));
    EXPECT_EQ(lines.at(11),
              QStringLiteral(R"({"member": "dispatchEvent", "result": 0, "params": )"
                             R"([[8, 0, "eventName"], [11, 1, "isInsidePlugin"], [12, 2, null]]})"));
    EXPECT_EQ(lines.at(12), QStringLiteral(R"({"member": "getAllEventInfo", "result": 27, "params": []})"));
    EXPECT_EQ(lines.last(), QStringLiteral(R"({"unanswered": [], "twice": []})"));
}

TEST_F(SampleHostJs, BundledPageIsAnsweredOnceForEveryFunctionAgainstTheLocalServer)
{
    QStringList lines;
    ASSERT_EQ(playFile(QStringLiteral(AMBREL_TEST_SOURCE_DIR "/tools/ambrel-host/pages/norvane-page.json"),
                       {}, &lines),
              0)
        << lines.join('\n').toStdString();
    QStringList functions;
    for (const QString& line : lines) {
        // Lines of other kinds have no "function" key and are passed over.
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.contains(QStringLiteral("function")))
            functions.append(object.value(QStringLiteral("function")).toString());
    }
    // Comparing the whole list checks the order too, and a function called twice or not at all
    // fails it.
    EXPECT_EQ(functions, QStringList({QStringLiteral("onGet"), QStringLiteral("onConfig")}))
        << lines.join('\n').toStdString();
    // This matches the raw line, so the space after the colon is part of what is checked.
    EXPECT_TRUE(lines.filter(QStringLiteral(R"("function": "onGet")"))
                    .first()
                    .contains(QStringLiteral(R"("success": true)")));
    EXPECT_TRUE(lines.filter(QStringLiteral(R"("function": "onConfig")"))
                    .first()
                    .contains(QStringLiteral(R"("callstatus": true)")));
    EXPECT_EQ(lines.last(), QStringLiteral(R"({"unanswered": [], "twice": []})"));
}

TEST_F(SampleHostJs, AFunctionLeftUnansweredWithinTheWaitIsListedAndFails)
{
    QTcpServer silent; // takes connections and never answers
    // Without a port argument the system picks a free one, which is then put into the URL.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QStringList lines;
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    // The request connects but gets no reply, so the 300 ms wait runs out with "late" still open.
    EXPECT_EQ(play(R"({"calls": [{"method": "get", "args": [{"adCode": "AMBRDLG001"}, {"$fn": "late"}]}]})",
                   {QStringLiteral("--server"), url, QStringLiteral("--wait"), QStringLiteral("300")},
                   &lines),
              1);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral(R"({"unanswered": ["late"], "twice": []})"));
}

TEST_F(SampleHostJs, AMalformedScriptExitsWithTwoAndPlaysNothing)
{
    // In order: no JSON at all, "calls" that isn't an array, a call without a method, a page that
    // isn't a number, and arguments that aren't an array. The fourth script starts with a valid
    // call, so its empty output shows that the whole script is checked before anything is played.
    const QByteArray scripts[] = {
        "not json",
        R"({"calls": {}})",
        R"({"calls": [{"args": []}]})",
        R"({"calls": [{"method": "dispatchEvent", "args": ["e"]}, {"method": "x", "page": "one"}]})",
        R"({"calls": [{"method": "x", "args": "e"}]})",
    };
    for (const QByteArray& script : scripts) {
        QStringList lines;
        EXPECT_EQ(play(script, {}, &lines), 2) << script.constData();
        EXPECT_TRUE(lines.isEmpty()) << script.constData();
    }
}

TEST_F(SampleHostJs, DialogsAreClosedInTurnAndTheLastWebDialogsPageIsCalled)
{
    // The width is given as a string and the height as a number on purpose: "480" is taken as 480,
    // while 9000 is reported as 0.
    const QByteArray script = R"({"dialogs": [{"press": 0}],
        "calls": [
          {"method": "createNorVaneInfoDialog", "args": [{"title": "More AI", "desc": "d", "button_config": {
             "button_text": "Open", "jump_type": "innerurl",
             "innerurl": {"link": "https://pages.example.test/ai", "width": "480", "height": 9000}}}]},
          {"web": "querySupportInterface"},
          {"web": "notifyAiTipsResult", "args": {"result": true}},
          {"method": "checkAIPrivilegeForbid", "args": [{}, {"$fn": "onCheck"}]}
        ]})";
    QStringList lines;
    ASSERT_EQ(play(script, {}, &lines), 0) << lines.join('\n').toStdString();
    // Web calls take up call numbers too, so the last entry is call 3 although only one numbered
    // line comes before it. The "assistant" line follows the reply to notifyAiTipsResult and
    // carries the result passed in.
    EXPECT_EQ(lines, (QStringList{
                         R"({"call": 0, "method": "createNorVaneInfoDialog", "hr": "0x00000000"})",
                         R"({"webdialog": "https://pages.example.test/ai", "width": 480, "height": 0})",
                         R"({"web": "querySupportInterface", "reply": {"result": ["notifyAiTipsResult"]}})",
                         R"({"web": "notifyAiTipsResult", "reply": {"result": true}})",
                         R"({"assistant": "notifyAiTipsResult", "result": true})",
                         R"({"call": 3, "method": "checkAIPrivilegeForbid", "hr": "0x00000000"})",
                         R"({"function": "onCheck", "args": [{"continue": false}]})",
                         R"({"unanswered": [], "twice": []})",
                     }));
}

TEST_F(SampleHostJs, ADialogClosingWhileAPageFunctionWaitsLeavesTheHostRunningToItsEnd)
{
    // No host window: the reminder's dialog is the only one, and it closes before its answer comes.
    const QByteArray script = R"({"calls": [
          {"method": "getInsufficientNorVaneConfig",
           "args": [{"adCode": "AMBRNONE01", "needRetry": false}, {"$fn": "reminded"}]},
          {"await": true},
          {"method": "getNorVaneConfigAsync", "args": [{"adCode": "AMBRDLG001"}, {"$fn": "next"}]}
        ]})";
    QStringList lines;
    ASSERT_EQ(play(script, {QStringLiteral("--wait"), QStringLiteral("30000")}, &lines), 0)
        << lines.join('\n').toStdString();
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.at(1),
              QStringLiteral(R"({"function": "reminded", "args": [{"code": true, "errormsg": "", )"
                             R"("result": 0}]})"));
    EXPECT_TRUE(
        lines.at(3).startsWith(QStringLiteral(R"({"function": "next", "args": [{"callstatus": true)")))
        << lines.at(3).toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral(R"({"unanswered": [], "twice": []})"));
}

TEST_F(SampleHostJs, AWebCallWithoutAWebDialogSaysSoAndABadPressIsRefused)
{
    QStringList lines;
    // A web call with no dialog to receive it is reported in its line and does not fail the run.
    ASSERT_EQ(play(R"({"calls": [{"web": "querySupportInterface"}]})", {}, &lines), 0);
    EXPECT_EQ(lines.first(),
              QStringLiteral(R"({"web": "querySupportInterface", "reply": null, "error": "no web dialog"})"));
    // A press the host does not accept counts as a malformed script, even with no calls to play.
    EXPECT_EQ(play(R"({"dialogs": [{"press": 5}], "calls": []})", {}, &lines), 2);
}

} // namespace
