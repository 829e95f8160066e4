/*
 * Stores the request timeout and the body limit in two independent knobs of one static. Both start
 * at 0, which means not overridden, and return to it through tuning::resetAll(), where each knob
 * enrols itself.
 */
#include "testing/solvixtesting.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

struct NetworkControls
{
    tuning::Knob<int> defaultTimeoutMs{0};
    tuning::Knob<qint64> bodyLimit{0};
};

NetworkControls& controls()
{
    static NetworkControls values;
    return values;
}

} // namespace

void setNetworkDefaultTimeout(int ms)
{
    controls().defaultTimeoutMs.set(ms);
}

int networkDefaultTimeout()
{
    return controls().defaultTimeoutMs.get();
}

void setNetworkBodyLimit(qint64 bytes)
{
    controls().bodyLimit.set(bytes);
}

qint64 networkBodyLimit()
{
    return controls().bodyLimit.get();
}

} // namespace testing
} // namespace platform
