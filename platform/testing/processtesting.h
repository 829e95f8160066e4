#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
namespace testing {

// One call of qlx::brevo::KProcess::StartDetach.
struct ProcessStart
{
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// Every StartDetach call of the process, oldest first (recorded whether the
// program started or not).
QList<ProcessStart> recordedProcessStarts();
void clearRecordedProcessStarts();
void recordProcessStart(const ProcessStart& start);

// Whether StartDetach really starts programs; true by default.
void setProcessStartEnabled(bool enabled);
bool processStartEnabled();

// What qlx::dirs::launchExePath answers; empty: the launcher beside the application.
void setLaunchExePath(const QString& path);
QString launchExePath();

} // namespace testing
} // namespace platform
