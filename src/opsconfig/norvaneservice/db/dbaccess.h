#pragma once

#include "vmolite/db/kdb.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace norvaneservice {

// One connection to the operations database, configured for sharing the file
// with the other connections of this and other processes.
class DBAccess
{
public:
    // Where the connection is used: the GUI thread waits for a busy file only
    // briefly, the worker thread as long as a write may need.
    enum class Role
    {
        Reader,
        Writer,
    };

    // Moves a damaged file at `path` aside so that a fresh one can be made;
    // false when it may not be (the file is then kept as it is).
    using DamageHandler = std::function<bool(const QString& path)>;

    explicit DBAccess(Role role = Role::Reader);
    ~DBAccess(); // closes the database when it was opened

    DBAccess(const DBAccess&) = delete;
    DBAccess& operator=(const DBAccess&) = delete;

    // Opens and configures the connection. A file that turns out damaged is
    // moved aside (by `moveAside`, else at once) and started afresh; a file
    // that is only busy is neither checked nor touched. The answer is that of
    // opening.
    bool Open(const QString& path, const DamageHandler& moveAside = {});

    bool opened() const { return m_opened; }
    // Whether configuring found the file held by another connection.
    bool busy() const { return m_busy; }
    vmolite::KDB& db() { return m_db; }

    // The statement of `sql` on this connection, compiled at its first use
    // and kept for the next: compiling costs more than a read. Throws
    // CppSQLite3Exception when it does not compile. A statement that failed
    // is forgotten (forgetStatement), so the next use compiles it again.
    vmolite::KDBStatement& statement(const QString& sql);
    void forgetStatement(const QString& sql);

    // A read or job on this connection failed with SQLite's `errorCode` (on
    // the thread that uses the connection). A file that the code, or else
    // SQLite's integrity check, calls damaged is remembered; a busy one is not.
    void noteFailure(int errorCode);
    bool damaged() const { return m_damaged.load(); }

private:
    bool configure(int busyTimeoutMs);
    bool setBusyTimeout(int ms);
    bool checkIntegrity(int* errorCode);

    Role m_role;
    vmolite::KDB m_db;
    bool m_opened = false;
    bool m_busy = false;
    std::atomic<bool> m_damaged{false};
    // Of the connection open now; emptied when it is opened again.
    std::map<QString, std::unique_ptr<vmolite::KDBStatement>> m_statements;
};

} // namespace norvaneservice
