#include "titlebar/kuserinfowidget.h"

#include "titlebar/kuseravatarbutton.h"
#include "titlebar/kuserpanelutils.h"

#include "core/ambrelmgr.h"

#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitelabel.h"
#include "vmolite/widgets/klitestyle.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVector>

namespace {

const char kSpyName[] = "qtspyName";
const char kNorvaneProperty[] = "norvane";
// Head and tail together must stay within the limit, so that the two pieces of a shortened name
// never overlap.
constexpr int kNickLimit = 10;
constexpr int kNickHead = 6;
constexpr int kNickTail = 2;

// Remote text shown as written, never as markup.
QString plainToolTip(const QString& text)
{
    // Tool tips detect markup by themselves, so text that looks like it is escaped. The qt wrapper
    // makes the tool tip decode the escapes again; other text passes unchanged.
    return Qt::mightBeRichText(text) ? QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>")
                                     : text;
}

// A one-line label is at least 16 high and as high as its font's line.
int lineHeight(const QWidget* label)
{
    return qMax(static_cast<int>(KLiteStyle::dpiScaled(16)), label->fontMetrics().height());
}

} // namespace

KUserInfoWidget::KUserInfoWidget(QWidget* parent)
    : QWidget(parent)
{}

QString KUserInfoWidget::nickNameText()
{
    const QString nick = KUserPanelUtils::userInfo().nickName;
    // Counted in characters, so a cut never splits a surrogate pair.
    const QVector<uint> chars = nick.toUcs4();
    // Ten characters stay whole; the twelve of "abcdefghijkl" become "abcdef...kl".
    if (chars.size() <= kNickLimit)
        return nick;
    return QString::fromUcs4(chars.constData(), kNickHead) + QStringLiteral("...") +
           QString::fromUcs4(chars.constData() + chars.size() - kNickTail, kNickTail);
}

// Can be called before initLayout(), when it does nothing. The membership line is left alone, as
// it depends on the configuration.
void KUserInfoWidget::refreshUserInfo()
{
    if (avatarButton)
        avatarButton->setIcon(KDrawHelper::loadFullPathIcon(KUserPanelUtils::userInfo().avatarFile));
    if (nameLabel)
        nameLabel->setText(nickNameText());
}

void KUserInfoWidget::initLayout()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(KLiteStyle::dpiScaledMargins(18, 0, 0, 0));
    layout->setSpacing(KLiteStyle::dpiScaled(8));
    avatarButton = new KUserAvatarButton(this);
    avatarButton->setProperty(kSpyName, QStringLiteral("KUserInfoWidget_userAvatar"));
    avatarButton->setCursor(Qt::PointingHandCursor);
    avatarButton->setText(QString());
    avatarButton->setContentsMargins(KLiteStyle::dpiScaledMargins(0, 4, 0, 4));
    avatarButton->setFixedSize(KLiteStyle::dpiScaledSize(45, 45));
    avatarButton->setIconSize(KLiteStyle::dpiScaledSize(41, 41));
    avatarButton->setIcon(KDrawHelper::loadFullPathIcon(KUserPanelUtils::userInfo().avatarFile));
    connect(avatarButton, &QAbstractButton::clicked, this, &KUserInfoWidget::UserIconClicked);
    layout->addWidget(avatarButton);
    layout->addWidget(initNameArea(this));
}

QWidget* KUserInfoWidget::initNameArea(QWidget* parent)
{
    auto* container = new QWidget(parent);
    container->setObjectName(QStringLiteral("Infocontainer"));
    container->setFixedHeight(KLiteStyle::dpiScaled(44));
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(KLiteStyle::dpiScaled(2));
    layout->addStretch();
    nameLabel = new KLiteLabel(container);
    nameLabel->setProperty(kSpyName, QStringLiteral("KUserInfoWidget_nameInfo"));
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->applyThemeClass(QStringLiteral("KUserInfoWidget_Name"));
    nameLabel->setFixedHeight(lineHeight(nameLabel));
    nameLabel->setText(nickNameText());
    layout->addWidget(nameLabel);
    stack = new QStackedWidget(container);
    skuArea = initSkuArea(stack, QVariantList());
    stack->addWidget(skuArea);
    vipInfoLabel = new KLiteLabel(stack);
    vipInfoLabel->setProperty(kSpyName, QStringLiteral("KUserInfoWidget_lbluserVipInfo"));
    vipInfoLabel->setTextFormat(Qt::PlainText);
    vipInfoLabel->setFixedHeight(lineHeight(vipInfoLabel));
    vipInfoLabel->applyThemeClass(QStringLiteral("KUserPanelUserVipInfoLable"));
    stack->addWidget(vipInfoLabel);
    stack->setCurrentWidget(skuArea);
    layout->addWidget(stack);
    layout->addStretch();
    return container;
}

// Builds a complete row for the given icons; an empty list gives an empty row of the same height.
// The row is never edited afterwards, only replaced by updateIconList().
QWidget* KUserInfoWidget::initSkuArea(QWidget* parent, const QVariantList& icons)
{
    auto* container = new QWidget(parent);
    container->setObjectName(QStringLiteral("SKUcontainer"));
    container->setFixedHeight(KLiteStyle::dpiScaled(16));
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignLeft);
    for (const QVariant& icon : icons) {
        const QVariantMap entry = icon.toMap();
        auto* button = new KLiteButton(container, KLiteThemeSupports::SizeTypeMedium);
        button->setCursor(Qt::PointingHandCursor);
        // The whole entry is kept on the button, so a click can hand its receiver the jump data
        // along with everything else.
        button->setProperty(kNorvaneProperty, entry);
        button->setFixedSize(KLiteStyle::dpiScaledSize(16, 16));
        button->setIconSize(KLiteStyle::dpiScaledSize(16, 16));
        button->setIcon(
            AmbrelMgr::instance()->getIcon(entry.value(QStringLiteral("icon_name")).toString(), button));
        button->setToolTip(plainToolTip(entry.value(QStringLiteral("description")).toString()));
        connect(button, &QAbstractButton::clicked, this,
                [this, button]() { Q_EMIT VipLogoClicked(button->property(kNorvaneProperty)); });
        layout->addWidget(button);
    }
    return container;
}

// The presence of the icon_list key decides, not its content: an empty list shows an empty row,
// and only a missing key brings up the text.
void KUserInfoWidget::updateIconList(const QVariantMap& config)
{
    if (!stack)
        return;
    const QString iconListKey = QStringLiteral("icon_list");
    if (config.contains(iconListKey)) {
        // Deleting the old row also takes it out of the stack, so pages do not pile up with
        // repeated configurations.
        delete skuArea;
        skuArea = initSkuArea(stack, config.value(iconListKey).toList());
        stack->addWidget(skuArea);
        stack->setCurrentWidget(skuArea);
        return;
    }
    vipInfoLabel->setText(config.value(QStringLiteral("hover_text")).toString().trimmed());
    // The icon row remains in the stack behind the text until a later icon list replaces it.
    stack->setCurrentWidget(vipInfoLabel);
}
