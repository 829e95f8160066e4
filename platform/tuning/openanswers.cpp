/*
 * Counts open answers in one atomic; each opening needs exactly one matching end, on any thread.
 */
#include "tuning/openanswers.h"

#include <atomic>

namespace platform {
namespace tuning {

namespace {

std::atomic<int> g_open{0};

} // namespace

void answerOpened()
{
    ++g_open;
}

void answerEnded()
{
    --g_open;
}

int openAnswers()
{
    return g_open.load();
}

} // namespace tuning
} // namespace platform
