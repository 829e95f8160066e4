/*
 * Shows a one-line tip made of an icon button, text labels and a close button, and reports what
 * the user clicked. updateWithConfig() parses the JSON, fills in the texts and builds the widgets
 * once, so the tip texts and parameters have to be set before it. Clicks on the icon and on the
 * labels share one slot, which opens the configured page if there is one. Both kinds of click end
 * in optionClicked, responsed and close(), and closing deletes the widget.
 */
#include "oppanel/widgets/koperationtextlink.h"

#include "core/logline.h"
#include "oppanel/koperationhelper.h"
#include "oppanel/koperationjumpaction.h"
#include "oppanel/widgets/khoverarrowcursor.h"
#include "oppanel/widgets/koperationbuttonprop.h"
#include "oppanel/widgets/kthemedframe.h"
#include "titlebar/kuserpanelutils.h"

#include "host/kcoreapplication.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/kliteclickablelabel.h"
#include "vmolite/widgets/klitestyle.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QtMath>

namespace {

const char kSpyNameProperty[] = "qtspyName";
const char kIconButtonName[] = "KOperationTextLink_iconButton";
const char kLabelName[] = "KOperationTextLink_label_%1";
const char kCloseButtonName[] = "KOperationTextLink_button_close";
const char kCloseIcon[] = "tips_close_m_16";
const char kCloseTheme[] = "KOperationButton_TextLink_Close";
const char kStyleKey[] = "style";
const char kAttachActionKey[] = "attach_action";
const char kH5LinkKey[] = "h5_link";
const char kLinkKey[] = "link";
const char kDarkIconKey[] = "icon_darkback";
const char kClickButtonKey[] = "click_btn";
const char kCloseClick[] = "close";
const char kJumpModeKey[] = "jump_mode";
const char kGotoH5[] = "gotoh5";

constexpr int kIconSize = 16;
constexpr int kLabelHeight = 20;
constexpr int kLabelWidthChars = 16;
constexpr int kSpacing = 8;
constexpr int kCloseIconSize = 14;
constexpr int kCloseButtonSize = 20;
constexpr int kResultClosed = 2;

int scaled(int length)
{
    return KLiteStyle::dpiScaled(length);
}

void logError(const char* function, int line, const char* text)
{
    LogLine(KxLoggerLite::Error(), AMBREL_TAG, function,
            QStringLiteral("%1[%2]: %3").arg(QLatin1String(function)).arg(line).arg(QLatin1String(text)));
}

// A macro, so that __LINE__ gives the line of the caller and not that of logError.
#define TEXTLINK_ERROR(function, text) logError(function, __LINE__, text)

} // namespace

class KOperationTextLink::Private
{
public:
    // Decides whether a click opens a page; with AttachNone a click still answers and closes.
    enum AttachKind
    {
        AttachNone,
        AttachLink,
    };
    struct TipTexts
    {
        QString src;
        QString appid;
        QString funcName;
    };

    QPointer<QWidget> parent;
    QPointer<oppanel::KOperationButtonProp> buttonProp;
    // The first item configured with hover; later hover items leave it unchanged.
    QPointer<KLiteClickableLabel> hoverLabel;
    ToastConfig config;
    bool uiBuilt = false;
    TipTexts tipTexts;
    QVariantMap tipParams;
    AttachKind attachKind = AttachNone;
    KOperationJumpAction action;
    QPointer<KLiteButton> iconButton;

    // Stays false while there is no application object, so the next updateWithConfig() tries to
    // connect again.
    bool skinConnected = false;
    KHoverArrowCursor cursor;
};

KOperationTextLink::KOperationTextLink(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->parent = parent;
    // close() therefore ends the widget's life, so an owner that keeps a pointer to it needs one
    // that notices the deletion, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    hide();
}

KOperationTextLink::~KOperationTextLink() = default;

// The function name is read while updateWithConfig() replaces the texts; setting it afterwards
// does not change texts already filled in.
void KOperationTextLink::setTipTexts(const QString& src, const QString& appid, const QString& funcName)
{
    d->tipTexts = {src, appid, funcName};
}

void KOperationTextLink::setTipParams(const QVariantMap& params)
{
    d->tipParams = params;
}

ToastConfig KOperationTextLink::config() const
{
    return d->config;
}

bool KOperationTextLink::opensPage() const
{
    return d->attachKind == Private::AttachLink;
}

KOperationJumpAction KOperationTextLink::action() const
{
    return d->action;
}

QList<OperationButtonConfig> KOperationTextLink::buttonConfigs() const
{
    return {d->config.button};
}

bool KOperationTextLink::updateWithConfig(const QJsonObject& object)
{
    parseConfig(object);
    // Parsing has already overwritten the stored config and action at this point. A failed
    // replacement answers -996 and returns before any widget is built by this call.
    if (!d->config.replaceTexts(d->tipParams, d->tipTexts.funcName)) {
        Q_EMIT responsed(-996);
        return false;
    }
    // A second run would add another set of buttons and labels to the same widget.
    if (!d->uiBuilt) {
        d->uiBuilt = true;
        buildContent();
    }
    // Once: every call used to add one more reaction to a skin change.
    if (!d->skinConnected) {
        if (KCoreApplication* app = KCoreApplication::instance()) {
            connect(app, &KCoreApplication::notifyAppSkinChange, this, &KOperationTextLink::onSkinChanged);
            d->skinConnected = true;
        }
    }
    return true;
}

// The value of "style" is itself the key of the object that holds the texts and icons: with style
// "a", the content is read from the member "a". The click action is read separately, from the top
// level.
void KOperationTextLink::parseConfig(const QJsonObject& object)
{
    const QString style = object.value(QLatin1String(kStyleKey)).toString();
    d->config = ToastConfig::fromJson(object.value(style).toObject(), QLatin1String(kDarkIconKey));
    if (object.value(QLatin1String(kAttachActionKey)).toString() == QLatin1String(kH5LinkKey)) {
        d->attachKind = Private::AttachLink;
        parseH5LinkConfig(object);
    } else {
        // An unknown or absent action is logged but does not fail the update: the tip can still be
        // shown, only without a page to open.
        d->attachKind = Private::AttachNone;
        TEXTLINK_ERROR("KOperationTextLink::parseConfig", "unknow wnd type");
    }
}

// The caller has already set AttachLink, so each failure here has to fall through to the end,
// where it is set back to AttachNone. Both an absent "h5_link" object and an empty "link" inside
// it count as failures.
void KOperationTextLink::parseH5LinkConfig(const QJsonObject& object)
{
    const QJsonObject link = object.value(QLatin1String(kH5LinkKey)).toObject();
    if (!link.isEmpty()) {
        d->action.url = link.value(QLatin1String(kLinkKey)).toString();
        if (!d->action.url.isEmpty()) {
            // The type is set only once an address is known.
            d->action.setActionType(QLatin1String(kH5LinkKey));
            return;
        }
    }
    TEXTLINK_ERROR("KOperationTextLink::parseH5LinkConfig", "h5 link config is invalid");
    d->attachKind = Private::AttachNone;
}

void KOperationTextLink::buildContent()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(KLiteStyle::dpiScaledMargins(8, 2, 8, 2));
    // The gaps come from explicit spacers after the icon and before the close button, so
    // neighbouring labels join up like one sentence.
    layout->setSpacing(0);

    auto* iconButton = new KLiteButton(this, KLiteThemeSupports::SizeTypeMedium);
    iconButton->setProperty(kSpyNameProperty, QLatin1String(kIconButtonName));
    iconButton->setFixedSize(KLiteStyle::dpiScaledSize(kIconSize, kIconSize));
    iconButton->setIconSize(KLiteStyle::dpiScaledSize(kIconSize, kIconSize));
    d->iconButton = iconButton;
    d->buttonProp = KOperationHelper::createButtonProp(iconButton, d->parent, d->config.button);
    d->buttonProp->setClickName(d->config.button.text);
    layout->addWidget(iconButton);
    layout->addSpacing(scaled(kSpacing));
    connect(iconButton, &KLiteButton::clicked, this, &KOperationTextLink::onOpButtonClick);
    // Sets the first icon through the same path as a later skin change. d->iconButton has to be
    // assigned before this, or the call returns without doing anything; the argument is ignored.
    onSkinChanged(QString());

    for (int i = 0; i < d->config.items.size(); ++i) {
        const ToastContentItem& item = d->config.items.at(i);
        auto* label = new KLiteClickableLabel(this);
        if (item.withHover && !d->hoverLabel) {
            d->hoverLabel = label;
            if (item.withUnderline)
                label->setUnderlineMode(true);
        }
        label->setAutoElide(true);
        label->setProperty(kSpyNameProperty, QString::fromLatin1(kLabelName).arg(i));
        label->applyThemeClass(item.style);
        label->setText(item.text);
        label->setUnderline(item.withUnderline);
        // The width is capped at that of the first 16 characters: a text of 20 gets the room of
        // its first 16 and is elided, while one of 10 gets its full width. It is measured after
        // the theme class is applied, with the font the label has by then.
        const QString measured =
            item.text.size() > kLabelWidthChars ? item.text.left(kLabelWidthChars) : item.text;
        // Rounded up: a width a fraction short of the text's would cut every label.
        label->setFixedSize(qCeil(QFontMetricsF(label->font()).horizontalAdvance(measured)),
                            scaled(kLabelHeight));
        layout->addWidget(label);
        // The tooltip gives the full text only where the label had to shorten it.
        if (label->displayedText() != label->text())
            label->setToolTip(item.text);
        // Connected for each label, with or without hover, so the whole line acts as one link.
        connect(label, &KLiteClickableLabel::labelClicked, this, &KOperationTextLink::onOpButtonClick);
    }

    layout->addSpacing(scaled(kSpacing));
    auto* closeButton = new KLiteButton(this, KLiteThemeSupports::SizeTypeMedium);
    closeButton->setProperty(kSpyNameProperty, QLatin1String(kCloseButtonName));
    closeButton->setIcon(KDrawHelper::loadIcon(QLatin1String(kCloseIcon)));
    closeButton->setIconSize(KLiteStyle::dpiScaledSize(kCloseIconSize, kCloseIconSize));
    closeButton->setFixedSize(KLiteStyle::dpiScaledSize(kCloseButtonSize, kCloseButtonSize));
    closeButton->applyThemeClass(QLatin1String(kCloseTheme));
    connect(closeButton, &KLiteButton::clicked, this, &KOperationTextLink::onCloseBtnClick);
    layout->addWidget(closeButton);
    // The children have fixed sizes, so the widget can shrink to fit them now.
    adjustSize();
}

// Chooses the icon in order: the dark one under a dark skin if it exists, otherwise the light one,
// otherwise none, and the button is hidden. A tip with only a dark icon therefore shows it under a
// dark skin and hides the button under a light one. The show() calls are needed because an earlier
// skin may have hidden the button.
void KOperationTextLink::onSkinChanged(const QString& skin)
{
    Q_UNUSED(skin)
    if (!d->iconButton)
        return;
    const QString& lightIcon = d->config.icon;
    const QString& darkIcon = d->config.onlineIcon;
    if (KDrawHelper::isDarkSkin() && !darkIcon.isEmpty()) {
        d->iconButton->setIcon(KDrawHelper::loadIcon(darkIcon));
        d->iconButton->show();
    } else if (!lightIcon.isEmpty()) {
        d->iconButton->setIcon(KDrawHelper::loadIcon(lightIcon));
        d->iconButton->show();
    } else {
        d->iconButton->hide();
    }
}

void KOperationTextLink::onOpButtonClick()
{
    QMap<QString, QString> values;
    if (d->attachKind == Private::AttachLink) {
        // Only web addresses open; a refused one is logged there, the click still answers.
        KUserPanelUtils::openInPageBrowser(d->action);
        values.insert(QLatin1String(kJumpModeKey), QLatin1String(kGotoH5));
    }
    // Without a page the map is empty; the flag true tells this click from the close button's
    // false.
    Q_EMIT optionClicked(values, true);
    // The answer is at least 1: an opaction of 0 or -5 gives 1, and 3 stays 3. A click can thus
    // not be mistaken for a zero or for a negative error such as -996.
    Q_EMIT responsed(qMax(1, d->config.button.opaction));
    close();
}

void KOperationTextLink::onCloseBtnClick()
{
    Q_EMIT optionClicked({{QLatin1String(kClickButtonKey), QLatin1String(kCloseClick)}}, false);
    close();
    // Emitting after close() works because Qt defers the deletion of a WA_DeleteOnClose widget to
    // the event loop, so the object still exists here.
    Q_EMIT responsed(kResultClosed);
}

void KOperationTextLink::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    d->cursor.enter();
}

void KOperationTextLink::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->cursor.leave();
}

// The theme class name is looked up at the first paint and kept in a static, so all later paints,
// also those of other instances, use that same name. The frame itself is fetched anew from the
// theme at each paint.
void KOperationTextLink::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    static const QString themeClass = KDrawHelper::findObjectThemeClassName(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KThemedFrame::fromTheme(themeClass).paint(&painter, QRectF(rect()));
}
