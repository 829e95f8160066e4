// Test main: a headless KCoreApplication, a process-wide temporary home folder,
// and the logger's capture turned on; in a second process started by a test, that test's child role.

#include "support/childrole.h"

#include "host/kcoreapplication.h"
#include "testing/logcapturestore.h"

#include <gmock/gmock.h>

#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir processHome;
    qputenv("AMBREL_HOME", QFile::encodeName(processHome.path()));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(processHome.path()));

    platform::testing::LogCaptureStore::instance().setEnabled(true);

    ::testing::InitGoogleMock(&argc, argv);
    KCoreApplication app(argc, argv);
    int childExitCode = 0;
    if (testsupport::runRequestedChildRole(&childExitCode))
        return childExitCode;
    return RUN_ALL_TESTS();
}
