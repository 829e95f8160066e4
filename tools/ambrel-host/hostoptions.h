#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// The sample host's command line, parsed in one place.
struct HostOptions
{
    QString command;       // "init" by default
    QStringList arguments; // what follows the command
    QString modulePath;    // libambrel.so
    QString home;
    QString respack;

    // Parses the application's arguments; on error prints and exits.
    static HostOptions parse(const QCoreApplication& app);
};
