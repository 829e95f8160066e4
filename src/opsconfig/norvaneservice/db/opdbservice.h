#pragma once

#include "core/ambreltestexport.h"
#include "opsconfig/norvaneservice/datachangecenter.h"
#include "opsconfig/norvaneservice/db/databaseservice.h"
#include "opsconfig/norvaneservice/db/dboperatorbackend.h"

#include <QObject>

#include <memory>

class ThreadWorkerHelper;

namespace norvaneservice {

// The operations database of one service configuration. Reads run on the
// caller's thread; writes and change markings run as jobs on its own worker
// thread, in the order they were posted.
class AMBREL_TEST_EXPORT OpDBService : public QObject,
                                       public DatabaseService,
                                       public DataChangeCenter::Listener
{
    Q_OBJECT

public:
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

private:
    bool postJob(DbOperatorBackend::Job job);
    void stopWorker();

    std::unique_ptr<ThreadWorkerHelper> m_worker;
};

// Makes the database of a configuration (`parent`), initialises it (logging
// a failure) and makes it a listener of `center` for as long as both live.
// The database is returned even when it could not be initialised.
AMBREL_TEST_EXPORT DatabaseService* CreateOpDataBase(DataChangeCenter* center, QObject* parent);

} // namespace norvaneservice
