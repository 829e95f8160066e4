/*
 * Gives a sub-command the loaded module and runs its start-up on first need: commonHandler goes
 * through handlerGetter, which goes through initModule, so a command may ask for any of them
 * first.
 */
#include "hostcontext.h"

#include "ambrel/ikhandlergetter.h"
#include "host/kcoreapplication.h"
#include "host/kthreadtiming.h"

#include <QFileInfo>

#include <cstdio>

HostContext::HostContext(ModuleBinding& module, QCommandLineParser& parser, QStringList arguments)
    : module(module)
    , parser(parser)
    , arguments(std::move(arguments))
    , m_out(stdout)
    , m_err(stderr)
{}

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
    // Set before the call, so a nested request made while InitModule runs returns at once.
    m_initialised = true;
    module.initModule(QFileInfo(module.fileName()).absolutePath());
    // The host's start-up is over once the module is in.
    if (KCoreApplication* app = KCoreApplication::instance())
        app->getThreadTiming()->finish();
}

Ambrel::IKHandlerGetter* HostContext::handlerGetter()
{
    initModule();
    // A missing export and a null result look the same to the caller.
    return module.createHandlerGetter ? module.createHandlerGetter() : nullptr;
}

Ambrel::IKCommonHander* HostContext::commonHandler()
{
    Ambrel::IKHandlerGetter* getter = handlerGetter();
    Ambrel::IKCommonHander* common = getter ? getter->getCommonHandler() : nullptr;
    if (!common)
        err() << "the module gives no common handler" << Qt::endl;
    return common;
}
