#pragma once

#include "vmolite/db/cppsqlite3exception.h"
#include "vmolite/db/kdbquery.h"
#include "vmolite/db/kdbstatement.h"

#include <QString>

struct sqlite3;

namespace vmolite {

// The suite's database wrapper: one SQLite connection. Plain statements
// report success as a bool and keep the error in lastErrorCode and
// lastErrorMessage; compiling statements and beginning a transaction throw
// CppSQLite3Exception. A connection may be opened on one thread and used on
// another, but by one thread at a time.
class KDB
{
public:
    KDB();
    ~KDB(); // closes

    KDB(const KDB&) = delete;
    KDB& operator=(const KDB&) = delete;

    // Opens (read-write, creating the file) or, with `readOnly`, opens an
    // existing file for reading. SQLite reads the file lazily, so a damaged
    // file opens and fails at its first statement.
    bool open(const QString& path, bool readOnly = false);
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    void close();

    // Runs one or more statements; rows they return (as PRAGMAs do) are
    // ignored, so a statement that returns rows succeeds.
    bool execDML(const QString& sql);

    // Runs a query and places it on its first row (eof when there is none).
    bool execQuery(const QString& sql, KDBQuery& query);
    // Same over a compiled statement with its parameters bound.
    bool execQuery(KDBStatement& statement, KDBQuery& query);

    void compileStatement(const QString& sql, KDBStatement& statement);

    // A write transaction: the write lock is taken at once, waiting up to the
    // connection's busy timeout. Throws when it cannot begin.
    void beginTransaction();
    // Commits the open transaction, if any: safe after a failed statement, or
    // when none was begun. A failed commit is rolled back and gives false.
    bool endTransaction();
    bool inTransaction() const;

    // Closes the connection and opens `path` again. With `damaged` the file
    // and its journals are first moved aside to damagedCopyPath(path) (an
    // older copy is replaced), so the database starts empty.
    bool repairDB(const QString& path, bool damaged);
    static QString damagedCopyPath(const QString& path);

    // Whether a result code says the file is not a sound database.
    static bool isDamageError(int errorCode);
    // Whether a result code says another connection holds the file for now.
    static bool isBusyError(int errorCode);

    int lastErrorCode() const { return m_lastErrorCode; }
    QString lastErrorMessage() const { return m_lastErrorMessage; }

private:
    void setError(int code, const QString& message);
    void setErrorFromConnection(int code);
    bool stepInto(KDBQuery& query, std::shared_ptr<sqlite3_stmt> stmt);

    sqlite3* m_db = nullptr;
    QString m_path;
    int m_lastErrorCode = 0;
    QString m_lastErrorMessage;
};

} // namespace vmolite
