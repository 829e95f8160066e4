#pragma once

#include "core/loglibbinding.h"
#include "host/kcoreapplication.h"
#include "testing/wintesting.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

// Finds the run-time logging library as the sample host does, beside its
// executable. False, with a line saying so, when it is not there: figures
// measured without it would leave out what the product writes.
inline bool loadLoggingAsTheHost()
{
    platform::testing::setExecutablePath(QStringLiteral(AMBREL_BENCH_BIN_DIR "/ambrel-host"));
    if (LogLibBinding::instance().isLoaded())
        return true;
    std::printf("the logging library was not found beside %s: no figure is measured\n",
                AMBREL_BENCH_BIN_DIR "/ambrel-host");
    return false;
}

// A benchmark program's process as the host runs it: headless unless told
// otherwise, on a home folder of its own, with the host's application object.
class HostProcess
{
public:
    HostProcess(int& argc, char** argv)
        : m_prepared(prepare(m_home))
        , m_app(argc, argv)
    {}

    // The logging library loaded as the host loads it (see loadLoggingAsTheHost).
    bool loggingLoaded() const { return m_prepared && loadLoggingAsTheHost(); }

private:
    static bool prepare(const QTemporaryDir& home)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("AMBREL_HOME", QFile::encodeName(home.path()));
        return home.isValid();
    }

    QTemporaryDir m_home;
    bool m_prepared;
    KCoreApplication m_app;
};

} // namespace bench
