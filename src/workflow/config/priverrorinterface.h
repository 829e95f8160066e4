#pragma once

#include <QString>

namespace wf {

// Error record shared by executors and workflow objects.
struct PrivErrorInterface
{
    static constexpr int kUnset = -1000;

    int errorCode = kUnset;
    QString errorMessage;
};

} // namespace wf
