#include "oppanel/widgets/koperationwnd.h"

#include "core/accounthelpers.h"
#include "core/logline.h"

#include "vmolite/klitebutton.h"
#include "vmolite/klitestyle.h"
#include "vmolite/konlineicon.h"
#include "vmolite/kxloggerlite.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QUrl>

namespace {

const char kTypeKey[] = "type";
const char kButtonType[] = "button";
const char kButtonKey[] = "button";
const char kTextKey[] = "main_text";
const char kIconKey[] = "online_icon";
const char kActionKey[] = "attach_action";
const char kPictureAction[] = "pic";
const char kLinkAction[] = "h5_link";
const char kFuncCodeAction[] = "vmoqing";
const char kPictureKey[] = "pic";
const char kPictureUrlKey[] = "pic_url";
const char kLinkKey[] = "h5_link";
const char kFuncCodeKey[] = "func_code";
const char kLinkUrlKey[] = "link";
const char kButtonTheme[] = "KOperationWnd_Btn";
constexpr int kHeight = 24;
constexpr int kIconSize = 16;
constexpr int kIconSpacing = 4;

void logError(const char* function, int line, const char* text)
{
    LogLine(KxLoggerLite::Error(), AMBREL_TAG, function,
            QStringLiteral("%1[%2]: %3").arg(QLatin1String(function)).arg(line).arg(QLatin1String(text)));
}

#define WND_ERROR(function, text) logError(function, __LINE__, text)

} // namespace

class KOperationWnd::Private
{
public:
    QString text;
    QString iconUrl;
    ActionKind actionKind = ActionNone;
    QString target;
    KLiteButton* button = nullptr;
};

KOperationWnd::KOperationWnd(QWidget* parent)
    : KLiteWidget(parent)
    , d(std::make_unique<Private>())
{}

KOperationWnd::~KOperationWnd() = default;

void KOperationWnd::setNorvaneConfig(const QJsonObject& config)
{
    if (config.isEmpty()) {
        WND_ERROR("KOperationWnd::setNorvaneConfig", "wndconfig is empty");
        return;
    }
    if (config.value(QLatin1String(kTypeKey)).toString() == QLatin1String(kButtonType))
        parseBtnType(config);
}

bool KOperationWnd::parseBtnType(const QJsonObject& config)
{
    const QJsonObject button = config.value(QLatin1String(kButtonKey)).toObject();
    if (button.isEmpty()) {
        WND_ERROR("KOperationWnd::parseBtnType", "button config is empty");
        fail();
        return false;
    }
    d->text = button.value(QLatin1String(kTextKey)).toString();
    d->iconUrl = button.value(QLatin1String(kIconKey)).toString();
    const QString action = button.value(QLatin1String(kActionKey)).toString();
    if (action == QLatin1String(kPictureAction)) {
        d->target = button.value(QLatin1String(kPictureKey))
                        .toObject()
                        .value(QLatin1String(kPictureUrlKey))
                        .toString();
        d->actionKind = d->target.isEmpty() ? ActionNone : ActionPicture;
        if (d->actionKind == ActionNone)
            WND_ERROR("KOperationWnd::parsePicConfig", "pic config is invalid");
    } else if (action == QLatin1String(kLinkAction)) {
        d->target =
            button.value(QLatin1String(kLinkKey)).toObject().value(QLatin1String(kLinkUrlKey)).toString();
        d->actionKind = d->target.isEmpty() ? ActionNone : ActionLink;
        if (d->actionKind == ActionNone)
            WND_ERROR("KOperationWnd::parseH5LinkConfig", "h5 link config is invalid");
    } else if (action == QLatin1String(kFuncCodeAction)) {
        d->target =
            button.value(QLatin1String(kFuncCodeKey)).toObject().value(QLatin1String(kLinkUrlKey)).toString();
        d->actionKind = d->target.isEmpty() ? ActionNone : ActionFuncCode;
        if (d->actionKind == ActionNone)
            WND_ERROR("KOperationWnd::parseFuncCodeConfig", "func code config is invalid");
    } else {
        WND_ERROR("KOperationWnd::parseBtnType", "unknow wnd type");
    }
    if (d->actionKind == ActionNone) {
        fail();
        return false;
    }
    build();
    return true;
}

void KOperationWnd::build()
{
    setFixedHeight(KLiteStyle::dpiScaled(kHeight));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->button = new KLiteButton(this, KLiteThemeSupports::SizeTypeMedium);
    d->button->applyThemeClass(QLatin1String(kButtonTheme));
    d->button->setFixedHeight(KLiteStyle::dpiScaled(kHeight));
    d->button->setContentsMargins(KLiteStyle::dpiScaledMargins(6, 2, 6, 2));
    d->button->setIcon(KOnlineIcon::getIcon(d->iconUrl));
    d->button->setIconSize(KLiteStyle::dpiScaledSize(kIconSize, kIconSize));
    d->button->setText(d->text);
    d->button->setIconTextSpacing(KLiteStyle::dpiScaled(kIconSpacing));
    d->button->setCursor(Qt::PointingHandCursor);
    connect(d->button, &QAbstractButton::clicked, this, &KOperationWnd::onBtnClicked);
    layout->addWidget(d->button);
    Q_EMIT sigFinish(true);
}

void KOperationWnd::fail()
{
    Q_EMIT sigFinish(false);
    deleteLater();
}

void KOperationWnd::onBtnClicked()
{
    // Web pages open in the suite's page browser; pictures and function codes
    // are the host's to show and run.
    if (d->actionKind == ActionLink)
        openUrlInPageBrowser(d->target);
    Q_EMIT sigClicked();
}

QString KOperationWnd::text() const
{
    return d->text;
}

KOperationWnd::ActionKind KOperationWnd::actionKind() const
{
    return d->actionKind;
}

QString KOperationWnd::actionTarget() const
{
    return d->target;
}

KLiteButton* KOperationWnd::button() const
{
    return d->button;
}
