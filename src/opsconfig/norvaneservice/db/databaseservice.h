#pragma once

#include "opsconfig/norvaneservice/db/dbaccess.h"
#include "opsconfig/norvaneservice/opdata.h"
#include "opsconfig/norvaneservice/responseresult.h"

#include <QList>
#include <QStringList>
#include <QThread>

#include <memory>

namespace norvaneservice {

// The local store of answered channel configurations: synchronous reads on
// the caller's thread, writes handed to a worker thread.
class DatabaseService
{
public:
    DatabaseService();
    virtual ~DatabaseService();

    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    // Makes the database folder and opens the read and the write connection;
    // false, with m_busy set, when another connection holds the file.
    virtual bool Initialize();
    // Appends the current user's and language's clean rows of `codes`
    // (expired ones too with `ignoreExpiry`); false when nothing could be read.
    virtual bool query(const QStringList& codes, QList<OpChannelData>* rows, bool ignoreExpiry) = 0;
    // Stores the items of an answer, later, on the worker thread.
    virtual bool write(const ResponseResult& result) = 0;

    // "<office home>/norvane/norvane.db", fixed at its first use in the process.
    static QString databasePath();

protected:
    // How a connection moves a damaged file aside; empty: at once.
    virtual DBAccess::DamageHandler damageHandler();

    std::unique_ptr<DBAccess> m_readAccess;
    std::unique_ptr<DBAccess> m_writeAccess;
    std::unique_ptr<QThread> m_workerThread;
    // The last Initialize found the file held by another connection.
    bool m_busy = false;
};

} // namespace norvaneservice
