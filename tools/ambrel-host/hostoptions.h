#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class QCoreApplication;

// The sample host's command line, parsed in one place: the global options
// here and every registered command's own options.
class HostOptions
{
public:
    // Parses the application's arguments; on error prints and exits.
    void parse(const QCoreApplication& app);

    QCommandLineParser parser;
    QString command;       // "init" by default
    QStringList arguments; // what follows the command
    QString modulePath;    // libambrel.so
    QString home;
    QString respack;
};
