#pragma once

#include <QVariant>
#include <QWidget>

class KLiteLabel;
class KUserAvatarButton;
class QStackedWidget;

// The head of the user information panel: round avatar, nick name and either
// a row of membership icons or a membership text.
class KUserInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KUserInfoWidget(QWidget* parent = nullptr);

    virtual void refreshUserInfo();
    virtual void initLayout();
    virtual void updateIconList(const QVariantMap& config);

    KUserAvatarButton* avatar() const { return avatarButton; }

    // The current account's nick name, shortened past 10 characters.
    static QString nickNameText();

Q_SIGNALS:
    void UserIconClicked();
    void VipLogoClicked(const QVariant& value);

protected:
    virtual QWidget* initNameArea(QWidget* parent);
    virtual QWidget* initSkuArea(QWidget* parent, const QVariantList& icons);

    KLiteLabel* nameLabel = nullptr;
    KUserAvatarButton* avatarButton = nullptr;
    QWidget* skuArea = nullptr;
    KLiteLabel* vipInfoLabel = nullptr;
    QStackedWidget* stack = nullptr;
};
