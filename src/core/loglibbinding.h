#pragma once

#include "vmolog/vmologapi.h"

#include <QString>

#include <functional>

// The binding to the suite's run-time logging library "vmolog", which the
// newer operations service writes its printf-style lines through. It is found
// in the product folder and loaded once per process; without it every write is
// a no-op.
class LogLibBinding
{
public:
    // Where the product folder search looks; the defaults ask the platform.
    struct Probes
    {
        std::function<QString()> executablePath;
        std::function<QString(const QString& moduleName)> loadedModulePath;
        // Reads "InstallRoot" from the current user's hive, else the machine's.
        std::function<QString()> installRoot;
        std::function<bool(const QString& path)> fileAttributesReadable;

        static Probes platform();
    };

    static LogLibBinding& instance();

    // The first folder holding "vmo.dll": the executable's, then the folders of
    // the already-loaded "vmolite.dll", "tovrel.dll" and "qlx.dll", then the
    // install root + "\orvia6". Empty when none qualifies.
    static QString findProductFolder(const Probes& probes);

    // A binding loaded from `productFolder` (empty: nothing is loaded).
    explicit LogLibBinding(const QString& productFolder);
    ~LogLibBinding();

    LogLibBinding(const LogLibBinding&) = delete;
    LogLibBinding& operator=(const LogLibBinding&) = delete;

    bool isLoaded() const { return m_module != nullptr; }
    bool canWrite(int level) const;
    void write(int level, const char* file, int line, const char* function, const wchar_t* tag,
               const wchar_t* format, ...) const;

private:
    void* m_module = nullptr;
    ExplicitDefineLogNameFn m_explicitDefineLogName = nullptr;
    ExplicitDefineLogModeFn m_explicitDefineLogMode = nullptr;
    ExplicitDefineLogLevelFn m_explicitDefineLogLevel = nullptr;
    ExplicitDefineProductNameForLogPathFn m_explicitDefineProductNameForLogPath = nullptr;
    OnAboutToQuitFn m_onAboutToQuit = nullptr;
    GetVmoLogSavePathFn m_getVmoLogSavePath = nullptr;
    CanWriteFn m_canWrite = nullptr;
    WriteMsgFn m_writeMsg = nullptr;
    WriteMsgFmtFn m_writeMsgFmt = nullptr;
    WriteMsgFmtWFn m_writeMsgFmtW = nullptr;
};

// Printf-style lines of the newer operations service: empty file, line 0, the
// qualified function name and the module tag.
#define NORVANE_LOG_INFO(format, ...)                                                                        \
    LogLibBinding::instance().write(3, "", 0, AMBREL_FUNCTION, L"ambrel", format, ##__VA_ARGS__)
#define NORVANE_LOG_ERROR(format, ...)                                                                       \
    LogLibBinding::instance().write(1, "", 0, AMBREL_FUNCTION, L"ambrel", format, ##__VA_ARGS__)
#define NORVANE_LOG_WARNING(format, ...)                                                                     \
    LogLibBinding::instance().write(2, "", 0, AMBREL_FUNCTION, L"ambrel", format, ##__VA_ARGS__)
