#pragma once

#include "vmolite/logging/qualifiedname.h"

// The qualified name of the enclosing function that the module's log lines carry.
#define AMBREL_FUNCTION VMOLITE_FUNCTION
