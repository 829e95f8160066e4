#pragma once

#include "vmolite/kjsvariant.h"

#include <vector>

// The growable argument list handed to the core (event dispatch, function calls).
using KJSVariantList = std::vector<KJSVariant>;
