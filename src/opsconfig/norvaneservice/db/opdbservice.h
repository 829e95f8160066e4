#pragma once

#include "opsconfig/norvaneservice/datachangecenter.h"
#include "opsconfig/norvaneservice/db/databaseservice.h"
#include "opsconfig/norvaneservice/db/dboperatorbackend.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class ThreadWorkerHelper;

namespace norvaneservice {

// The operations database of one service configuration. Reads run on the
// caller's thread; writes and change markings run as jobs on its own worker
// thread, in the order they were posted.
//
// A file that a read or a job finds damaged is moved aside and made afresh
// before the next read or job, or when the database ends, at most once per
// process; the answers whose writes found the damage are written to the fresh
// file. Every database of the process on that file closes first and opens
// the fresh one at its next use. A file another connection holds is left
// alone: the database goes on without it and tries again at its next write,
// and when that finds it busy too, at its first use after a while.
class OpDBService : public QObject, public DatabaseService, public DataChangeCenter::Listener
{
    Q_OBJECT

public:
    // Lives on the GUI thread, as every database of the process does.
    explicit OpDBService(QObject* parent = nullptr);
    // Runs the jobs already posted, then stops the worker thread.
    ~OpDBService() override;

    bool Initialize() override;
    bool query(const QStringList& codes, QList<OpChannelData>* rows, bool ignoreExpiry) override;
    // False when there is no worker and the answer is dropped.
    bool write(const ResponseResult& result) override;
    void onDataChanged(int changeType, const QVariant& payload) override;

    // Blocks until every job posted so far has run, or `timeoutMs` passed;
    // true when they ran (or there is no worker).
    bool waitForIdle(int timeoutMs);

protected:
    DBAccess::DamageHandler damageHandler() override;

private:
    struct DamagedWrites;

    enum class Use
    {
        Read,
        Write,
    };

    // Before a read or a job: opens again after another database replaced
    // the file, replaces a damaged file, tries a busy one again when due.
    void recover(Use use);
    bool foundDamage() const;
    void replaceDamagedFile();
    bool moveDamagedFileAside(const QString& path);
    // Stops the worker (its jobs run first) and closes both connections.
    void close();
    bool postJob(DbOperatorBackend::Job job);
    void stopWorker();

    std::unique_ptr<ThreadWorkerHelper> m_worker;
    std::shared_ptr<DamagedWrites> m_damagedWrites; // shared with the write jobs
    QString m_path;                                 // of the last Initialize
    bool m_reopen = false;
    QElapsedTimer m_busySince; // valid while the file was busy at the last Initialize
    int m_busyInARow = 0;
};

// Makes the database of a configuration (`parent`), initialises it (logging
// a failure) and makes it a listener of `center` for as long as both live.
// The database is returned even when it could not be initialised.
DatabaseService* CreateOpDataBase(DataChangeCenter* center, QObject* parent);

} // namespace norvaneservice
