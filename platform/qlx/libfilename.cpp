/*
 * Puts the name between "lib" and ".so" without checking it.
 */
#include "qlx/libfilename.h"

namespace qlx {

QString getLibFileName(const QString& name)
{
    return QStringLiteral("lib%1.so").arg(name);
}

} // namespace qlx
