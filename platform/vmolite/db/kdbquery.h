#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace vmolite {

class KDB;

// The rows of a query run through KDB::execQuery, one at a time: read the
// current row's fields while eof() is false, then nextRow(). Columns count
// from 0. A query over a compiled statement resets that statement when it
// is finalized or destroyed, so the statement can be bound and run again.
class KDBQuery
{
public:
    KDBQuery();
    ~KDBQuery();

    KDBQuery(const KDBQuery&) = delete;
    KDBQuery& operator=(const KDBQuery&) = delete;
    KDBQuery(KDBQuery&&) noexcept;
    KDBQuery& operator=(KDBQuery&&) noexcept;

    bool eof() const { return m_eof; }
    // Throws CppSQLite3Exception when stepping fails; the query is then at eof.
    void nextRow();

    int numFields() const;
    // The getters throw when there is no current row or the column is out of
    // range; a NULL field gives the default.
    bool fieldIsNull(int column) const;
    QString getStringField(int column, const QString& nullValue = QString()) const;
    qint64 getInt64Field(int column, qint64 nullValue = 0) const;

    void finalize();

private:
    friend class KDB;
    void attach(std::shared_ptr<sqlite3_stmt> stmt, sqlite3* db, bool eof);
    void checkField(int column) const;

    std::shared_ptr<sqlite3_stmt> m_stmt;
    sqlite3* m_db = nullptr;
    bool m_eof = true;
};

} // namespace vmolite
