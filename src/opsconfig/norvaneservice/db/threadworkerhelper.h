#pragma once

#include <QObject>

class DbOperatorBackend;

// Lives on the database worker thread and runs the jobs sent to it there, one
// after another in the order they were sent.
class ThreadWorkerHelper : public QObject
{
    Q_OBJECT

public:
    ThreadWorkerHelper();
    ~ThreadWorkerHelper() override;

signals:
    // Hands over the job and its ownership.
    void WorkSignal(DbOperatorBackend* backend);

protected slots:
    void DoWork(DbOperatorBackend* backend);
};
