/*
 * Stores at most one scripted login for the process; an empty optional means that none is set,
 * which is how it starts.
 */
#include "testing/loginwindowtesting.h"

#include "testing/testvalue.h"

namespace platform {
namespace testing {

namespace {

TestValue<std::optional<LoginWindowPlay>>& play()
{
    static TestValue<std::optional<LoginWindowPlay>> value;
    return value;
}

} // namespace

void setLoginWindowPlay(const LoginWindowPlay& value)
{
    play().set(value);
}

std::optional<LoginWindowPlay> loginWindowPlay()
{
    return play().get();
}

void resetLoginWindow()
{
    play().reset();
}

} // namespace testing
} // namespace platform
