// The sample host's newer-service commands: "service-get" from the network, then from the database
// of the same home, two hosts on one home at once, and "prerequest" filling the database.

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/samplehostrun.h"

#include "knorvanedevfixtures.h"
#include "knorvanedevserver.h"

#include "vmolite/db/kdb.h"
#include "vmolite/db/kdbquery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>

using namespace testsupport;

namespace {

// The server lives in the test process and the host in a child process, so the host is answered
// only while the test runs its event loop. Runs within one test share the home and with it the
// database.
class SampleHostService : public AmbrelTest
{
protected:
    // The server has to listen before a host is started, because its url() goes into the host's
    // arguments.
    void SetUp() override
    {
        AmbrelTest::SetUp();
        server.setFixturesFolder(KNorvaneDevFixtures::defaultFolder());
        ASSERT_TRUE(server.listen());
    }

    QStringList hostArguments(const QStringList& arguments) const
    {
        return arguments + QStringList{QStringLiteral("--server"), server.url().toString()};
    }

    // Returns without waiting for the host to end, so a test can have two hosts running; finish()
    // then collects each one.
    void start(QProcess& host, const QStringList& arguments)
    {
        startSampleHost(host, homePath(), hostArguments(arguments));
    }

    // Waits for the host while the in-process server answers it.
    static HostJsonRun finish(QProcess& host)
    {
        SampleHostOptions options;
        // Waiting without serving events would block both sides: the host for its reply, the test
        // for the host's end.
        options.serveEvents = true;
        return withJsonLines(finishSampleHost(host, options));
    }

    HostJsonRun runHost(const QStringList& arguments)
    {
        QProcess host;
        start(host, arguments);
        return finish(host);
    }

    QString databasePath() const { return homePath() + QStringLiteral("/norvane/norvane.db"); }

    // Gives the first column of each row. A database that does not open or a query that fails
    // becomes a one-element marker list, so a comparison fails with a readable reason instead of
    // seeing an empty result.
    QStringList rows(const QString& sql) const
    {
        vmolite::KDB db;
        if (!db.open(databasePath()))
            return {QStringLiteral("<no database>")};
        vmolite::KDBQuery query;
        if (!db.execQuery(sql, query))
            return {QStringLiteral("<failed>")};
        QStringList out;
        for (; !query.eof(); query.nextRow())
            out << query.getStringField(0, QString());
        return out;
    }

    KNorvaneDevServer server;
};

TEST_F(SampleHostService, SecondRunOnTheSameHomeIsAnsweredFromTheDatabase)
{
    const QStringList ask = {QStringLiteral("service-get"), QStringLiteral("AMBRDLG001,AMBRTST001")};
    const HostJsonRun first = runHost(ask);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_EQ(first.lines.size(), 1);
    // toInt(-1) keeps a missing status from passing as 0.
    EXPECT_EQ(first.lines.first().value("status").toInt(-1), 0);
    EXPECT_EQ(first.lines.first().value("origin").toString(), "0");
    const QJsonObject items = first.lines.first().value("items").toObject();
    // QJsonObject returns its keys sorted, so the order of the channels in the request does not
    // matter here.
    EXPECT_EQ(items.keys(), QStringList({"AMBRDLG001", "AMBRTST001"}));
    EXPECT_EQ(items.value("AMBRDLG001").toObject().value("type").toString(), "dialog");

    const HostJsonRun second = runHost(ask);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    ASSERT_EQ(second.lines.size(), 1);
    EXPECT_EQ(second.lines.first().value("origin").toString(), "db_cache");
    EXPECT_EQ(second.lines.first().value("items").toObject(), items);
    // Still one post after two runs: the second run did not ask the server.
    EXPECT_EQ(server.postCount(QLatin1String(KNorvaneDevServer::SingleChannelPath)), 1);

    // With --sync only the item is compared, not its origin.
    const HostJsonRun sync =
        runHost({QStringLiteral("service-get"), QStringLiteral("AMBRDLG001"), QStringLiteral("--sync")});
    ASSERT_EQ(sync.exitCode, 0);
    ASSERT_EQ(sync.lines.size(), 1);
    EXPECT_EQ(sync.lines.first().value("items").toObject().value("AMBRDLG001"), items.value("AMBRDLG001"));
}

TEST_F(SampleHostService, RepeatedAsksShareOnePostAndFailuresAreStatuses)
{
    // Five asks in one run give five answer lines but a single post.
    const HostJsonRun merged = runHost({QStringLiteral("service-get"), QStringLiteral("AMBRTXL001"),
                                        QStringLiteral("--repeat"), QStringLiteral("5")});
    ASSERT_EQ(merged.exitCode, 0) << merged.err.toStdString();
    EXPECT_EQ(merged.lines.size(), 5);
    EXPECT_EQ(server.postCount(QLatin1String(KNorvaneDevServer::SingleChannelPath)), 1);

    // This channel was not asked for before on this home, so no stored item can hide the server's
    // failure. The failure still prints one line, with status 3 and empty items, and the exit code
    // is 1.
    server.setFault(QStringLiteral("AMBRPNL001"), KNorvaneDevFault::httpStatus(500));
    const HostJsonRun failed = runHost({QStringLiteral("service-get"), QStringLiteral("AMBRPNL001")});
    EXPECT_EQ(failed.exitCode, 1);
    ASSERT_EQ(failed.lines.size(), 1);
    EXPECT_EQ(failed.lines.first().value("status").toInt(), 3);
    EXPECT_TRUE(failed.lines.first().value("items").toObject().isEmpty());
}

TEST_F(SampleHostService, TwoHostsOnOneHomeAtOnceAreBothAnsweredAndTheDatabaseStaysWhole)
{
    KNorvaneDevFault slow = KNorvaneDevFault::delayed(300);
    // The delay sits on the channel both hosts ask for, which makes their runs likely to overlap.
    server.setFault(QStringLiteral("AMBRDLG001"), slow.withTimes(-1));
    QProcess one, two;
    // Both are started before either is waited for; while finish(one) runs events, the server can
    // answer the second host as well.
    start(one, {QStringLiteral("service-get"), QStringLiteral("AMBRDLG001,AMBRPNL001")});
    start(two, {QStringLiteral("service-get"), QStringLiteral("AMBRDLG001,AMBRPNL002")});
    const HostJsonRun first = finish(one);
    const HostJsonRun second = finish(two);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    ASSERT_EQ(first.lines.size(), 1);
    ASSERT_EQ(second.lines.size(), 1);
    EXPECT_EQ(first.lines.first().value("status").toInt(-1), 0);
    EXPECT_EQ(second.lines.first().value("status").toInt(-1), 0);

    // Read once both hosts have ended. SQLite reports an intact file as the single row "ok".
    EXPECT_EQ(rows(QStringLiteral("PRAGMA integrity_check")), QStringList({"ok"}));
    // Two asks of two channels leave three rows: AMBRDLG001 was in both and is stored once.
    EXPECT_EQ(rows(QStringLiteral("SELECT channel FROM norvaneOp ORDER BY channel")),
              QStringList({"AMBRDLG001", "AMBRPNL001", "AMBRPNL002"}));
}

TEST_F(SampleHostService, PreRequestPassStoresItsItemsWithTheirCdnContent)
{
    const HostJsonRun pass = runHost({QStringLiteral("prerequest")});
    ASSERT_EQ(pass.exitCode, 0) << pass.err.toStdString();
    ASSERT_EQ(pass.lines.size(), 1);
    EXPECT_EQ(pass.lines.first().value("stored").toArray(), QJsonArray({"AMBRCDN001", "AMBRDLG001"}));
    EXPECT_GT(pass.lines.first().value("age").toDouble(), 0);
    EXPECT_EQ(server.postCount(QLatin1String(KNorvaneDevServer::PreRequestPath)), 1);

    // A new host process on the same home, with no earlier service-get for this channel: the item
    // has to come from what the pass stored.
    const HostJsonRun later = runHost({QStringLiteral("service-get"), QStringLiteral("AMBRCDN001")});
    ASSERT_EQ(later.exitCode, 0);
    ASSERT_EQ(later.lines.size(), 1);
    EXPECT_EQ(later.lines.first().value("origin").toString(), "db_cache");
    const QJsonObject content = later.lines.first().value("items").toObject().value("AMBRCDN001").toObject();
    EXPECT_EQ(content.value("rec_id").toString(), "rec-40511-1"); // the CDN's, not the placeholder
}

} // namespace
