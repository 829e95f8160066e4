#include "opsconfig/norvaneservice/db/dbaccess.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

#include <QStringList>

namespace norvaneservice {

namespace {

// A write on the worker thread waits this long for the file.
const int kWriterBusyTimeoutMs = 5000;
// The GUI thread opens and reads: it waits at most this long for a file
// another connection holds. In write-ahead-log mode a read waits only while a
// connection changes the file's mode or recovers it, far less than this; a
// file held for longer (another process's exclusive lock) is treated as busy.
const int kReaderBusyTimeoutMs = 200;
const qint64 kJournalSizeLimitBytes = 10485760;
const char kIntegrityCheck[] = "PRAGMA integrity_check";
const char kIntegrityOk[] = "ok";
// SQLITE_ERROR: also what SQLite answers for a file whose header it refuses.
const int kGenericError = 1;
// Reads differ by their number of codes; past this many kept statements they
// are all let go rather than kept without bound.
constexpr std::size_t kMaxKeptStatements = 16;

QString busyTimeoutStatement(int ms)
{
    return QStringLiteral("PRAGMA busy_timeout =%1").arg(ms);
}

// The busy timeout comes first: switching to the write-ahead log reads the
// file, and must wait rather than fail while another connection writes.
QStringList configurationStatements(int busyTimeoutMs)
{
    return {busyTimeoutStatement(busyTimeoutMs), QStringLiteral("PRAGMA journal_mode=WAL;"),
            QStringLiteral("PRAGMA synchronous=NORMAL"),
            QStringLiteral("PRAGMA journal_size_limit=%1").arg(kJournalSizeLimitBytes)};
}

bool moveAsideAtOnce(const QString& path)
{
    vmolite::KDB mover;
    return mover.repairDB(path, true);
}

} // namespace

DBAccess::DBAccess(Role role)
    : m_role(role)
{}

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

bool DBAccess::configure(int busyTimeoutMs)
{
    for (const QString& statement : configurationStatements(busyTimeoutMs)) {
        if (!m_db.execDML(statement))
            return false;
    }
    return true;
}

bool DBAccess::setBusyTimeout(int ms)
{
    return m_db.execDML(busyTimeoutStatement(ms));
}

void DBAccess::noteFailure(int errorCode)
{
    if (errorCode == 0 || vmolite::KDB::isBusyError(errorCode))
        return;
    // Some damage fails a statement with another code (a write on a row whose record does not
    // match its index fails as read-only): SQLite's own check says whether the file is sound.
    if (!vmolite::KDB::isDamageError(errorCode)) {
        int checkError = 0;
        const bool sound = checkIntegrity(&checkError);
        if (sound || (checkError != 0 && !vmolite::KDB::isDamageError(checkError)))
            return;
    }
    NORVANE_LOG_WARNING(L"db damaged, error=%d, path=%s", errorCode, m_db.path().toStdWString().c_str());
    m_damaged = true;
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

bool DBAccess::Open(const QString& path, const DamageHandler& moveAside)
{
    // Statements belong to the connection they were compiled on.
    m_statements.clear();
    m_busy = false;
    m_damaged = false;
    m_opened = m_db.open(path, false);
    if (!m_opened)
        return false;

    // Opening runs on the GUI thread, so it waits for a busy file only as long as a read may.
    bool configured = configure(kReaderBusyTimeoutMs);
    NORVANE_LOG_INFO(L"config db result %d", configured ? 1 : 0);
    if (configured) {
        if (m_role == Role::Writer)
            setBusyTimeout(kWriterBusyTimeoutMs);
        return m_opened;
    }

    const int configError = m_db.lastErrorCode();
    const QString configMessage = m_db.lastErrorMessage();
    // A busy file is not a damaged one, and checking it would only wait again.
    if (vmolite::KDB::isBusyError(configError)) {
        m_busy = true;
        NORVANE_LOG_ERROR(L"db busy, not checked. error=%d, errorMsg=%s", configError,
                          configMessage.toStdWString().c_str());
        return m_opened;
    }

    int checkError = 0;
    const bool sound = checkIntegrity(&checkError);
    NORVANE_LOG_INFO(L"check db result %d", sound ? 1 : 0);
    if (vmolite::KDB::isBusyError(checkError)) {
        m_busy = true;
        return m_opened;
    }

    // Only a file that SQLite itself calls damaged is replaced; one that could
    // not be configured because it is unreadable keeps its data. A file whose
    // header SQLite refuses ("unsupported file format") fails both with its
    // generic error: that is a damaged one too.
    const bool checkRan = checkError == 0;
    const bool refused = configError == kGenericError && checkError == kGenericError;
    const bool damaged = vmolite::KDB::isDamageError(configError) ||
                         vmolite::KDB::isDamageError(checkError) || (checkRan && !sound) || refused;
    if (damaged) {
        m_statements.clear();
        m_db.close();
        const bool moved = moveAside ? moveAside(path) : moveAsideAtOnce(path);
        // A file that stays as it is stays damaged.
        m_damaged = !moved;
        if (!m_db.open(path, false))
            return m_opened;
        configured = moved && configure(kReaderBusyTimeoutMs);
        if (configured && m_role == Role::Writer)
            setBusyTimeout(kWriterBusyTimeoutMs);
        NORVANE_LOG_INFO(L"try repaire db result %d", configured ? 1 : 0);
    } else {
        NORVANE_LOG_ERROR(L"config db failed without damage, keep file. error=%d, errorMsg=%s", configError,
                          configMessage.toStdWString().c_str());
    }
    return m_opened;
}

} // namespace norvaneservice
