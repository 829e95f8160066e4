#include "qlx/dirs.h"

#include "testing/platformstate.h"

#include <QDir>
#include <QStandardPaths>

namespace qlx {
namespace dirs {

QString officeHome()
{
    const QString overridden = platform::testing::homeFolderOverride();
    if (!overridden.isEmpty())
        return overridden;
    const QString fromEnv = qEnvironmentVariable("AMBREL_HOME");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    return QDir::homePath() + QStringLiteral("/.ambrel");
}

} // namespace dirs
} // namespace qlx
