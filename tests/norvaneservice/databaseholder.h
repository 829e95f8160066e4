#pragma once

#include <QProcess>
#include <QString>

namespace testsupport {

// A second process holding a database file in exclusive locking mode, as
// another process of the suite may: no connection of this process can read
// or write the file until it lets go.
class DatabaseHolder
{
public:
    DatabaseHolder() = default;
    ~DatabaseHolder();

    DatabaseHolder(const DatabaseHolder&) = delete;
    DatabaseHolder& operator=(const DatabaseHolder&) = delete;

    // True once the other process holds `path` (made when missing).
    bool hold(const QString& path);
    // Lets go and waits for the other process to end.
    bool release();

private:
    QProcess m_holder;
};

} // namespace testsupport
