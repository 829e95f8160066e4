#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace vmolite {

class KDB;

// A compiled statement of a KDB connection, reusable: bind its parameters,
// run it, bind again. Parameter positions count from 1. Use it on the thread
// that uses its connection.
class KDBStatement
{
public:
    KDBStatement();
    ~KDBStatement();

    KDBStatement(const KDBStatement&) = delete;
    KDBStatement& operator=(const KDBStatement&) = delete;
    KDBStatement(KDBStatement&&) noexcept;
    KDBStatement& operator=(KDBStatement&&) noexcept;

    bool isCompiled() const { return m_stmt != nullptr; }
    QString sql() const { return m_sql; }

    // Throw CppSQLite3Exception when the statement is not compiled or the
    // position is out of range. Text is bound as UTF-8; a null QString binds
    // an empty text, never NULL.
    void bind(int position, const QString& text);
    void bind(int position, int value);
    void bind(int position, qint64 value);

    // Runs the statement to its end, then resets it and clears its bindings
    // for the next use. 0 when it succeeded, else SQLite's result code (the
    // message is in lastErrorMessage). Throws when it is not compiled.
    int execDML();

    QString lastErrorMessage() const { return m_lastErrorMessage; }

    void reset();
    void finalize();

private:
    friend class KDB;
    void prepareForBind(int position) const;

    std::shared_ptr<sqlite3_stmt> m_stmt;
    sqlite3* m_db = nullptr;
    QString m_sql;
    QString m_lastErrorMessage;
};

} // namespace vmolite
