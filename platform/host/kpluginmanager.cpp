#include "host/kpluginmanager.h"

#include "host/kcoreapplication.h"
#include "host/kplugin.h"
#include "qlx/libfilename.h"
#include "testing/plugintesting.h"

#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

namespace {

QString platformLibraryFolder()
{
    // dladdr maps a function of this module back to the file it was loaded from, so the folder
    // follows the library wherever it is installed.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&KPluginManager::getInstance), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QString();
}

// The folder of the loaded object whose file is `fileName`; empty when none is loaded.
QString loadedFolder(const QString& fileName)
{
    struct Search
    {
        QByteArray fileName;
        QString folder;
    } search{QFile::encodeName(fileName), QString()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* search = static_cast<Search*>(data);
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const QFileInfo file(QFile::decodeName(info->dlpi_name));
            if (QFile::encodeName(file.fileName()) != search->fileName)
                return 0;
            search->folder = file.absolutePath();
            return 1;
        },
        &search);
    return search.folder;
}

} // namespace

KPluginManager::KPluginManager(QObject* parent)
    : QObject(parent)
{}

KPluginManager* KPluginManager::getInstance()
{
    if (!platform::testing::pluginManagerAvailable())
        return nullptr;
    KCoreApplication* app = KCoreApplication::instance();
    if (!app)
        return nullptr;
    // The application owns the manager. When it is destroyed with the application, this pointer
    // reads null and the next call makes a new one.
    static QPointer<KPluginManager> manager;
    if (!manager)
        manager = new KPluginManager(app);
    return manager;
}

void KPluginManager::registerPlugin(const QString& name, const QString& localPath)
{
    // Deletion waits for the event loop, so a caller still holding the replaced entry can finish
    // its call.
    if (KPlugin* old = m_plugins.value(name))
        old->deleteLater();
    m_plugins.insert(name, new KPlugin(name, localPath, this));
}

void KPluginManager::unregisterPlugin(const QString& name)
{
    if (KPlugin* old = m_plugins.take(name))
        old->deleteLater();
}

KPlugin* KPluginManager::getPlugin(const QString& name) const
{
    return m_plugins.value(name);
}

QStringList KPluginManager::pluginNames() const
{
    return m_plugins.keys();
}

void KPluginManager::setPluginInstanceObject(const QString& name, QObject* object)
{
    if (object)
        m_instanceObjects.insert(name, object);
    else
        m_instanceObjects.remove(name);
}

QObject* KPluginManager::getPluginInstanceObject(const QString& name) const
{
    return m_instanceObjects.value(name).data();
}

void KPluginManager::clearPluginInstanceObjects()
{
    m_instanceObjects.clear();
}

QString KPluginManager::pluginPath(const QString& name, int flag) const
{
    Q_UNUSED(flag)
    bool overridden = false;
    const QString set = platform::testing::pluginPathOverride(name, &overridden);
    if (overridden)
        return set;
    // A plug-in already in the process is installed where it was loaded from.
    const QString loaded = loadedFolder(qlx::getLibFileName(name));
    return loaded.isEmpty() ? platformLibraryFolder() : loaded;
}
