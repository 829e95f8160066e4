#pragma once

#include "vmolite/widgets/kframewidget.h"

#include "ambrel/norvanestatus.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <memory>

class KLiteBoxShadow;
class KLiteButton;
class KLiteLabel;
class KUserInfoWidget;
class QVBoxLayout;

// The pop-up below the title-bar avatar: the account with its membership, a
// descriptive text with an expiry line and an upgrade button (from the
// panel's channel configuration, or a retry line when that is empty) and the
// user-centre, privilege and logout buttons. Every click is reported.
class KUserInfoPanel : public KFrameWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE KUserInfoPanel(QWidget* parent, QWidget* owner);
    ~KUserInfoPanel() override;

    Q_INVOKABLE void showForFunction(const QString& functionId);
    Q_INVOKABLE virtual void popupAt(const QPoint& point);
    virtual void updateWithConfig(const QVariantMap& config);
    void setAvatarFrameImage(const QImage& image);
    void hideIfCursorOutside();

    KUserInfoWidget* userInfoWidget() const { return infoWidget; }
    const KLiteBoxShadow* boxShadow() const { return shadow.get(); }
    QWidget* ownerWindow() const { return owner; }

Q_SIGNALS:
    // The configuration was asked for (at the start, on a retry, for another account).
    void configurationRequested();
    // A configuration answer (or its absence) was applied.
    void configurationApplied();

public Q_SLOTS:
    virtual void onLogoutClicked();
    void onUserCenterClicked();
    virtual void onVipPrivilegeClicked();
    void onUserIconClicked();
    void onVipIconClicked(const QVariant& value);
    void onUpgradeBtnClicked();
    void onExcetionRetyClicked();
    void onUserLoginStatusChanged();
    void onNorvaneConfigDataArrived(NorVaneStatus status, const QList<QJsonObject>& objects);

protected:
    virtual void drawFrame(QPainter* painter);
    virtual void initLayout();
    virtual QWidget* initInfoWidget(QWidget* parent);
    virtual QWidget* initExtendArea(QWidget* parent);
    virtual QWidget* initExceptionArea(QWidget* parent);
    virtual QWidget* initExtraArea(QWidget* parent);
    virtual void initBottomButtons(QWidget* parent, QVBoxLayout* layout);

    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void requestConfig();
    void hidePanel();
    void adjustPanelSize();
    void reportMenu(const QString& name);

    std::unique_ptr<KLiteBoxShadow> shadow;
    QPointer<QWidget> owner;
    KLiteLabel* extendTextLabel = nullptr;
    KLiteLabel* expireLabel = nullptr;
    KLiteButton* upgradeButton = nullptr;
    KUserInfoWidget* infoWidget = nullptr;
    QPointer<QWidget> extendArea;
    QPointer<QWidget> expireContent;
    QPointer<QWidget> exceptionArea;
    bool needsAdjust = false;
    QString functionId;
    QString signedInUser; // whose configuration is shown
};
