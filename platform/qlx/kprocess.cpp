/*
 * Starts detached programs and checks web addresses before they are opened outside. A start is
 * recorded for tests, then checked, then handed to QProcess.
 */
#include "qlx/kprocess.h"

#include "qlx/dirs.h"
#include "testing/processtesting.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

namespace qlx {
namespace brevo {

bool KProcess::StartDetach(const QString& program, const QStringList& arguments,
                           const QString& workingDirectory, qint64* pid)
{
    // Recorded before the checks, so tests also see starts that are refused.
    platform::testing::recordProcessStart({program, arguments, workingDirectory});
    if (pid)
        *pid = 0;
    if (!platform::testing::processStartEnabled())
        return false;
    // This looks at the given path itself; a bare name is not searched for in PATH.
    if (!QFileInfo(program).isExecutable())
        return false;

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Passes on the resolved home, so the child uses the same folder even when it came from an
    // override or the default.
    environment.insert(QStringLiteral("AMBREL_HOME"), qlx::dirs::officeHome());
    process.setProcessEnvironment(environment);
    // With null devices the child does not hold the caller's terminal or pipes open.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached(pid);
}

bool KProcess::checkUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // The host test refuses forms such as a file address with only a path.
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace brevo
} // namespace qlx
