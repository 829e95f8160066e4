#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

namespace platform {
namespace testing {

// Sets a base address of the application's domain manager.
void setDomainUrl(const QString& key, const QString& url);
// Makes KCoreApplication::getDomainMgr answer null.
void setDomainMgrAvailable(bool available);
bool domainMgrAvailable();

// Makes KCoreApplication::getOnlineIconLoader answer null.
void setOnlineIconLoaderAvailable(bool available);
bool onlineIconLoaderAvailable();

// Makes KCoreApplication::getCommandInterface answer null.
void setCommandInterfaceAvailable(bool available);
bool commandInterfaceAvailable();

// One call of KAppCommandInterface::executeCommand.
struct CommandCall
{
    QString funcCode;
    bool ran = false; // false: the host does not know the code
};
// Every call of the process since the last reset, oldest first.
QList<CommandCall> recordedCommands();
void recordCommand(const CommandCall& call);

// Makes KCoreApplication::getAppMgr answer null.
void setAppMgrAvailable(bool available);
bool appMgrAvailable();
// Every KAppMgr::addIconUrl call (key, address), oldest first.
QList<QPair<QString, QString>> recordedIconUrls();
void recordIconUrl(const QString& key, const QString& url);

// What KCoreApplication::mainWindow answers (guarded; null by default).
void setMainWindow(QWidget* window);
QWidget* mainWindow();

} // namespace testing
} // namespace platform
