#include "ambrel/ambrelexports.h"

#include "support/ambreltest.h"

#include <dlfcn.h>

using namespace testsupport;

namespace {

class Exports : public AmbrelTest
{
};

// The host finds the four entry points by their plain names.
TEST_F(Exports, FourEntryPointsResolveByName)
{
    void* module = dlopen(AMBREL_TEST_MODULE_PATH, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const char* name : {"InitModule", "createHandlerGetter", "GetAppOperationPanelMgr", "GetExtensionJsApiObj"})
        EXPECT_NE(dlsym(module, name), nullptr) << name;
    dlclose(module);
}

} // namespace
