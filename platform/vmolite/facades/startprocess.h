#pragma once

#include <QString>

namespace vmolite {

// Starts `program` detached with a command-line text of arguments (split on
// blanks, double quotes group); true when it started.
bool startProcess(const QString& program, const QString& argumentText);

} // namespace vmolite
