#include "testing/plugintesting.h"

#include "host/kpluginmanager.h"
#include "testing/platformstore.h"

#include <QHash>
#include <QMutex>

namespace platform {
namespace testing {

namespace {

struct PathTable
{
    QMutex mutex;
    QHash<QString, QString> paths;
};

PathTable& pathTable()
{
    static PathTable table;
    return table;
}

} // namespace

void setPluginManagerAvailable(bool available)
{
    PlatformStore::instance().set(PlatformStore::PluginManagerAvailable, available);
}

void setPluginPath(const QString& name, const QString& folder)
{
    QMutexLocker lock(&pathTable().mutex);
    pathTable().paths.insert(name, folder);
}

QString pluginPathOverride(const QString& name, bool* overridden)
{
    QMutexLocker lock(&pathTable().mutex);
    const auto found = pathTable().paths.constFind(name);
    *overridden = found != pathTable().paths.constEnd();
    return *overridden ? *found : QString();
}

void setTranslatorsAvailable(bool available)
{
    PlatformStore::instance().set(PlatformStore::TranslatorsAvailable, available);
}

void setSkinIconRegistryAvailable(bool available)
{
    PlatformStore::instance().set(PlatformStore::SkinIconRegistryAvailable, available);
}

void resetPluginControls()
{
    PlatformStore::instance().reset(PlatformStore::PluginManagerAvailable);
    PlatformStore::instance().reset(PlatformStore::TranslatorsAvailable);
    PlatformStore::instance().reset(PlatformStore::SkinIconRegistryAvailable);
    {
        QMutexLocker lock(&pathTable().mutex);
        pathTable().paths.clear();
    }
    if (KPluginManager* manager = KPluginManager::getInstance()) {
        for (const QString& name : manager->pluginNames())
            manager->unregisterPlugin(name);
    }
}

} // namespace testing
} // namespace platform
