/*
 * Stores a process-wide pointer to a replacement service, null at first. Only the pointer is kept,
 * so whoever sets it must keep the object alive until it is replaced or reset.
 */
#include "testing/facadetesting.h"

#include "testing/testvalue.h"

namespace platform {
namespace testing {

namespace {

struct FacadeControls
{
    TestValue<IKNorvaneService*> service{nullptr};
};

FacadeControls& controls()
{
    static FacadeControls values;
    return values;
}

} // namespace

void setNorvaneServiceOverride(IKNorvaneService* service)
{
    controls().service.set(service);
}

IKNorvaneService* norvaneServiceOverride()
{
    return controls().service.get();
}

void resetFacadeControls()
{
    controls().service.reset();
}

} // namespace testing
} // namespace platform
