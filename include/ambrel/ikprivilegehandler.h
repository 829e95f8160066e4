#pragma once

#include <QVariantMap>

namespace Ambrel {

// The host's entry to the synchronous AI-usage check.
// Operations are pure virtual, in a fixed order; there is no virtual destructor:
// the module owns the object.
class IKPrivilegeHandler
{
public:
    // Blocks in a nested event loop until the AI-usage notice answers; true:
    // the host's function may go on. False when the loop ends without an answer.
    virtual bool checkAIPrivilegeForbid(const QVariantMap& params) = 0;

protected:
    ~IKPrivilegeHandler() = default;
};

} // namespace Ambrel
