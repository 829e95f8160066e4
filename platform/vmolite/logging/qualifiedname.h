#pragma once

#include <QByteArray>

namespace vmolite {

// "void ns::KClass::method(int) const" -> "ns::KClass::method": the qualified
// function name that log lines carry, from GCC's __PRETTY_FUNCTION__.
// A lambda gives the name of the function it is written in.
QByteArray qualifiedFunctionName(const char* prettyFunction);

} // namespace vmolite

// The qualified name of the enclosing function, valid for the whole statement.
#define VMOLITE_FUNCTION (::vmolite::qualifiedFunctionName(__PRETTY_FUNCTION__).constData())
