#include "testing/loginwindowtesting.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

tuning::Knob<std::optional<LoginWindowPlay>>& play()
{
    static tuning::Knob<std::optional<LoginWindowPlay>> value;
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

} // namespace testing
} // namespace platform
