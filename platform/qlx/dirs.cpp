/*
 * Resolves the suite's folders and launcher: a test override wins, the home folder then looks at
 * the environment, and a built-in default comes last.
 */
#include "qlx/dirs.h"

#include "testing/platformstate.h"
#include "testing/processtesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace qlx {
namespace dirs {

QString officeHome()
{
    // An override is returned as given; only the environment's text is cleaned.
    const QString overridden = platform::testing::homeFolderOverride();
    if (!overridden.isEmpty())
        return overridden;
    const QString fromEnv = qEnvironmentVariable("AMBREL_HOME");
    if (!fromEnv.isEmpty()) {
        // Every log line and event asks: clean the same text only once.
        thread_local QString lastRaw;
        // One cache per thread needs no lock. A changed variable fails the comparison and is
        // cleaned again: "/data/a/../b/" becomes "/data/b".
        thread_local QString lastClean;
        if (fromEnv != lastRaw) {
            lastClean = QDir::cleanPath(fromEnv);
            lastRaw = fromEnv;
        }
        return lastClean;
    }
    return QDir::homePath() + QStringLiteral("/.ambrel");
}

QString velmoorHome()
{
    return officeHome() + QStringLiteral("/velmoor");
}

QString launchExePath()
{
    const QString overridden = platform::testing::launchExePath();
    if (!overridden.isEmpty())
        return overridden;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ambrel-launcher"));
}

QString compactLaunchExePath()
{
    return launchExePath();
}

} // namespace dirs
} // namespace qlx
