#pragma once

#include "vmolite/web/jscoretypes.h"

#include <string>
#include <vector>

// A page's binding of an extension class: the members that page may call.
struct JsBinding
{
    bool bound = false;
    // Identity of what was bound (the class information or a filtered copy);
    // compared only, never read through.
    const JsClassInfo* source = nullptr;
    std::vector<std::u16string> members;
};
