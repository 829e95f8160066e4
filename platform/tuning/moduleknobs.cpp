/*
 * Defines each knob as a function-local static, so it is made, and enrolled for resetAll(), at its
 * first call, whichever thread makes it. A knob not yet asked for needs no reset, as it starts
 * unset. Callers get a reference to the one shared instance.
 */
#include "tuning/moduleknobs.h"

namespace platform {
namespace tuning {

DurationKnob& norvaneRetryDelayMs()
{
    static DurationKnob knob;
    return knob;
}

DurationKnob& prerequestFirstDelayMs()
{
    static DurationKnob knob;
    return knob;
}

DurationKnob& databaseStopWaitMs()
{
    static DurationKnob knob;
    return knob;
}

DurationKnob& databaseBusyRetryMs()
{
    static DurationKnob knob;
    return knob;
}

DurationKnob& loginPrivilegeWaitMs()
{
    static DurationKnob knob;
    return knob;
}

DurationKnob& tipRequestTimeoutMs()
{
    static DurationKnob knob;
    return knob;
}

DurationKnob& userPanelIconTimeoutMs()
{
    static DurationKnob knob;
    return knob;
}

Knob<std::optional<quint32>>& retainShuffleSeed()
{
    static Knob<std::optional<quint32>> knob;
    return knob;
}

Knob<AiUsageCheck>& aiUsageCheck()
{
    static Knob<AiUsageCheck> knob;
    return knob;
}

} // namespace tuning
} // namespace platform
