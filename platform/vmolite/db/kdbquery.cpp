#include "vmolite/db/kdbquery.h"

#include "vmolite/db/cppsqlite3exception.h"

#include <sqlite3.h>

namespace vmolite {

KDBQuery::KDBQuery() = default;

KDBQuery::~KDBQuery()
{
    finalize();
}

KDBQuery::KDBQuery(KDBQuery&& other) noexcept
    : m_stmt(std::move(other.m_stmt))
    , m_db(other.m_db)
    , m_eof(other.m_eof)
{
    other.m_db = nullptr;
    other.m_eof = true;
}

KDBQuery& KDBQuery::operator=(KDBQuery&& other) noexcept
{
    if (this != &other) {
        finalize();
        m_stmt = std::move(other.m_stmt);
        m_db = other.m_db;
        m_eof = other.m_eof;
        other.m_db = nullptr;
        other.m_eof = true;
    }
    return *this;
}

void KDBQuery::attach(std::shared_ptr<sqlite3_stmt> stmt, sqlite3* db, bool eof)
{
    finalize();
    m_stmt = std::move(stmt);
    m_db = db;
    m_eof = eof;
}

void KDBQuery::nextRow()
{
    if (!m_stmt || m_eof)
        return;
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return;
    m_eof = true;
    if (rc != SQLITE_DONE)
        throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

int KDBQuery::numFields() const
{
    return m_stmt ? sqlite3_column_count(m_stmt.get()) : 0;
}

void KDBQuery::checkField(int column) const
{
    if (!m_stmt || m_eof)
        throw CppSQLite3Exception(SQLITE_MISUSE, QStringLiteral("no current row"));
    if (column < 0 || column >= sqlite3_column_count(m_stmt.get()))
        throw CppSQLite3Exception(SQLITE_RANGE, QStringLiteral("field %1 out of range").arg(column));
}

bool KDBQuery::fieldIsNull(int column) const
{
    checkField(column);
    return sqlite3_column_type(m_stmt.get(), column) == SQLITE_NULL;
}

QString KDBQuery::getStringField(int column, const QString& nullValue) const
{
    if (fieldIsNull(column))
        return nullValue;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt.get(), column));
}

qint64 KDBQuery::getInt64Field(int column, qint64 nullValue) const
{
    if (fieldIsNull(column))
        return nullValue;
    return sqlite3_column_int64(m_stmt.get(), column);
}

void KDBQuery::finalize()
{
    // The statement may belong to a KDBStatement that is bound and run again.
    if (m_stmt)
        sqlite3_reset(m_stmt.get());
    m_stmt.reset();
    m_db = nullptr;
    m_eof = true;
}

} // namespace vmolite
