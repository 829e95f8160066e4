/*
 * Holds the switches that shape the strategy's behaviour and the list of calls it received, all in
 * knobs of one static made on first use. Each access locks one knob, so a reader of two switches
 * may see one already changed and the other not yet.
 */
#include "testing/strategytesting.h"

#include "tuning/knob.h"

#include <optional>

namespace platform {
namespace testing {

namespace {

struct StrategyControls
{
    tuning::Knob<bool> available{true};
    tuning::Knob<bool> accepts{true};
    // Optional, so that an answer of 0 stays distinct from no answer.
    tuning::Knob<std::optional<int>> answer;
    tuning::Knob<QList<StrategyCall>> calls;
};

StrategyControls& controls()
{
    static StrategyControls values;
    return values;
}

} // namespace

void setOperationStrategyAvailable(bool available)
{
    controls().available.set(available);
}

bool operationStrategyAvailable()
{
    return controls().available.get();
}

void setOperationStrategyAccepts(bool accepts)
{
    controls().accepts.set(accepts);
}

bool operationStrategyAccepts()
{
    return controls().accepts.get();
}

void setOperationStrategyAnswer(int result)
{
    controls().answer.set(result);
}

void clearOperationStrategyAnswer()
{
    controls().answer.reset();
}

bool operationStrategyAnswers(int* result)
{
    // One copy serves both the check and the write, so a change on another thread cannot fall
    // between them. Without an answer *result keeps its old value; a null result only asks whether
    // one is set.
    const std::optional<int> answer = controls().answer.get();
    if (answer && result)
        *result = *answer;
    return answer.has_value();
}

QList<StrategyCall> operationStrategyCalls()
{
    return controls().calls.get();
}

void recordOperationStrategyCall(const StrategyCall& call)
{
    controls().calls.update([&call](QList<StrategyCall>& calls) { calls.append(call); });
}

void resetOperationStrategy()
{
    controls().available.reset();
    controls().accepts.reset();
    controls().answer.reset();
    controls().calls.reset();
}

} // namespace testing
} // namespace platform
