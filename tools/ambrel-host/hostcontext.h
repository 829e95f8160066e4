#pragma once

#include "modulebinding.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

namespace Ambrel {
class IKHandlerGetter;
class IKCommonHander;
} // namespace Ambrel

// What a sub-command works with: the loaded module, the parsed command line
// and the output streams.
class HostContext
{
public:
    HostContext(ModuleBinding& module, QCommandLineParser& parser, QStringList arguments);

    ModuleBinding& module;
    QCommandLineParser& parser;
    QStringList arguments; // positional arguments after the command name

    QTextStream& out();
    QTextStream& err();

    // Calls InitModule with the module's folder, once.
    void initModule();
    // After initModule: the module's handler getter, or null when it gives none.
    Ambrel::IKHandlerGetter* handlerGetter();
    // After initModule: the common handler; null, with a message, when the module gives none.
    Ambrel::IKCommonHander* commonHandler();

private:
    QTextStream m_out;
    QTextStream m_err;
    bool m_initialised = false;
};
