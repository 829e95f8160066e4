#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A temporary copy of the built resource pack that a test may change freely.
// It is registered as the "ambrelpack" resource folder while it lives; compiled resources
// registered from it are unregistered when it goes.
class TempResPack
{
public:
    TempResPack();
    ~TempResPack();

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const;

    bool remove(const QString& relative);
    bool write(const QString& relative, const QByteArray& content);

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// Copies folder `from` into `to` recursively.
bool copyFolder(const QString& from, const QString& to);

} // namespace testsupport
