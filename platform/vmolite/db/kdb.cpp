/*
 * Wraps one SQLite connection: opening, running SQL, transactions and setting a damaged file
 * aside. Queries and compiled statements share ownership of the underlying sqlite3_stmt, and both
 * execQuery() forms go through stepInto(), which fetches the first row. Most failures return false
 * and leave code and message in the last-error fields; compileStatement() and beginTransaction()
 * throw them instead.
 */
#include "vmolite/db/kdb.h"

#include <QFile>

#include <sqlite3.h>

namespace vmolite {

namespace {

const char kDamagedSuffix[] = ".damaged";
const char kBeginWrite[] = "BEGIN IMMEDIATE";
const char kCommit[] = "COMMIT";
const char kRollback[] = "ROLLBACK";

// The deleter finalizes the statement when its last holder, a KDBStatement or a KDBQuery, lets go.
std::shared_ptr<sqlite3_stmt> holdStatement(sqlite3_stmt* stmt)
{
    return std::shared_ptr<sqlite3_stmt>(stmt, [](sqlite3_stmt* s) { sqlite3_finalize(s); });
}

} // namespace

KDB::KDB() = default;

KDB::~KDB()
{
    close();
}

bool KDB::open(const QString& path, bool readOnly)
{
    close();
    m_path = path;
    // FULLMUTEX makes SQLite serialise calls on this connection, but the members of this class
    // have no lock of their own.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_FULLMUTEX;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. Its message has to be read
        // before the close, and the close is still needed to free it.
        setError(rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    setError(SQLITE_OK, QString());
    return true;
}

void KDB::close()
{
    if (!m_db)
        return;
    // Statements still held elsewhere keep the connection until they are finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool KDB::execDML(const QString& sql)
{
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("database not open"));
        return false;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message is allocated by SQLite and must go back through sqlite3_free(), which
        // accepts null.
        setError(rc, message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_free(message);
        return false;
    }
    setError(SQLITE_OK, QString());
    return true;
}

// Takes the first step at once, so that errors in running the statement surface here and not while
// rows are read. The query is told whether that step already reached the end: SQLITE_DONE means an
// empty result, SQLITE_ROW that the first row is waiting.
bool KDB::stepInto(KDBQuery& query, std::shared_ptr<sqlite3_stmt> stmt)
{
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The message is read before the reset, while it still belongs to the failed step.
        setErrorFromConnection(rc);
        sqlite3_reset(stmt.get());
        query.finalize();
        return false;
    }
    setError(SQLITE_OK, QString());
    query.attach(std::move(stmt), m_db, rc == SQLITE_DONE);
    return true;
}

bool KDB::execQuery(const QString& sql, KDBQuery& query)
{
    query.finalize();
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("database not open"));
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    // Empty text or a lone comment compiles to SQLITE_OK with a null statement; that counts as
    // misuse, since there is nothing to step.
    if (rc != SQLITE_OK || !stmt) {
        setErrorFromConnection(rc == SQLITE_OK ? SQLITE_MISUSE : rc);
        sqlite3_finalize(stmt);
        return false;
    }
    return stepInto(query, holdStatement(stmt));
}

bool KDB::execQuery(KDBStatement& statement, KDBQuery& query)
{
    query.finalize();
    // A statement belongs to the connection that compiled it, so one kept from before a reopen is
    // refused.
    if (!m_db || !statement.isCompiled() || statement.m_db != m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("statement not compiled on this connection"));
        return false;
    }
    // A statement still in the middle of its rows is rewound to run from the start; its bindings
    // survive. An earlier query on it shares the same cursor and loses its place.
    if (sqlite3_stmt_busy(statement.m_stmt.get()))
        sqlite3_reset(statement.m_stmt.get());
    return stepInto(query, statement.m_stmt);
}

void KDB::compileStatement(const QString& sql, KDBStatement& statement)
{
    statement.finalize();
    if (!m_db)
        throw CppSQLite3Exception(SQLITE_MISUSE, QStringLiteral("database not open"));
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        const int code = rc == SQLITE_OK ? SQLITE_MISUSE : rc;
        setErrorFromConnection(code);
        throw CppSQLite3Exception(code, m_lastErrorMessage);
    }
    statement.m_stmt = holdStatement(stmt);
    statement.m_db = m_db;
    statement.m_sql = sql;
}

void KDB::beginTransaction()
{
    // BEGIN IMMEDIATE takes the write lock now, so a competing writer shows up here as a busy
    // error and not at the first write.
    if (!execDML(QLatin1String(kBeginWrite)))
        throw CppSQLite3Exception(m_lastErrorCode, m_lastErrorMessage);
}

bool KDB::endTransaction()
{
    if (!inTransaction())
        return true;
    if (execDML(QLatin1String(kCommit)))
        return true;
    const int code = m_lastErrorCode;
    const QString message = m_lastErrorMessage;
    // A failed COMMIT, for example with SQLITE_BUSY, can leave the transaction open, and later
    // writes would then join it. SQLite rolls back by itself after some errors, hence the second
    // check.
    if (inTransaction())
        sqlite3_exec(m_db, kRollback, nullptr, nullptr, nullptr);
    setError(code, message);
    return false;
}

bool KDB::inTransaction() const
{
    // SQLite switches autocommit off from BEGIN until COMMIT or ROLLBACK, so 0 means a transaction
    // is open.
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

QString KDB::damagedCopyPath(const QString& path)
{
    return path + QLatin1String(kDamagedSuffix);
}

bool KDB::repairDB(const QString& path, bool damaged)
{
    // The connection has to go first: Windows refuses to rename a file that SQLite holds open.
    close();
    if (damaged) {
        const QString kept = damagedCopyPath(path);
        // The side files move under the copy's name, so a.db-wal becomes a.db.damaged-wal and
        // still matches a.db.damaged. An older copy is removed first because QFile::rename() does
        // not overwrite. If renaming fails, the file is deleted; only when that fails too does the
        // repair stop.
        for (const char* suffix : {"", "-wal", "-journal"}) {
            const QString from = path + QLatin1String(suffix);
            const QString to = kept + QLatin1String(suffix);
            QFile::remove(to);
            if (QFile::exists(from) && !QFile::rename(from, to) && !QFile::remove(from)) {
                setError(SQLITE_CANTOPEN, QStringLiteral("cannot move the damaged file %1 aside").arg(from));
                return false;
            }
        }
        // The -shm file is merely an index of the WAL that SQLite can rebuild, so no copy is kept.
        QFile::remove(path + QLatin1String("-shm"));
    }
    // Opened writable, so a file just moved aside is replaced by a new, empty database without
    // tables.
    return open(path);
}

bool KDB::isDamageError(int errorCode)
{
    return errorCode == SQLITE_CORRUPT || errorCode == SQLITE_NOTADB;
}

bool KDB::isBusyError(int errorCode)
{
    // SQLITE_BUSY comes from another connection's lock, SQLITE_LOCKED from a conflict within the
    // same connection or a shared cache.
    return errorCode == SQLITE_BUSY || errorCode == SQLITE_LOCKED;
}

void KDB::setError(int code, const QString& message)
{
    m_lastErrorCode = code;
    m_lastErrorMessage = message;
}

void KDB::setErrorFromConnection(int code)
{
    setError(code, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code)));
}

} // namespace vmolite
