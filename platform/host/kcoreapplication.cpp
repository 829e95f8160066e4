#include "host/kcoreapplication.h"

#include "testing/platformstore.h"

KCoreApplication::KCoreApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

KCoreApplication::~KCoreApplication() = default;

KCoreApplication* KCoreApplication::instance()
{
    using platform::testing::PlatformStore;
    if (!PlatformStore::instance().value(PlatformStore::ApplicationAvailable, true).toBool())
        return nullptr;
    return qobject_cast<KCoreApplication*>(QCoreApplication::instance());
}
