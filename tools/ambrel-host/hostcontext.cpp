#include "hostcontext.h"

#include <QFileInfo>

#include <cstdio>

HostContext::HostContext(ModuleBinding& module, QCommandLineParser& parser, QStringList arguments)
    : module(module)
    , parser(parser)
    , arguments(std::move(arguments))
    , m_out(stdout)
    , m_err(stderr)
{
}

QTextStream& HostContext::out()
{
    return m_out;
}

QTextStream& HostContext::err()
{
    return m_err;
}

void HostContext::initModule()
{
    if (m_initialised)
        return;
    m_initialised = true;
    module.initModule(QFileInfo(module.fileName()).absolutePath());
}
