#include "vmolite/web/ijscore.h"

#include "host/kcoreapplication.h"
#include "host/kjscore.h"
#include "testing/jscoretesting.h"

namespace vmolite {

IJSCore* GetVMOJSCore()
{
    if (!platform::testing::jsCoreAvailable())
        return nullptr;
    if (IJSCore* core = platform::testing::jsCoreOverride())
        return core;
    KCoreApplication* app = KCoreApplication::instance();
    return app ? app->getJsCore() : nullptr;
}

} // namespace vmolite
