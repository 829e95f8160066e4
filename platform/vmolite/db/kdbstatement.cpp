#include "vmolite/db/kdbstatement.h"

#include "vmolite/db/cppsqlite3exception.h"

#include <sqlite3.h>

namespace vmolite {

KDBStatement::KDBStatement() = default;
KDBStatement::~KDBStatement() = default;
KDBStatement::KDBStatement(KDBStatement&&) noexcept = default;
KDBStatement& KDBStatement::operator=(KDBStatement&&) noexcept = default;

void KDBStatement::prepareForBind(int position) const
{
    if (!m_stmt)
        throw CppSQLite3Exception(SQLITE_MISUSE, QStringLiteral("statement not compiled"));
    // A statement that a query stepped must be reset before it takes new values.
    if (sqlite3_stmt_busy(m_stmt.get()))
        sqlite3_reset(m_stmt.get());
    if (position < 1 || position > sqlite3_bind_parameter_count(m_stmt.get()))
        throw CppSQLite3Exception(SQLITE_RANGE,
                                  QStringLiteral("bind position %1 out of range").arg(position));
}

void KDBStatement::bind(int position, const QString& text)
{
    prepareForBind(position);
    const QByteArray utf8 = text.toUtf8();
    // constData() of an empty array is "", so this never binds NULL.
    const int rc = sqlite3_bind_text(m_stmt.get(), position, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

void KDBStatement::bind(int position, int value)
{
    prepareForBind(position);
    const int rc = sqlite3_bind_int(m_stmt.get(), position, value);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

void KDBStatement::bind(int position, qint64 value)
{
    prepareForBind(position);
    const int rc = sqlite3_bind_int64(m_stmt.get(), position, value);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

int KDBStatement::execDML()
{
    if (!m_stmt)
        throw CppSQLite3Exception(SQLITE_MISUSE, QStringLiteral("statement not compiled"));
    int rc = sqlite3_step(m_stmt.get());
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(m_stmt.get());
    int result = 0;
    if (rc == SQLITE_DONE) {
        m_lastErrorMessage.clear();
    } else {
        result = rc;
        m_lastErrorMessage = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
    sqlite3_reset(m_stmt.get());
    sqlite3_clear_bindings(m_stmt.get());
    return result;
}

void KDBStatement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt.get());
}

void KDBStatement::finalize()
{
    m_stmt.reset();
    m_db = nullptr;
}

} // namespace vmolite
