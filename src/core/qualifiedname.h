#pragma once

#include "core/ambreltestexport.h"

#include <QByteArray>

namespace ambrel {

// "void ns::KClass::method(int) const" -> "ns::KClass::method": the qualified
// function name that log lines carry, from GCC's __PRETTY_FUNCTION__.
// A lambda gives the name of the function it is written in.
AMBREL_TEST_EXPORT QByteArray qualifiedFunctionName(const char* prettyFunction);

} // namespace ambrel

// The qualified name of the enclosing function, valid for the whole statement.
#define AMBREL_FUNCTION (::ambrel::qualifiedFunctionName(__PRETTY_FUNCTION__).constData())
