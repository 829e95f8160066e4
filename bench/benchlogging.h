#pragma once

#include "core/loglibbinding.h"
#include "testing/wintesting.h"

#include <QString>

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

} // namespace bench
