/*
 * Keeps one process-wide list of sub-commands that fills itself: constructing a HostCommand
 * appends its address, and lookups walk the list in that order, so the first of two equal names
 * wins.
 */
#include "hostcommand.h"

namespace {

QList<const HostCommand*>& registry()
{
    // Created on first use, so commands in other source files can register whatever order their
    // static objects are initialized in.
    static QList<const HostCommand*> commands;
    return commands;
}

} // namespace

HostCommand::HostCommand(const char* name, const char* summary, QList<QCommandLineOption> options, Run run)
    : name(QString::fromLatin1(name))
    , summary(QString::fromLatin1(summary))
    , options(std::move(options))
    , run(std::move(run))
{
    registry().append(this);
}

const QList<const HostCommand*>& HostCommand::all()
{
    return registry();
}

const HostCommand* HostCommand::find(const QString& name)
{
    for (const HostCommand* command : registry()) {
        if (command->name == name)
            return command;
    }
    return nullptr;
}
