/*
 * Answers module questions through the Linux loader: where the executable and loaded libraries
 * lie, and how to load a library, find a symbol and release it. The two path queries ask the
 * testing overrides first and look at the real process only when none is set.
 */
#include "win/winmodule.h"

#include "testing/wintesting.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>
#include <link.h>

namespace win {

namespace {

bool sameModuleName(const QString& fileName, const QString& moduleName)
{
    if (fileName.compare(moduleName, Qt::CaseInsensitive) == 0)
        return true;
    if (!moduleName.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        return false;
    // Dropping the four characters of ".dll" turns "vmolite.dll" into "vmolite", then compared as
    // "libvmolite.so" with its case kept.
    const QString stem = moduleName.left(moduleName.size() - 4);
    return fileName == QStringLiteral("lib%1.so").arg(stem);
}

QString findLoadedLibrary(const QString& moduleName)
{
    struct Search
    {
        QString moduleName;
        QString found;
    } search{moduleName, QString()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            // The main program is reported with an empty name and is skipped.
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const QString path = QString::fromLocal8Bit(info->dlpi_name);
            if (sameModuleName(QFileInfo(path).fileName(), s->moduleName)) {
                s->found = QFileInfo(path).absoluteFilePath();
                // A nonzero return ends the walk, so the first match wins.
                return 1;
            }
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

QString executablePath()
{
    if (const std::optional<QString> set = platform::testing::executablePathOverride())
        return *set;
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString loadedModulePath(const QString& moduleName)
{
    // A set override is final: a name it lacks gives an empty path, and the loader is not asked.
    if (const std::optional<QHash<QString, QString>> set = platform::testing::loadedModulesOverride())
        return set->value(moduleName.toLower());
    return findLoadedLibrary(moduleName);
}

bool fileAttributesReadable(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

HMODULE loadLibrary(const QString& fullPath)
{
    // RTLD_NOW makes unresolved symbols fail here, as null, instead of at a first call.
    return dlopen(QFile::encodeName(fullPath).constData(), RTLD_NOW | RTLD_LOCAL);
}

QFunctionPointer getProcAddress(HMODULE module, const char* name)
{
    if (!module)
        return nullptr;
    return reinterpret_cast<QFunctionPointer>(dlsym(module, name));
}

void freeLibrary(HMODULE module)
{
    if (module)
        dlclose(module);
}

} // namespace win
