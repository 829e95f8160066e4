// The service over a database it cannot trust: a damaged file, a stored row
// that does not parse, a file another process holds. Each answer still comes,
// from the network, and what the network says is stored again once it can be.

#include "databaseholder.h"
#include "servicetest.h"

#include "support/eventloop.h"

#include "tuning/moduleknobs.h"
#include "vmolite/db/kdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {
namespace {

// Each test scripts the loopback server, asks through askAndWait and then reads the rows back with
// storedRows or dump. Storing can still be under way when an answer arrives, so waitForDatabase
// comes before a look at the rows. endService comes before a test damages, edits or locks the
// file, and it also empties memory, so the next ask has to turn to the file. An answer's origin
// tells its source: "db_cache" for a stored row, "0" for a reply built by ok without a code of its
// own.
const QString kA = QStringLiteral("CH_A");
const QString kB = QStringLiteral("CH_B");

QString title(const ServiceAnswer& answer, const QString& code)
{
    return answer.items.value(code).value(QStringLiteral("title")).toString();
}

// The title goes in unescaped, so it must hold no quote or backslash. For CH_A and "old" the
// result is CH_A|{"mk_key":"mk-CH_A","title":"old"}.
QString storedRow(const QString& code, const QString& title)
{
    return QStringLiteral(R"(%1|{"mk_key":"mk-%1","title":"%2"})").arg(code, title);
}

class ServiceDatabaseTest : public ServiceTest
{
protected:
    // An answer for `code` fetched, stored, and the service ended, so that
    // the file holds it and no connection is open on it.
    void storeAndEnd(const QString& code, const QString& text)
    {
        server.setResponse(QLatin1String(kActivityPath), ok({item(code, text)}));
        // A failed ASSERT returns from this helper alone; the test that called it goes on.
        ASSERT_EQ(askAndWait({code}).status, 0);
        waitForDatabase();
        endService();
    }

    int posts() const { return server.requests(QLatin1String(kActivityPath)).size(); }
};

TEST_F(ServiceDatabaseTest, DamagedFileIsMadeAgainAndTheServiceKeepsAnswering)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dbPath()).absolutePath()));
    QFile garbage(dbPath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes carry no database header, so the file cannot be opened as one.
    garbage.write(QByteArray(4096, '\x5a'));
    garbage.close();

    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "fresh")}));
    const ServiceAnswer answer = askAndWait({kA});
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(title(answer, kA), "fresh");
    waitForDatabase();
    EXPECT_EQ(storedRows(), QStringList({storedRow(kA, "fresh")}));
}

TEST_F(ServiceDatabaseTest, PageFoundDamagedIsReplacedAndTheNextAnswerIsStoredAgain)
{
    storeAndEnd(kA, "old");
    // The service has ended, so the damage is first met by the one that the next ask makes.
    ASSERT_TRUE(damageTablePage());

    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "fresh")}));
    const ServiceAnswer answer = askAndWait({kA});
    EXPECT_EQ(answer.status, 0);
    // The row "old" was on the damaged page, so the answer has to come from the server.
    EXPECT_EQ(answer.origin, "0");
    EXPECT_EQ(title(answer, kA), "fresh");
    EXPECT_FALSE(damagedCopy().isEmpty());

    waitForDatabase();
    EXPECT_EQ(storedRows(), QStringList({storedRow(kA, "fresh")}));
    endService();
    EXPECT_EQ(askAndWait({kA}).origin, "db_cache");
    // One post stored "old" and one fetched "fresh"; the last ask read the new file and sent none.
    EXPECT_EQ(posts(), 2);
}

TEST_F(ServiceDatabaseTest, StoredRowThatIsNotAJsonObjectIsNoHit)
{
    const struct
    {
        const char* name;
        const char* response;
    } cases[] = {
        {"one byte changed", R"({"mk_key":"mk-CH_A","title":"old"])"},
        {"cut short", R"({"mk_key":"mk-CH_A","ti)"},
        {"an array", R"(["old"])"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second round on, the row "fetched" left by the round before can answer this
        // ask, so "old" need not be what is stored. The UPDATE below overwrites the response
        // either way.
        storeAndEnd(kA, "old");
        // An UPDATE yields no rows, hence the empty list. Quotes are doubled because the text goes
        // straight into the SQL string.
        ASSERT_EQ(
            dump(QStringLiteral("UPDATE norvaneOp SET response = '%1'")
                     .arg(QString::fromUtf8(c.response).replace(QLatin1Char('\''), QStringLiteral("''")))),
            QStringList());

        // Neither a hit nor a fallback when the network fails.
        const QJsonObject fallback{{QStringLiteral("default"), true}};
        EXPECT_EQ(service().GetConfig(kA, fallback), fallback);
        server.setResponse(QLatin1String(kActivityPath), LoopbackResponse::answer(500, "down"));
        const ServiceAnswer failed = askAndWait({kA});
        // A usable row would have turned the failed request into status 0 with the stored item,
        // even if expired.
        EXPECT_EQ(failed.status, 3);
        EXPECT_TRUE(failed.items.isEmpty());

        server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "fetched")}));
        const ServiceAnswer fetched = askAndWait({kA});
        EXPECT_EQ(fetched.origin, "0");
        EXPECT_EQ(title(fetched, kA), "fetched");
        waitForDatabase();
        EXPECT_EQ(storedRows(), QStringList({storedRow(kA, "fetched")}));
        endService();
    }
    EXPECT_TRUE(logHas(2, QStringLiteral("norvaneservice::UpdateEngine::getFromDb"),
                       QStringLiteral("stored row of CH_A is not a json object, dropped")));
}

TEST_F(ServiceDatabaseTest, FileHeldByAnotherProcessIsAnsweredFromTheNetworkAndUsedOnceFree)
{
    storeAndEnd(kA, "stored");
    DatabaseHolder holder;
    ASSERT_TRUE(holder.hold(dbPath()));

    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "while held")}));
    const ServiceAnswer held = askAndWait({kA});
    EXPECT_EQ(held.status, 0);
    EXPECT_EQ(held.origin, "0");
    EXPECT_EQ(title(held, kA), "while held");
    EXPECT_TRUE(logHas(2, QStringLiteral("norvaneservice::OpDBService::Initialize"),
                       QStringLiteral("db busy, going on without it, next try in 30000 ms")));
    // A busy file must not be taken for a damaged one, or good rows would be thrown away.
    EXPECT_FALSE(logText().contains(QStringLiteral("check db result")));

    // Once free, the database is tried again at its next use and stores the next answer.
    ASSERT_TRUE(holder.release());
    // Without this the next try would be due only after the 30000 ms named in the log.
    platform::tuning::databaseBusyRetryMs().set(1);
    server.setResponse(QLatin1String(kActivityPath), ok({item(kB, "after")}));
    EXPECT_EQ(title(askAndWait({kB}), kB), "after");
    waitForDatabase();
    // CH_A still reads "stored": the answer that came while the file was held was given to the
    // caller but not written.
    EXPECT_EQ(storedRows(), QStringList({storedRow(kA, "stored"), storedRow(kB, "after")}));
    EXPECT_TRUE(damagedCopy().isEmpty());
}

TEST_F(ServiceDatabaseTest, FileHeldOnlyAsTheServiceStartsStoresItsFirstAnswer)
{
    DatabaseHolder holder;
    ASSERT_TRUE(holder.hold(dbPath()));
    server.setResponse(QLatin1String(kActivityPath), ok({item(kA, "first")}));
    // ask returns before the answer arrives, so the lock can be released in between and the file
    // is free when there is something to store.
    ASSERT_TRUE(ask({kA})); // finds the file busy
    ASSERT_TRUE(holder.release());

    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(title(answers().first(), kA), "first");
    waitForDatabase();
    EXPECT_EQ(storedRows(), QStringList({storedRow(kA, "first")}));
}

} // namespace
} // namespace testsupport
