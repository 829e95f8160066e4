#pragma once

#include <QProcess>
#include <QString>

namespace testsupport {

// Holds an exclusive lock on a file from a second process, as another process
// of the suite would: flock(1) keeps the lock itself (its command does not
// inherit it), so killing it lets the lock go at once.
class OtherProcessLock
{
public:
    OtherProcessLock();
    ~OtherProcessLock();

    OtherProcessLock(const OtherProcessLock&) = delete;
    OtherProcessLock& operator=(const OtherProcessLock&) = delete;

    // Whether flock(1) is installed; tests skip otherwise.
    bool available() const { return !m_flock.isEmpty(); }

    // Takes the lock on `path` (folders made as needed) for at most `seconds`;
    // true once the other process holds it.
    bool hold(const QString& path, double seconds = 10);
    // Ends the other process, so the lock is free.
    void release();
    // Waits until the other process let go by itself.
    bool waitUntilReleased(int timeoutMs = 5000);

    // Whether a process could take the lock on `path` right now.
    bool freeForAnotherProcess(const QString& path) const;

private:
    QString m_flock;
    QProcess m_holder;
};

} // namespace testsupport
