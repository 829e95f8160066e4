/*
 * A product folder is searched for through replaceable probes, the logging library in it is
 * loaded, and its exports are kept as function pointers. The first use of instance() does all this
 * once, and the outcome, even a failed one, holds for the rest of the process. Later writes only
 * test the pointers and the level before they forward their arguments. Any failed step leaves the
 * binding unloaded without reporting an error.
 */
#include "core/loglibbinding.h"

#include "win/winmodule.h"
#include "win/winpath.h"
#include "win/winregistry.h"

#include <QStringList>

#include <cstdarg>

namespace {

const char kMarkerFile[] = "vmo.dll";
const char kLibraryFile[] = "vmolog.dll";
const char kInstallKey[] = "Software\\Velmoor\\Orvia\\6.0\\Common";
const char kInstallValue[] = "InstallRoot";
const char kInstallSubFolder[] = "orvia6";
const int kInstallRootBufferBytes = 1024;

QString readInstallRoot()
{
    const QString key = QLatin1String(kInstallKey);
    // The hive is chosen by whether the key exists, not the value. If the current user has the key
    // but "InstallRoot" cannot be read there, the result is empty and the machine's hive is not
    // tried.
    const win::Hive hive =
        win::regKeyExists(win::Hive::CurrentUser, key) ? win::Hive::CurrentUser : win::Hive::LocalMachine;
    QString root;
    if (!win::regQueryString(hive, key, QLatin1String(kInstallValue), kInstallRootBufferBytes, &root))
        return QString();
    return root;
}

// The cast is unchecked: Fn must match the export's real signature and calling convention, or
// calls through the pointer are undefined.
template <typename Fn> Fn resolve(void* module, const char* name)
{
    return reinterpret_cast<Fn>(win::getProcAddress(module, name));
}

} // namespace

LogLibBinding::Probes LogLibBinding::Probes::platform()
{
    Probes probes;
    probes.executablePath = &win::executablePath;
    probes.loadedModulePath = &win::loadedModulePath;
    probes.installRoot = &readInstallRoot;
    probes.fileAttributesReadable = &win::fileAttributesReadable;
    return probes;
}

LogLibBinding& LogLibBinding::instance()
{
    static LogLibBinding binding(findProductFolder(Probes::platform()));
    return binding;
}

QString LogLibBinding::findProductFolder(const Probes& probes)
{
    // An empty folder is refused before the marker file is looked up. The marker only identifies
    // the folder; the logging library itself is tested later, by the constructor.
    const auto qualifies = [&probes](const QString& folder) {
        return !folder.isEmpty() &&
               probes.fileAttributesReadable(win::joinPath(folder, QLatin1String(kMarkerFile)));
    };

    const QString exeFolder = win::parentFolder(probes.executablePath());
    if (qualifies(exeFolder))
        return exeFolder;

    // The order is the priority. If the executable's folder has no marker but those of
    // "tovrel.dll" and "qlx.dll" both do, the "tovrel.dll" folder wins and the install root is
    // never read.
    for (const char* module : {"vmolite.dll", "tovrel.dll", "qlx.dll"}) {
        const QString path = probes.loadedModulePath(QLatin1String(module));
        if (path.isEmpty())
            continue;
        const QString folder = win::parentFolder(path);
        if (qualifies(folder))
            return folder;
    }

    const QString root = probes.installRoot();
    if (!root.isEmpty()) {
        const QString folder = win::joinPath(root, QLatin1String(kInstallSubFolder));
        if (qualifies(folder))
            return folder;
    }
    return QString();
}

LogLibBinding::LogLibBinding(const QString& productFolder)
{
    // Each early return leaves m_module and all function pointers null, which is the state that
    // isLoaded() and write() recognise as unloaded.
    if (productFolder.isEmpty())
        return;
    const QString path = win::joinPath(productFolder, QLatin1String(kLibraryFile));
    if (!win::fileAttributesReadable(path))
        return;
    m_module = win::loadLibrary(path);
    if (!m_module)
        return;
    m_explicitDefineLogName = resolve<ExplicitDefineLogNameFn>(m_module, "explicitDefineLogName");
    m_explicitDefineLogMode = resolve<ExplicitDefineLogModeFn>(m_module, "explicitDefineLogMode");
    m_explicitDefineLogLevel = resolve<ExplicitDefineLogLevelFn>(m_module, "explicitDefineLogLevel");
    m_explicitDefineProductNameForLogPath =
        resolve<ExplicitDefineProductNameForLogPathFn>(m_module, "explicitDefineProductNameForLogPath");
    m_onAboutToQuit = resolve<OnAboutToQuitFn>(m_module, "onAboutToQuit");
    m_getVmoLogSavePath = resolve<GetVmoLogSavePathFn>(m_module, "getVmoLogSavePath");
    m_canWrite = resolve<CanWriteFn>(m_module, "canWrite");
    m_writeMsg = resolve<WriteMsgFn>(m_module, "writeMsg");
    m_writeMsgFmt = resolve<WriteMsgFmtFn>(m_module, "writeMsgFmt");
    m_writeMsgFmtW = resolve<WriteMsgFmtWFn>(m_module, "writeMsgFmtW");
}

// The process-wide binding is a function-local static, so this runs at exit.
LogLibBinding::~LogLibBinding()
{
    win::freeLibrary(m_module);
}

bool LogLibBinding::canWrite(int level) const
{
    // Without the "canWrite" export no level is writable, so write() stays silent even if the
    // formatting export was found.
    return m_canWrite && m_canWrite(level);
}

void LogLibBinding::write(int level, const char* file, int line, const char* function, const wchar_t* tag,
                          const wchar_t* format, ...) const
{
    // The level is tested before the argument list is opened, so a suppressed line costs no
    // formatting, though the caller's arguments have been evaluated already. The library receives
    // a va_list, so the format must match the arguments exactly.
    if (!m_writeMsgFmtW || !canWrite(level))
        return;
    va_list args;
    va_start(args, format);
    m_writeMsgFmtW(level, file, line, function, tag, format, args);
    va_end(args);
}
