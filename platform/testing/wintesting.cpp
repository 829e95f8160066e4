/*
 * Holds overrides for the executable path and the loaded-module table, and passes registry writes
 * straight on to the win layer. The overrides are optionals: unset means the real answer applies,
 * while an empty path or table is still an override.
 */
#include "testing/wintesting.h"

#include "tuning/knob.h"
#include "win/winregistry.h"

namespace platform {
namespace testing {

namespace {

struct WinControls
{
    tuning::Knob<std::optional<QString>> executablePath;
    tuning::Knob<std::optional<QHash<QString, QString>>> loadedModules;
};

WinControls& controls()
{
    static WinControls values;
    return values;
}

} // namespace

void setExecutablePath(const QString& path)
{
    controls().executablePath.set(path);
}

std::optional<QString> executablePathOverride()
{
    return controls().executablePath.get();
}

void setLoadedModules(const QHash<QString, QString>& moduleToPath)
{
    // Keys are lowered so that lookups need not care about case. Names differing only in case,
    // such as A.dll and a.dll, collapse into one entry, and which path survives depends on the
    // hash order.
    QHash<QString, QString> paths;
    for (auto it = moduleToPath.begin(); it != moduleToPath.end(); ++it)
        paths.insert(it.key().toLower(), it.value());
    controls().loadedModules.set(paths);
}

void resetLoadedModules()
{
    controls().loadedModules.reset();
}

std::optional<QHash<QString, QString>> loadedModulesOverride()
{
    return controls().loadedModules.get();
}

void setRegistryString(const QString& hive, const QString& key, const QString& valueName,
                       const QString& value)
{
    win::regSetString(win::hiveFromName(hive), key, valueName, value);
}

} // namespace testing
} // namespace platform
