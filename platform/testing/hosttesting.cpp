#include "testing/hosttesting.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "tuning/knob.h"

#include <QPointer>
#include <QWidget>

namespace platform {
namespace testing {

namespace {

tuning::Knob<bool>& domainMgrControl()
{
    static tuning::Knob<bool> available{true};
    return available;
}

struct ServiceControls
{
    tuning::Knob<bool> iconLoader{true};
    tuning::Knob<bool> commandInterface{true};
    tuning::Knob<QList<CommandCall>> commands;
    tuning::Knob<bool> appMgr{true};
    tuning::Knob<QList<QPair<QString, QString>>> iconUrls;
    tuning::Knob<QPointer<QWidget>> mainWindow;
};

ServiceControls& services()
{
    static ServiceControls values;
    return values;
}

} // namespace

void setDomainUrl(const QString& key, const QString& url)
{
    // The cast gives null both when there is no application and when it is of another type; the
    // address is then dropped silently.
    auto* app = qobject_cast<KCoreApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Tests set addresses even while they have switched the manager off for the module.
    const bool was = domainMgrAvailable();
    // getDomainMgr answers null while the switch is off, so it is turned on just for this lookup
    // and write.
    domainMgrControl().set(true);
    if (KDomainMgr* domains = app->getDomainMgr())
        domains->setDomainUrl(key, url);
    // Runs even when no manager was found, so a switch that was off is off again afterwards in
    // both cases.
    domainMgrControl().set(was);
}

void setDomainMgrAvailable(bool available)
{
    domainMgrControl().set(available);
}

bool domainMgrAvailable()
{
    return domainMgrControl().get();
}

void setOnlineIconLoaderAvailable(bool available)
{
    services().iconLoader.set(available);
}

bool onlineIconLoaderAvailable()
{
    return services().iconLoader.get();
}

void setCommandInterfaceAvailable(bool available)
{
    services().commandInterface.set(available);
}

bool commandInterfaceAvailable()
{
    return services().commandInterface.get();
}

QList<CommandCall> recordedCommands()
{
    return services().commands.get();
}

void recordCommand(const CommandCall& call)
{
    services().commands.update([&](QList<CommandCall>& calls) { calls.append(call); });
}

void setAppMgrAvailable(bool available)
{
    services().appMgr.set(available);
}

bool appMgrAvailable()
{
    return services().appMgr.get();
}

QList<QPair<QString, QString>> recordedIconUrls()
{
    return services().iconUrls.get();
}

void recordIconUrl(const QString& key, const QString& url)
{
    services().iconUrls.update([&](QList<QPair<QString, QString>>& urls) { urls.append({key, url}); });
}

void setMainWindow(QWidget* window)
{
    services().mainWindow.set(QPointer<QWidget>(window));
}

QWidget* mainWindow()
{
    return services().mainWindow.get().data();
}

} // namespace testing
} // namespace platform
