/*
 * Keeps a process-wide table from pack name to folder; the setter fills it, the getter reads it,
 * and both hold its mutex throughout.
 */
#include "zorplin/pluginresource.h"

#include <QDir>
#include <QHash>
#include <QMutex>

namespace zorplin {

namespace {

struct PackTable
{
    QMutex mutex;
    QHash<QString, QString> folders;
};

PackTable& packTable()
{
    static PackTable table;
    return table;
}

} // namespace

QString getPluginResourcePath(const QString& packName, const QString& subFolder)
{
    PackTable& table = packTable();
    QMutexLocker lock(&table.mutex);
    const QString folder = table.folders.value(packName);
    // An unregistered pack must stay empty here; joining would turn it into a relative path.
    if (folder.isEmpty() || subFolder.isEmpty())
        return folder;
    return QDir(folder).filePath(subFolder);
}

void setPluginResourcePath(const QString& packName, const QString& folder)
{
    PackTable& table = packTable();
    QMutexLocker lock(&table.mutex);
    // An empty folder unregisters the pack.
    if (folder.isEmpty())
        table.folders.remove(packName);
    else
        table.folders.insert(packName, QDir::cleanPath(folder));
}

} // namespace zorplin
