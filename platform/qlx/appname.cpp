/*
 * Returns Qt's application name, read afresh on each call.
 */
#include "qlx/appname.h"

#include <QCoreApplication>

namespace qlx {

QString appName()
{
    return QCoreApplication::applicationName();
}

} // namespace qlx
