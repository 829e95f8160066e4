/*
 * Runs the SQLite wrapper against a real database file in the test's home folder. The fixture
 * opens a connection and creates one table, and the tests then go through direct SQL, compiled
 * statements, transactions, a second connection on the same file, and repair of a damaged file.
 * They pin down which calls report failure by a bool, which by an SQLite result code and which by
 * an exception, because callers have to handle each kind differently.
 */
#include "vmolite/db/kdb.h"

#include "support/ambreltest.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace testsupport;

namespace {

// The unique name lets tests provoke a constraint failure, and the columns without NOT NULL let
// them tell an unbound value from an empty one.
const char kCreate[] = "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL, small INT, big BIGINT, "
                       "note TEXT, UNIQUE(name))";

class KDBTest : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        m_path = QDir(homePath()).filePath(QStringLiteral("test.db"));
        ASSERT_TRUE(m_db.open(m_path));
        ASSERT_TRUE(m_db.execDML(QLatin1String(kCreate)));
    }

    // Rows of t as "name|small|big|note", in id order; a NULL note reads as "-".
    QStringList rows(vmolite::KDB& db)
    {
        QStringList out;
        vmolite::KDBQuery query;
        EXPECT_TRUE(db.execQuery(QStringLiteral("SELECT name, small, big, note FROM t ORDER BY id"), query));
        // A successful query already stands on its first row, so eof() is tested before the first
        // nextRow(). A failed or empty one is at its end and the loop body doesn't run.
        for (; !query.eof(); query.nextRow()) {
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(query.getStringField(0))
                       .arg(query.getInt64Field(1, -1))
                       .arg(query.getInt64Field(2, -1))
                       .arg(query.getStringField(3, QStringLiteral("-")));
        }
        return out;
    }

    QString m_path;
    vmolite::KDB m_db;
};

TEST_F(KDBTest, PragmasThatReturnRowsSucceedAndErrorsAreKept)
{
    EXPECT_TRUE(m_db.execDML(QStringLiteral("PRAGMA journal_mode=WAL;")));
    EXPECT_TRUE(m_db.execDML(QStringLiteral("PRAGMA integrity_check")));
    EXPECT_TRUE(m_db.execDML(QStringLiteral("PRAGMA busy_timeout =5000")));

    EXPECT_FALSE(m_db.execDML(QStringLiteral("INSERT INTO missing VALUES(1)")));
    EXPECT_EQ(m_db.lastErrorCode(), SQLITE_ERROR);
    EXPECT_TRUE(m_db.lastErrorMessage().contains(QStringLiteral("missing")));
    vmolite::KDBQuery query;
    EXPECT_FALSE(m_db.execQuery(QStringLiteral("SELECT nothing FROM missing"), query));
    EXPECT_TRUE(query.eof());
}

TEST_F(KDBTest, CompiledStatementBindsTextAndNumbersAndIsReused)
{
    vmolite::KDBStatement insert;
    m_db.compileStatement(QStringLiteral("INSERT INTO t(name, small, big, note) VALUES(?, ?, ?, ?)"), insert);
    ASSERT_TRUE(insert.isCompiled());
    // Parameters count from 1, as in SQLite itself, while the columns read in rows() count from 0.
    insert.bind(1, QStringLiteral("\u4e2d\u6587"));
    insert.bind(2, 7);
    // The value is widened before the shift. The result, 1099511627776, needs more than 32 bits
    // and so shows that big numbers are not cut.
    insert.bind(3, qint64(1) << 40);
    insert.bind(4, QString()); // a null text is stored as an empty text, not NULL
    // A statement's execDML returns an SQLite result code, with 0 for success, whereas the
    // connection's execDML returns a bool with true for success.
    EXPECT_EQ(insert.execDML(), 0);
    // The bindings were cleared: the unbound note is NULL this time.
    insert.bind(1, QStringLiteral("second"));
    insert.bind(2, -1);
    insert.bind(3, qint64(-5));
    EXPECT_EQ(insert.execDML(), 0);

    // The first row ends in a bare "|" because its note is an empty text; the second ends in "-"
    // because its note is NULL. The -1 in the second row was really stored, though a NULL number
    // would read the same.
    EXPECT_EQ(rows(m_db), (QStringList{QStringLiteral("\u4e2d\u6587|7|1099511627776|"),
                                       QStringLiteral("second|-1|-5|-")}));
}

TEST_F(KDBTest, QueryWithBoundParametersRunsAgainWithNewValues)
{
    ASSERT_TRUE(
        m_db.execDML(QStringLiteral("INSERT INTO t(name, small) VALUES('a', 1), ('b', 2), ('c', 3)")));
    vmolite::KDBStatement select;
    m_db.compileStatement(QStringLiteral("SELECT name FROM t WHERE small >= ? ORDER BY id"), select);

    const auto names = [&](int from) {
        select.bind(1, from);
        // The query goes out of scope when the lambda returns, so the previous run is over before
        // the statement is bound again.
        vmolite::KDBQuery query;
        EXPECT_TRUE(m_db.execQuery(select, query));
        QStringList out;
        for (; !query.eof(); query.nextRow())
            out << query.getStringField(0);
        return out;
    };
    EXPECT_EQ(names(2), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    // A run without rows comes in between, so the next call also shows that the statement can
    // restart after finding nothing.
    EXPECT_EQ(names(4), QStringList());
    EXPECT_EQ(names(1), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(KDBTest, MisuseThrowsAndFailedStepsAreReported)
{
    vmolite::KDBStatement statement;
    // The exception is caught by hand, not with EXPECT_THROW, so that its code and message can be
    // checked.
    try {
        m_db.compileStatement(QStringLiteral("INSERT INTO nowhere VALUES(?)"), statement);
        FAIL() << "compiling a statement on a missing table threw nothing";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode(), SQLITE_ERROR);
        EXPECT_TRUE(e.errorMessage().contains(QStringLiteral("nowhere")));
    }
    EXPECT_FALSE(statement.isCompiled());
    EXPECT_THROW(statement.execDML(), CppSQLite3Exception);

    m_db.compileStatement(QStringLiteral("INSERT INTO t(name) VALUES(?)"), statement);
    // The statement has one parameter, so 2 lies past the end and 0 before the beginning.
    EXPECT_THROW(statement.bind(2, 1), CppSQLite3Exception);
    EXPECT_THROW(statement.bind(0, 1), CppSQLite3Exception);
    statement.bind(1, QStringLiteral("dup"));
    EXPECT_EQ(statement.execDML(), 0);
    statement.bind(1, QStringLiteral("dup"));
    // A failed step comes back as a code and does not throw, unlike the misuse above. The repeated
    // name breaks the UNIQUE constraint.
    EXPECT_EQ(statement.execDML(), SQLITE_CONSTRAINT);
    EXPECT_FALSE(statement.lastErrorMessage().isEmpty());
    // A failed run leaves the statement usable.
    statement.bind(1, QStringLiteral("other"));
    EXPECT_EQ(statement.execDML(), 0);

    vmolite::KDBQuery query;
    // A query that matches nothing still succeeds; the empty result shows only in eof().
    ASSERT_TRUE(m_db.execQuery(QStringLiteral("SELECT name FROM t WHERE 0"), query));
    EXPECT_TRUE(query.eof());
    EXPECT_THROW(query.getStringField(0), CppSQLite3Exception);
    ASSERT_TRUE(m_db.execQuery(QStringLiteral("SELECT name FROM t"), query));
    // The table has rows by now, so it is the column that is out of range: the query has just
    // column 0.
    EXPECT_THROW(query.getStringField(1), CppSQLite3Exception);
}

TEST_F(KDBTest, TransactionCommitsRowsBeforeAFailureAndEndingIsAlwaysSafe)
{
    EXPECT_TRUE(m_db.endTransaction()); // none begun
    m_db.beginTransaction();
    EXPECT_TRUE(m_db.inTransaction());
    vmolite::KDBStatement insert;
    m_db.compileStatement(QStringLiteral("INSERT INTO t(name) VALUES(?)"), insert);
    insert.bind(1, QStringLiteral("kept"));
    EXPECT_EQ(insert.execDML(), 0);
    insert.bind(1, QStringLiteral("kept"));
    // By default SQLite undoes only the failing statement on a constraint error, so the
    // transaction stays open and the first row can still be committed.
    EXPECT_NE(insert.execDML(), 0);
    EXPECT_TRUE(m_db.endTransaction());
    EXPECT_FALSE(m_db.inTransaction());
    EXPECT_TRUE(m_db.endTransaction());

    // A separate connection sees committed data only, so reading through it proves that the commit
    // happened.
    vmolite::KDB other;
    ASSERT_TRUE(other.open(m_path));
    EXPECT_EQ(rows(other), QStringList{QStringLiteral("kept|-1|-1|-")});
}

TEST_F(KDBTest, BeginThrowsWhileAnotherConnectionWrites)
{
    ASSERT_TRUE(m_db.execDML(QStringLiteral("PRAGMA journal_mode=WAL;")));
    vmolite::KDB writer;
    ASSERT_TRUE(writer.open(m_path));
    // The write lock has to be taken here already. A plain deferred BEGIN would wait for the first
    // write, and the second connection's begin below would then succeed.
    writer.beginTransaction();

    try {
        m_db.beginTransaction();
        FAIL() << "a second write transaction began";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode(), SQLITE_BUSY);
    }
    // A begin that failed must not leave the connection believing it is in a transaction.
    EXPECT_FALSE(m_db.inTransaction());
    EXPECT_TRUE(writer.endTransaction());
    m_db.beginTransaction();
    EXPECT_TRUE(m_db.endTransaction());
}

TEST_F(KDBTest, ClosedConnectionFailsWithoutThrowingWhereItReportsBools)
{
    vmolite::KDB db;
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(db.execDML(QStringLiteral("SELECT 1")));
    vmolite::KDBQuery query;
    EXPECT_FALSE(db.execQuery(QStringLiteral("SELECT 1"), query));
    EXPECT_TRUE(query.eof());
    EXPECT_TRUE(db.endTransaction());
    vmolite::KDBStatement statement;
    EXPECT_THROW(db.compileStatement(QStringLiteral("SELECT 1"), statement), CppSQLite3Exception);
    EXPECT_THROW(db.beginTransaction(), CppSQLite3Exception);

    // SQLite creates a missing file but not a missing folder, so this open fails.
    EXPECT_FALSE(db.open(QDir(homePath()).filePath(QStringLiteral("no/such/folder/x.db"))));
    EXPECT_EQ(db.lastErrorCode(), SQLITE_CANTOPEN);
}

TEST_F(KDBTest, DamagedFileIsReportedAndRepairKeepsACopy)
{
    // The connection is closed before the file is overwritten behind its back.
    m_db.close();
    const QByteArray garbage(8192, 'x');
    {
        // The block closes the file, so the garbage is on disk before SQLite opens it.
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
    }
    vmolite::KDB db;
    ASSERT_TRUE(db.open(m_path)); // SQLite reads the file lazily
    EXPECT_FALSE(db.execDML(QStringLiteral("PRAGMA journal_mode=WAL;")));
    EXPECT_TRUE(vmolite::KDB::isDamageError(db.lastErrorCode())) << db.lastErrorCode();

    ASSERT_TRUE(db.repairDB(m_path, true));
    EXPECT_TRUE(db.execDML(QStringLiteral("PRAGMA journal_mode=WAL;")));
    // Creating the table works only if the repaired file has none, so this shows that the
    // connection is now on a fresh database.
    EXPECT_TRUE(db.execDML(QLatin1String(kCreate)));
    QFile kept(vmolite::KDB::damagedCopyPath(m_path));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
}

TEST_F(KDBTest, RepairOfASoundFileOnlyReopensIt)
{
    ASSERT_TRUE(m_db.execDML(QStringLiteral("INSERT INTO t(name) VALUES('stays')")));
    ASSERT_TRUE(m_db.repairDB(m_path, false));
    EXPECT_EQ(rows(m_db), QStringList{QStringLiteral("stays|-1|-1|-")});
    EXPECT_FALSE(QFile::exists(vmolite::KDB::damagedCopyPath(m_path)));
    // A locked database is not a damaged one and must not count as a reason for repair.
    EXPECT_FALSE(vmolite::KDB::isDamageError(SQLITE_BUSY));
}

} // namespace
