/*
 * Gives a test its own copy of the resource pack. The constructor copies the built pack and points
 * the "ambrelpack" resource folder at the copy; the destructor takes that back and drops the
 * compiled resources. Both happen while the files still exist, because the temporary folder is a
 * member and goes after the destructor's body.
 */
#include "support/temprespack.h"

#include "zorplin/pluginresource.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QResource>

namespace testsupport {

bool copyFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists())
        return false;
    // The walk visits files only, so an empty subfolder is not recreated in the target.
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy refuses to overwrite, so an older file of the same name has to go first.
        QFile::remove(target);
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

TempResPack::TempResPack()
{
    // Without a temporary folder the copy is not tried, since its path would be unusable.
    m_valid = m_dir.isValid() && copyFolder(QStringLiteral(AMBREL_TEST_RESPACK_DIR), m_dir.path());
    zorplin::setPluginResourcePath(QStringLiteral("ambrelpack"), m_dir.path());
}

TempResPack::~TempResPack()
{
    zorplin::setPluginResourcePath(QStringLiteral("ambrelpack"), QString());
    // Compiled resources the module registered from this pack go with it, so the next test of the
    // process starts without them.
    const QDir compiled(filePath(QStringLiteral("mui/default")));
    for (const QString& file : compiled.entryList({QStringLiteral("*.data")}, QDir::Files)) {
        while (QResource::unregisterResource(compiled.filePath(file))) {
            // once per registration
        }
    }
}

QString TempResPack::filePath(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

bool TempResPack::remove(const QString& relative)
{
    return QFile::remove(filePath(relative));
}

bool TempResPack::write(const QString& relative, const QByteArray& content)
{
    const QString target = filePath(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    // A short write counts as failure too: the number of bytes written must equal the content's
    // size.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace testsupport
