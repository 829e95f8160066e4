#include "hostcontext.h"

#include "ambrel/ikhandlergetter.h"
#include "ambrel/iknorvanehandler.h"
#include "ambrel/iknorvaneservice.h"
#include "host/kcoreapplication.h"
#include "host/kpluginmanager.h"
#include "host/kthreadtiming.h"
#include "rimdol/kaccountsdkproxy.h"

#include <QFileInfo>

#include <cstdio>

namespace {

const char kModuleName[] = "ambrel";

} // namespace

HostContext::HostContext(ModuleBinding& module, const QCommandLineParser& parser, QStringList arguments)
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

int HostContext::refuse(const QString& message)
{
    m_err << message << Qt::endl;
    return 2;
}

void HostContext::initModule()
{
    if (m_initialised)
        return;
    m_initialised = true;
    const QString folder = QFileInfo(module.fileName()).absolutePath();
    // The module's panels reach their own library and handler through the host's plug-in manager.
    if (KPluginManager* plugins = KPluginManager::getInstance())
        plugins->registerPlugin(QLatin1String(kModuleName), folder);
    module.initModule(folder);
    // The host's start-up is over once the module is in.
    if (KCoreApplication* app = KCoreApplication::instance())
        app->getThreadTiming()->finish();
}

rimdol::KAccountSdkProxy* HostContext::accountService()
{
    KCoreApplication* app = KCoreApplication::instance();
    rimdol::KAccountSdkProxy* account = app ? app->getAccountSDK() : nullptr;
    if (!account)
        m_err << "the host has no account service" << Qt::endl;
    return account;
}

Ambrel::IKHandlerGetter* HostContext::handlerGetter()
{
    initModule();
    // A missing export and a null result look the same to the caller.
    return module.createHandlerGetter ? module.createHandlerGetter() : nullptr;
}

template <typename Handler> Handler* HostContext::given(Handler* handler, const char* name)
{
    if (!handler)
        m_err << "the module gives no " << name << Qt::endl;
    return handler;
}

Ambrel::IKCommonHander* HostContext::commonHandler()
{
    Ambrel::IKHandlerGetter* getter = handlerGetter();
    return given(getter ? getter->getCommonHandler() : nullptr, "common handler");
}

Ambrel::IKNorvaneHandler* HostContext::norvaneHandler()
{
    Ambrel::IKHandlerGetter* getter = handlerGetter();
    return given(getter ? getter->getNorvaneHandler() : nullptr, "Norvane handler");
}

IKNorvaneService* HostContext::norvaneService()
{
    Ambrel::IKNorvaneHandler* handler = norvaneHandler();
    return handler ? given(handler->GetNorvaneService(), "Norvane service") : nullptr;
}

Ambrel::IKPrivilegeHandler* HostContext::privilegeHandler()
{
    Ambrel::IKHandlerGetter* getter = handlerGetter();
    return given(getter ? getter->getPrivilegeHandler() : nullptr, "privilege handler");
}

Ambrel::IKPromotionHandler* HostContext::promotionHandler()
{
    Ambrel::IKHandlerGetter* getter = handlerGetter();
    return given(getter ? getter->getPromotionHandler() : nullptr, "promotion handler");
}
