#include "testing/facadetesting.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

struct FacadeControls
{
    tuning::Knob<IKNorvaneService*> service{nullptr};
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

} // namespace testing
} // namespace platform
