#pragma once

#include <QString>

namespace win {

// A named mutex as CreateMutexW (not initially owned) makes it, shared by all
// processes of the user: while the first handle is open, creating another (in
// any process) reports that it already exists. Backed by a file lock under the
// home folder.
class WinNamedMutex
{
public:
    explicit WinNamedMutex(const QString& name);
    ~WinNamedMutex(); // CloseHandle

    WinNamedMutex(const WinNamedMutex&) = delete;
    WinNamedMutex& operator=(const WinNamedMutex&) = delete;

    bool isValid() const { return m_fd >= 0; }
    // GetLastError() == ERROR_ALREADY_EXISTS after creation.
    bool alreadyExists() const { return m_alreadyExists; }

    void close();

    static QString lockFilePath(const QString& name);

private:
    int m_fd = -1;
    bool m_alreadyExists = false;
};

} // namespace win
