#include "opsconfig/norvaneservice/db/dbaccess.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

#include <QStringList>

namespace norvaneservice {

namespace {

const int kBusyTimeoutMs = 5000;
const qint64 kJournalSizeLimitBytes = 10485760;
const char kIntegrityCheck[] = "PRAGMA integrity_check";
const char kIntegrityOk[] = "ok";
// Reads differ by their number of codes; past this many kept statements they
// are all let go rather than kept without bound.
constexpr std::size_t kMaxKeptStatements = 16;

// The busy timeout comes first: switching to the write-ahead log reads the
// file, and must wait rather than fail while another connection writes.
QStringList configurationStatements()
{
    return {QStringLiteral("PRAGMA busy_timeout =%1").arg(kBusyTimeoutMs),
            QStringLiteral("PRAGMA journal_mode=WAL;"), QStringLiteral("PRAGMA synchronous=NORMAL"),
            QStringLiteral("PRAGMA journal_size_limit=%1").arg(kJournalSizeLimitBytes)};
}

} // namespace

DBAccess::DBAccess() = default;

DBAccess::~DBAccess()
{
    m_statements.clear();
    if (m_opened)
        m_db.close();
}

vmolite::KDBStatement& DBAccess::statement(const QString& sql)
{
    const auto kept = m_statements.find(sql);
    if (kept != m_statements.end())
        return *kept->second;
    auto compiled = std::make_unique<vmolite::KDBStatement>();
    m_db.compileStatement(sql, *compiled);
    if (m_statements.size() >= kMaxKeptStatements)
        m_statements.clear();
    return *m_statements.emplace(sql, std::move(compiled)).first->second;
}

void DBAccess::forgetStatement(const QString& sql)
{
    m_statements.erase(sql);
}

bool DBAccess::configure()
{
    for (const QString& statement : configurationStatements()) {
        if (!m_db.execDML(statement))
            return false;
    }
    return true;
}

bool DBAccess::checkIntegrity(int* errorCode)
{
    *errorCode = 0;
    vmolite::KDBQuery query;
    if (!m_db.execQuery(QLatin1String(kIntegrityCheck), query)) {
        *errorCode = m_db.lastErrorCode();
        return false;
    }
    try {
        return !query.eof() && query.getStringField(0) == QLatin1String(kIntegrityOk);
    } catch (const CppSQLite3Exception& e) {
        *errorCode = e.errorCode();
        return false;
    }
}

bool DBAccess::Open(const QString& path)
{
    // Statements belong to the connection they were compiled on.
    m_statements.clear();
    m_opened = m_db.open(path, false);
    if (!m_opened)
        return false;

    bool configured = configure();
    NORVANE_LOG_INFO(L"config db result %d", configured ? 1 : 0);
    if (configured)
        return m_opened;

    const int configError = m_db.lastErrorCode();
    const QString configMessage = m_db.lastErrorMessage();
    int checkError = 0;
    const bool sound = checkIntegrity(&checkError);
    NORVANE_LOG_INFO(L"check db result %d", sound ? 1 : 0);

    // Only a file that SQLite itself calls damaged is replaced; one that could
    // not be configured because it is busy or unreadable keeps its data.
    const bool checkRan = checkError == 0;
    const bool damaged = vmolite::KDB::isDamageError(configError) ||
                         vmolite::KDB::isDamageError(checkError) || (checkRan && !sound);
    if (damaged) {
        m_statements.clear();
        m_db.repairDB(path, true);
        configured = configure();
        NORVANE_LOG_INFO(L"try repaire db result %d", configured ? 1 : 0);
    } else {
        NORVANE_LOG_ERROR(L"config db failed without damage, keep file. error=%d, errorMsg=%s", configError,
                          configMessage.toStdWString().c_str());
    }
    return m_opened;
}

} // namespace norvaneservice
