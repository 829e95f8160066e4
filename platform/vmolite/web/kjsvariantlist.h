#pragma once

#include "vmolite/web/kjsvariant.h"

#include <vector>

// The growable argument list handed to the core (event dispatch, function calls).
using KJSVariantList = std::vector<KJSVariant>;
