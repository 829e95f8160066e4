#pragma once

#include <QString>

// A lock shared by all processes of the suite under one name. Within a
// process it is re-entrant: while any instance of this process holds the
// name, tryLock on any instance of it succeeds at once. The name stays locked
// until every successful tryLock of the process has been unlocked.
class IKProcessLockInstance
{
public:
    // Waits up to `timeoutMs` (0: not at all) for the lock.
    virtual bool tryLock(int timeoutMs = 0) = 0;
    // Undoes one successful tryLock of this instance; false when it holds none.
    virtual bool unlock() = 0;
    // Destroys the instance, unlocking what it still holds.
    virtual void release() = 0;

protected:
    virtual ~IKProcessLockInstance() = default;
};

// A new instance for `name`; released with release(). Null when the name is empty.
IKProcessLockInstance* _XCreateKProcessLockInstance(const QString& name);
