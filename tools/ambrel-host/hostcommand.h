#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <functional>

class HostContext;

// One sub-command of the sample host. Commands register themselves from their
// own source file, with the options they add to the one command-line parser.
class HostCommand
{
public:
    using Run = std::function<int(HostContext& context)>;

    HostCommand(const char* name, const char* summary, QList<QCommandLineOption> options, Run run);

    static const QList<const HostCommand*>& all();
    static const HostCommand* find(const QString& name);

    QString name;
    QString summary;
    QList<QCommandLineOption> options;
    Run run;
};
