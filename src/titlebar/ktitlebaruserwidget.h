#pragma once

#include "vmolite/widgets/klitewidget.h"

#include "ambrel/norvanestatus.h"

#include <QJsonObject>
#include <QList>

#include <memory>

class KLiteButton;
class KUserAvatarWidget;
class KUserInfoPanel;

// The user strip of a host window's title bar: an operation widget from the
// panel manager, the round avatar, a badge and an upgrade button drawn from
// the function's channel pictures, and a thin separator. Hovering over the
// avatar opens the user information panel below it. GUI thread only.
class KTitlebarUserWidget : public KLiteWidget
{
    Q_OBJECT

public:
    explicit KTitlebarUserWidget(const QString& functionId, QWidget* parent = nullptr);
    ~KTitlebarUserWidget() override;

    KUserAvatarWidget* avatarWidget() const;
    KLiteButton* badgeButton() const;
    KLiteButton* upgradeButton() const;
    KUserInfoPanel* userPanel() const;
    QWidget* operationWidget() const;
    QString flatValue(const QString& key) const;

public Q_SLOTS:
    void onNorvaneConfigDataArrived(NorVaneStatus status, const QList<QJsonObject>& objects);
    void onIconDownlodFinished(const QString& key, const QString& path);
    void onSkinChanged();
    void onUserAvatarClicked();
    void onUserAvatarHovered();
    void onUserAvatarLeaved();
    void onIconLogoClicked();
    void onUpgradeClicked();
    void onGetOperationWndFinish(QWidget* widget);
    void onLoginStatusChanged();

private:
    void init(const QString& functionId);
    // Takes the operation widget out of the strip: hidden at once, deleted later.
    void dropOperationWidget();

    class Private;
    std::unique_ptr<Private> d;
};
