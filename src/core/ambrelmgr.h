#pragma once

#include "vmolite/logging/probabiltylevel.h"

#include <QByteArray>
#include <QIcon>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <memory>

class KSkin;
class KHandlerGetter;
class KNorvaneConfig;
class KPrivilegeConfigMgr;
class KControllerGetter;
class INetworkManager;
class QWidget;
struct NorVaneRequestInfo;
struct VipModeConfig;
namespace norvaneservice {
class KNorvaneServiceImp;
}

// The module manager: one per process, behind the four exports. It owns the
// module and resource-pack folders, registers the module's resources,
// translation and theme, relays the skin's change signal, holds the older
// operations client and the network manager, and makes the other services
// on first use.
class AmbrelMgr : public QObject
{
    Q_OBJECT

public:
    static AmbrelMgr* instance();

    void init(const QString& path);

    QString modulePath() const;
    QString resPackPath() const;
    KSkin* skin() const;

    KHandlerGetter* handlerGetter();
    KPrivilegeConfigMgr* privilegeConfigMgr();
    norvaneservice::KNorvaneServiceImp* norvaneService();
    KControllerGetter* controllerGetter();

    // Privilege texts, icons and pixmaps and the membership display styles;
    // each resource manager is made on first use.
    QString getText(const QString& id);
    QIcon getIcon(const QString& name, const QObject* widget);
    QPixmap getPixmap(const QString& name);
    // Points into the display-style table; copy it at once.
    VipModeConfig* getVipModeConfig(const QString& mode);
    // type 0: the path of an icon file of the resource pack.
    QString getResourcePath(const QString& name, int type);
    // Tells the task centre that `token` was finished; true once the report
    // is handed to the network manager. The outcome is not read.
    bool reportTaskCenterInfo(const QString& token, const QString& platform, const QByteArray& extraJsonData);

    KNorvaneConfig* norvaneConfig() const;
    // The older client's entry and its show and click reports.
    bool getNorVaneConfigAsync(const NorVaneRequestInfo& request);
    void collectNorvaneShow(const QString& code, const QMap<QString, QString>& params, ProbabiltyLevel level,
                            const QString& altKey);
    void collectNorvaneClicked(const QString& code, const QString& buttonName,
                               const QMap<QString, QString>& params, const QString& altKey);
    // A new title-bar user strip for the host window of `functionId`, without
    // a parent; the caller owns it.
    QWidget* createTitlebarUserWidget(const QString& functionId);
    // Shared with its users; released through the plug-in, never deleted.
    std::shared_ptr<INetworkManager> networkManager() const;

Q_SIGNALS:
    void skinChanged();

private Q_SLOTS:
    void destroy();

private:
    AmbrelMgr();
    ~AmbrelMgr() override;

    KSkin* initSkin();
    void initTranslator();
    void registerResource();
    QString resourceFile() const;
    // `relative` inside the pack folder; empty when there is none.
    QString packFile(const QString& relative) const;

    class Private;
    std::unique_ptr<Private> d;
    QPointer<KNorvaneConfig> m_norvaneConfig; // child; made by the constructor
    QPointer<KHandlerGetter> m_handlerGetter;
    QPointer<KPrivilegeConfigMgr> m_privilegeConfigMgr;
    QPointer<norvaneservice::KNorvaneServiceImp> m_norvaneService;
    QPointer<KControllerGetter> m_controllerGetter;
    std::shared_ptr<INetworkManager> m_networkManager;
};
