#pragma once

#include "qlx/ikprocesslockinstance.h"

#include <QString>

// The process lock: an flock(2) on a file under the home folder, taken once
// per process and counted within it.
class KProcessLockInstance : public IKProcessLockInstance
{
public:
    explicit KProcessLockInstance(const QString& name);

    bool tryLock(int timeoutMs = 0) override;
    bool unlock() override;
    void release() override;

    // The file that stands for `name` (other programs may flock it too).
    static QString lockFilePath(const QString& name);

private:
    ~KProcessLockInstance() override;
    bool tryOnce();

    QString m_path;
    int m_held = 0;
};
