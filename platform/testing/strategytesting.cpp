/*
 * Keeps the strategy's settings and its call log in one state under one mutex. The reset holds
 * that mutex throughout, so other threads see either the old state or the defaults, not a mix.
 */
#include "testing/strategytesting.h"

#include <QMutex>

namespace platform {
namespace testing {

namespace {

struct StrategyState
{
    // Not recursive: code that holds it must not call another function here that locks it, or it
    // deadlocks.
    QMutex mutex;
    bool available = true;
    bool accepts = true;
    bool answers = false;
    int answer = 0;
    QList<StrategyCall> calls;
};

StrategyState& state()
{
    static StrategyState instance;
    return instance;
}

} // namespace

void setOperationStrategyAvailable(bool available)
{
    QMutexLocker lock(&state().mutex);
    state().available = available;
}

bool operationStrategyAvailable()
{
    QMutexLocker lock(&state().mutex);
    return state().available;
}

void setOperationStrategyAccepts(bool accepts)
{
    QMutexLocker lock(&state().mutex);
    state().accepts = accepts;
}

bool operationStrategyAccepts()
{
    QMutexLocker lock(&state().mutex);
    return state().accepts;
}

void setOperationStrategyAnswer(int result)
{
    QMutexLocker lock(&state().mutex);
    state().answers = true;
    state().answer = result;
}

void clearOperationStrategyAnswer()
{
    QMutexLocker lock(&state().mutex);
    // The old number stays in `answer` but is not handed out while `answers` is false.
    state().answers = false;
}

// `result` may be null when only the yes or no matters, and is left untouched when no answer is
// set. After setOperationStrategyAnswer(0) this returns true and writes 0, which is why the flag
// is kept apart from the number.
bool operationStrategyAnswers(int* result)
{
    QMutexLocker lock(&state().mutex);
    if (state().answers && result)
        *result = state().answer;
    return state().answers;
}

QList<StrategyCall> operationStrategyCalls()
{
    QMutexLocker lock(&state().mutex);
    return state().calls;
}

void recordOperationStrategyCall(const StrategyCall& call)
{
    QMutexLocker lock(&state().mutex);
    state().calls.append(call);
}

void resetOperationStrategy()
{
    QMutexLocker lock(&state().mutex);
    state().available = true;
    state().accepts = true;
    state().answers = false;
    state().answer = 0;
    state().calls.clear();
}

} // namespace testing
} // namespace platform
