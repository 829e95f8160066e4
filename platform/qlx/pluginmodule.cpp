#include "qlx/pluginmodule.h"

#include "testing/platformstate.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

#include <dlfcn.h>

#include <map>

namespace qlx {

namespace {

QString platformLibraryFolder()
{
    // The address of a function defined here makes dladdr name the binary that holds this code,
    // whatever program loaded it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pluginFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QString();
}

struct ModuleTable
{
    // Held through the load as well, and not recursive: code that a library runs while loading
    // must not call loadPluginModule.
    QMutex mutex;
    // QLibrary does not unload on destruction, so plug-ins stay loaded to process end.
    std::map<QString, std::unique_ptr<PluginModule>> modules;
};

ModuleTable& moduleTable()
{
    static ModuleTable table;
    return table;
}

} // namespace

PluginModule::PluginModule(std::unique_ptr<QLibrary> library)
    : m_library(std::move(library))
{}

PluginModule::~PluginModule() = default;

QFunctionPointer PluginModule::resolve(const char* symbol) const
{
    return m_library->resolve(symbol);
}

QString PluginModule::fileName() const
{
    return m_library->fileName();
}

// The first source that applies wins: test setting, environment variable, existing folder beside
// the library, built-in default. It is worked out on each call.
QString pluginFolder()
{
    const QString set = platform::testing::pluginFolder();
    if (!set.isEmpty())
        return set;
    const QString fromEnv = qEnvironmentVariable("AMBREL_PLUGIN_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString beside = platformLibraryFolder() + QStringLiteral("/plugins");
    if (QFileInfo(beside).isDir())
        return beside;
    return QStringLiteral(AMBREL_DEFAULT_PLUGIN_DIR);
}

PluginModule* loadPluginModule(const QString& name, const QString& subFolder)
{
    if (name.isEmpty())
        return nullptr;
    QString folder = pluginFolder();
    if (!subFolder.isEmpty())
        folder = QDir(folder).filePath(subFolder);
    const QString path = QDir(folder).filePath(QStringLiteral("lib%1.so").arg(name));

    ModuleTable& table = moduleTable();
    QMutexLocker lock(&table.mutex);
    const auto known = table.modules.find(path);
    if (known != table.modules.end())
        return known->second.get();
    // A missing file gives null without a log line; only a file that exists but fails to load is
    // logged.
    if (!QFileInfo::exists(path))
        return nullptr;
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        KxLoggerLite::writeMsg(KxLoggerLite::Warning(), L"qlx",
                               QStringLiteral("plug-in %1 does not load: %2")
                                   .arg(path, library->errorString())
                                   .toStdWString()
                                   .c_str());
        return nullptr;
    }
    // The entry is made only after a successful load and is not removed afterwards, so callers may
    // keep the pointer but must not delete it.
    auto& slot = table.modules[path];
    slot = std::make_unique<PluginModule>(std::move(library));
    return slot.get();
}

} // namespace qlx
