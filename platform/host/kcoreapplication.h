#pragma once

#include <QApplication>

#include <memory>

class KDomainMgr;
class KThreadTiming;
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
    // The start-up thread timing; the host finishes it once it has started.
    KThreadTiming* getThreadTiming();

private:
    class Private;
    std::unique_ptr<Private> d;
};
