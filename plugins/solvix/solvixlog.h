#pragma once

#include <QString>

// Log lines of the network plug-in, "[function] message", with the tag "solvix".
class SolvixLog
{
public:
    static void info(const char* function, const QString& message);
    static void warning(const char* function, const QString& message);
};
