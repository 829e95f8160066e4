#pragma once

#include <QApplication>

#include <memory>

class KAppCommandInterface;
class KAppMgr;
class QWidget;
class KAppIconLoader;
class KCloudSvrProxy;
class KDomainMgr;
class KThreadTiming;
namespace qlx {
class KAppTranslators;
}
class KJsCore;
class KOperationStrategyProxy;
namespace rimdol {
class KAccountSdkProxy;
}

// The host's application object. The module reaches the host's services
// through it; instance() is null when there is none (or a test says so), and
// each service accessor is null when a test switches that service off.
class KCoreApplication : public QApplication
{
    Q_OBJECT

public:
    KCoreApplication(int& argc, char** argv);
    ~KCoreApplication() override;

    static KCoreApplication* instance();

    rimdol::KAccountSdkProxy* getAccountSDK();
    KDomainMgr* getDomainMgr();
    // The cloud-service proxy; it repeats the account service's login and user notices.
    KCloudSvrProxy* getCloudSvrProxy();
    // The start-up thread timing; the host finishes it once it has started.
    KThreadTiming* getThreadTiming();
    // The application's translation set; null when a test switches it off.
    qlx::KAppTranslators* translator();
    // The embedded browser's JavaScript core, made with the application.
    KJsCore* getJsCore();
    // The host's operation strategy; null when the host has none (or a test says so).
    virtual KOperationStrategyProxy* getOperationStrategyProxy();
    // The loader of online icons by name; null when a test switches it off.
    KAppIconLoader* getOnlineIconLoader();
    // The host's command interface, which runs host functions by function
    // code; null when the host has none (or a test says so).
    virtual KAppCommandInterface* getCommandInterface();

    // The application manager (icons by key); null when a test switches it off.
    KAppMgr* getAppMgr();
    // The host's main window; null until the host names one.
    QWidget* mainWindow() const;
    void setMainWindow(QWidget* window);

Q_SIGNALS:
    // The application's skin changed to `skinName`.
    void notifyAppSkinChange(const QString& skinName);

private:
    class Private;
    std::unique_ptr<Private> d;
};
