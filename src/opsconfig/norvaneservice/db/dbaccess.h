#pragma once

#include "vmolite/kdb.h"

#include <QString>

#include <map>
#include <memory>

namespace norvaneservice {

// One connection to the operations database, configured for sharing the file
// with the other connections of this and other processes.
class DBAccess
{
public:
    DBAccess();
    ~DBAccess(); // closes the database when it was opened

    DBAccess(const DBAccess&) = delete;
    DBAccess& operator=(const DBAccess&) = delete;

    // Opens and configures the connection. A file that turns out damaged is
    // moved aside and started afresh; a file that is only busy is kept.
    // The answer is that of opening.
    bool Open(const QString& path);

    bool opened() const { return m_opened; }
    vmolite::KDB& db() { return m_db; }

    // The statement of `sql` on this connection, compiled at its first use
    // and kept for the next: compiling costs more than a read. Throws
    // CppSQLite3Exception when it does not compile. A statement that failed
    // is forgotten (forgetStatement), so the next use compiles it again.
    vmolite::KDBStatement& statement(const QString& sql);
    void forgetStatement(const QString& sql);

private:
    bool configure();
    bool checkIntegrity(int* errorCode);

    vmolite::KDB m_db;
    bool m_opened = false;
    // Of the connection open now; emptied when it is opened again.
    std::map<QString, std::unique_ptr<vmolite::KDBStatement>> m_statements;
};

} // namespace norvaneservice
