#include "oppanel/loadappoperationpanelmgr.h"

#include "ambrel/ambrelexports.h"
#include "core/logline.h"

#include "host/kplugin.h"
#include "host/kpluginmanager.h"
#include "qlx/libfilename.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace oppanel {

namespace {

const char kModuleName[] = "ambrel";
const char kPanelMgrExport[] = "GetAppOperationPanelMgr";
constexpr int kLoadMode = 1;
constexpr int kLoadFlags = 0;
constexpr int kPluginPathFlag = 1;

// The library inside `folder`; empty unless the folder is absolute, so a bare
// name never goes through the system's library search (a file of that name
// in the working folder would be loaded).
QString libraryIn(const QString& folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    return QDir(folder).filePath(qlx::getLibFileName(QLatin1String(kModuleName)));
}

} // namespace

IAppOperationPanelMgr* loadAppOperationPanelMgr()
{
    KPluginManager* plugins = KPluginManager::getInstance();
    if (!plugins)
        return nullptr;

    QString folder;
    if (KPlugin* plugin = plugins->getPlugin(QLatin1String(kModuleName))) {
        if (plugin->load(kLoadMode, kLoadFlags) == KPlugin::Loaded)
            folder = plugin->localPath();
    }
    QString path = libraryIn(folder);
    if (path.isEmpty() || !QFileInfo::exists(path))
        path = libraryIn(plugins->pluginPath(QLatin1String(kModuleName), kPluginPathFlag));
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        AMBREL_LOG(Warning, "module library not found.").addPair("path", path);
        return nullptr;
    }

    QLibrary library(path); // never unloaded
    auto get = reinterpret_cast<GetAppOperationPanelMgrFn>(library.resolve(kPanelMgrExport));
    if (!get) {
        AMBREL_LOG(Warning, "module library has no panel manager.")
            .addPair("path", path)
            .addPair("error", library.errorString());
        return nullptr;
    }
    return get();
}

} // namespace oppanel
