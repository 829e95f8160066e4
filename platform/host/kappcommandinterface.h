#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The host application's command interface: runs one of the host's own
// functions, named by its function code. Codes can come from remote
// configuration, so only codes the host knows run; every call is logged, and
// an unknown code is refused.
class KAppCommandInterface : public QObject
{
    Q_OBJECT

public:
    explicit KAppCommandInterface(QObject* parent = nullptr);

    // True when `funcCode` is one of the host's functions and ran.
    bool executeCommand(const QString& funcCode);

    // Adds a function to the host (or replaces what a known code does).
    void registerCommand(const QString& funcCode, std::function<void()> run);
    bool isKnown(const QString& funcCode) const;
    QStringList knownCommands() const;

Q_SIGNALS:
    void commandExecuted(const QString& funcCode);

private:
    QHash<QString, std::function<void()>> m_commands;
};
