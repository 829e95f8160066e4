#include "qlx/dirs.h"

#include "testing/platformstate.h"
#include "testing/platformstore.h"

#include <QCoreApplication>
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

QString velmoorHome()
{
    return officeHome() + QStringLiteral("/velmoor");
}

QString launchExePath()
{
    using platform::testing::PlatformStore;
    const QString overridden = PlatformStore::instance().value(PlatformStore::LaunchExePath).toString();
    if (!overridden.isEmpty())
        return overridden;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ambrel-launcher"));
}

} // namespace dirs
} // namespace qlx
