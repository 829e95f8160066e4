/*
 * Runs a named function in a second process of the same executable. ChildRole constructors fill a
 * table, runChildRole passes the name in an environment variable, and runRequestedChildRole looks
 * it up there.
 */
#include "support/childrole.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>

#include <cstdio>

namespace testsupport {

namespace {

const char kRoleVariable[] = "AMBREL_TEST_CHILD_ROLE";

// A local static is built on first use, so ChildRole objects at namespace scope in other files can
// register whatever the initialization order.
QHash<QByteArray, ChildRole::Function>& roles()
{
    static QHash<QByteArray, ChildRole::Function> table;
    return table;
}

} // namespace

ChildRole::ChildRole(const char* name, Function run)
{
    roles().insert(QByteArray(name), run);
}

ChildRun runChildRole(const char* name, const QProcessEnvironment& environment, int timeoutMs)
{
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(environment);
    all.insert(QLatin1String(kRoleVariable), QLatin1String(name));
    QProcess child;
    child.setProcessEnvironment(all);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    ChildRun run;
    // On a timeout the child is killed and reaped; finished stays false and exitCode -1.
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        run.output = child.readAll();
        return run;
    }
    run.finished = child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}

bool runRequestedChildRole(int* exitCode)
{
    const QByteArray name = qgetenv(kRoleVariable);
    if (name.isEmpty())
        return false;
    const ChildRole::Function run = roles().value(name);
    // An unknown name still answers true, with code 2, so the caller does not take it for an
    // ordinary test run.
    if (!run) {
        std::fprintf(stderr, "no child role %s in this test binary\n", name.constData());
        *exitCode = 2;
        return true;
    }
    *exitCode = run();
    return true;
}

} // namespace testsupport
