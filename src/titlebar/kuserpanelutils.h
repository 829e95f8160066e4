#pragma once

#include "rimdol/userinfo.h"

#include <QMap>
#include <QString>

class QObject;

struct KOperationJumpAction;

// Stateless services of the title-bar user area and of the operation widgets
// that run click actions: function-id tables, the picture cache and its
// downloads, the current account, URL opening and reports. GUI thread.
namespace KUserPanelUtils {

// Opens action.url in the suite's page browser through the launcher. Only a
// web address the suite's URL check accepts is opened; an empty or refused one
// opens nothing (a refusal is logged).
void openInPageBrowser(const KOperationJumpAction& action);

// Hands action.funcCode to the host's command interface, which runs only the
// functions the host knows. Nothing happens without an application, a command
// interface or a code; no result comes back.
void executeFuncCode(const KOperationJumpAction& action);

// Tables by host function id ("splitcolumns" is the only known one, compared
// exactly). An unknown id logs a warning and gives the default value.
QString getCsourceSuffix(const QString& functionId);
QString getFrameCsource(const QString& functionId);
QString getPanelCsource(const QString& functionId);
QString getPanelNorvaneCode(const QString& functionId);
QString getNorvaneCode(const QString& functionId);
QString getComponent(const QString& functionId);
QString getPlatform();

// Full path of the cached picture of `url` under the configuration home
// ("configs/norvane"; the folders are made). The name is a hash of the URL
// and a known picture suffix, so no URL text reaches the file system.
QString iconCachePath(const QString& url);

// Makes sure the picture of `url` is at `path`, then invokes `slotName` of
// `receiver` (queued, arguments key and path) on a later turn. A file already
// there is reported without network access. A failed download is reported too,
// with no file at the path; an empty answer body is not reported. Nothing is
// invoked once the receiver is gone. Only http and https are fetched.
void downloadIcon(const QString& key, const QString& url, const QString& path, QObject* receiver,
                  const QString& slotName);

// The current account's record; empty without account service or account.
rimdol::UserInfo userInfo();
bool isLogined();

// Opens a web address with the desktop's handler once the suite's URL check
// accepts it; a refused one is logged and not opened.
void openUrl(const QString& url);
void openUserCenter();

void reportEvent(const QString& event, const QMap<QString, QString>& params);
void reportClick(const QString& code, const QString& button, const QMap<QString, QString>& params);
void reportShow(const QString& code, const QMap<QString, QString>& params);

} // namespace KUserPanelUtils
