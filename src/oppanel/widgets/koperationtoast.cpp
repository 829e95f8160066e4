#include "oppanel/widgets/koperationtoast.h"

#include "oppanel/koperationhelper.h"
#include "oppanel/widgets/karrowouterdlg.h"
#include "oppanel/widgets/khoverarrowcursor.h"
#include "oppanel/widgets/koperationbuttonprop.h"
#include "oppanel/widgets/kthemedframe.h"

#include "qlx/dirs.h"
#include "vmolite/widgets/ambrelcommonicon.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/kliteboxshadow.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/kliteclickablelabel.h"
#include "vmolite/widgets/klitelabel.h"
#include "vmolite/widgets/klitestyle.h"
#include "vmolite/widgets/konlineicon.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <climits>

namespace {

const char kSpyNameProperty[] = "qtspyName";
const char kIconButtonName[] = "KOperationToast_vipButton";
const char kLabelName[] = "KOperationToast_label_%1";
const char kOpButtonName[] = "KOperationToast_button_vip";
const char kCloseButtonName[] = "KOperationToast_button_close";
const char kOpButtonFallbackTheme[] = "KLiteButton_Text_Vip";
const char kCloseIcon[] = "tips_close_m_16";
const char kCloseTheme[] = "KOperationButton_Close";
const char kClickButtonKey[] = "click_btn";
const char kCloseClick[] = "close";
const char kAutoCloseClick[] = "auto_close";
const char kOffsetYKey[] = "offsetY";
const char kFuncNameMark[] = "#{FUNC_NAME}";
const char kLineBreakMark[] = "#{\\n}";
const char kConfigsFolder[] = "configs";
const char kImageFolder[] = "image";
const char kDefaultSuffix[] = "png";

constexpr int kDefaultOffsetY = 16;
constexpr int kLabelHeight = 36;
constexpr int kIconSize = 16;
constexpr int kCloseIconSize = 16;
constexpr int kCloseButtonSize = 24;
constexpr int kIconSpacing = 6;
constexpr int kButtonSpacing = 32;
constexpr int kCloseSpacing = 12;
// Codes passed to responsed: 2 for a click on the close button, 4 for the timeout. The operation
// button reports 1 or more, and a refused text reports -996.
constexpr int kResultClosed = 2;
constexpr int kResultAutoClosed = 4;
constexpr int kMillisecondsPerSecond = 1000;
// A hover picture is small; anything larger is refused rather than read.
constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;

int scaled(int length)
{
    return KLiteStyle::dpiScaled(length);
}

// The suffix of an address taken as a file path; only a short plain suffix
// names the file, anything else (a query, odd characters) falls back to png.
QString pictureSuffix(const QString& url)
{
    const QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    return plain.match(suffix).hasMatch() ? suffix : QLatin1String(kDefaultSuffix);
}

// The host test matters as well as the scheme: an address that names http but no server is
// refused, as are local file addresses.
bool isWebAddress(const QString& url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

class KOperationToast::Private
{
public:
    struct TipTexts
    {
        QString src;
        QString appid;
        QString funcName;
    };

    // The shadow takes the toast itself, so Private may only be made once the QWidget base exists;
    // the constructor's initializer list keeps that order.
    explicit Private(KOperationToast* toast)
        : shadow(toast, 0, scaled(2), scaled(8), QColor(0, 0, 0, 33), 0)
    {}

    QPointer<QWidget> parent;
    QPointer<oppanel::KOperationButtonProp> buttonProp;
    QPointer<KLiteClickableLabel> hoverLabel;
    ToastConfig config;
    bool uiBuilt = false;
    TipTexts tipTexts;
    QVariantMap tipParams;
    // In seconds; a value below 1 means the toast stays until something else closes it.
    int duration = -1;
    QTimer autoCloseTimer;
    KLiteBoxShadow shadow;
    QPointer<KArrowOuterDlg> hoverDialog;
    // Weak, so the toast does not keep the getter alive; each use has to lock it and cope with
    // null.
    QWeakPointer<oppanel::IToolTipGetter> toolTipGetter;
    QString hoverTips;
    // Empty means the pop-up shows text; otherwise it shows the picture stored at hoverImagePath.
    QString hoverImageUrl;
    QString hoverImagePath;
    QPointer<QNetworkAccessManager> network;
    int imageState = HoverImageNone;
    bool showBlocked = false;
    // Whether a parent resize may show the toast again. Set by outside show and hide calls, left
    // alone by setOwnVisible, cleared by setShowBlocked.
    bool reshowOnParentResize = true;

    bool ownVisibility = false; // a hide or show of the toast's own, not its tip's
    KHoverArrowCursor cursor;
};

KOperationToast::KOperationToast(QWidget* parent, int duration)
    : QWidget(parent)
    , d(std::make_unique<Private>(this))
{
    d->parent = parent;
    d->duration = duration;
    // close() schedules the deletion, so the toast has to live on the heap, and the slots below
    // can still emit responsed after calling close().
    setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        parent->installEventFilter(this);
    d->shadow.initFrame(this);
    // The layout keeps the shadow's margins itself.
    setContentsMargins(0, 0, 0, 0);
    d->network = new QNetworkAccessManager(this);
    // Not shown yet: a parent resize must not bring it up before its tip shows it.
    hide();
}

KOperationToast::~KOperationToast()
{
    d->autoCloseTimer.stop();
}

void KOperationToast::setToolTipGetter(const QWeakPointer<oppanel::IToolTipGetter>& getter)
{
    d->toolTipGetter = getter;
}

void KOperationToast::setTipTexts(const QString& src, const QString& appid, const QString& funcName)
{
    d->tipTexts = {src, appid, funcName};
}

void KOperationToast::setTipParams(const QVariantMap& params)
{
    d->tipParams = params;
}

ToastConfig KOperationToast::config() const
{
    return d->config;
}

int KOperationToast::imageState() const
{
    return d->imageState;
}

QString KOperationToast::hoverImagePath() const
{
    return d->hoverImagePath;
}

KArrowOuterDlg* KOperationToast::hoverDialog() const
{
    return d->hoverDialog;
}

// The timer is a member of Private: it lives as long as the toast and must not be deleted by the
// caller.
QTimer* KOperationToast::autoCloseTimer() const
{
    return &d->autoCloseTimer;
}

// The name is the MD5 of the address plus its suffix, under configs/image in the office home. The
// same address therefore maps to the same file each time, which lets buildContent reuse an earlier
// download. The folders are created first because cd() fails on a missing one.
QString KOperationToast::hoverImageFile(const QString& url)
{
    QDir folder(qlx::dirs::officeHome());
    folder.mkpath(QStringLiteral("%1/%2").arg(QLatin1String(kConfigsFolder), QLatin1String(kImageFolder)));
    folder.cd(QLatin1String(kConfigsFolder));
    folder.cd(QLatin1String(kImageFolder));
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(url.toLatin1(), QCryptographicHash::Md5).toHex());
    return folder.filePath(QStringLiteral("%1.%2").arg(digest, pictureSuffix(url)));
}

// Replacement works on the freshly parsed config and uses the stored params and function name, so
// those setters come first. A later call replaces the stored config but keeps the widgets of the
// first build.
bool KOperationToast::updateWithConfig(const QJsonObject& style)
{
    d->config = ToastConfig::fromJson(style);
    if (!d->config.replaceTexts(d->tipParams, d->tipTexts.funcName)) {
        Q_EMIT responsed(-996);
        return false;
    }
    if (!d->uiBuilt) {
        d->uiBuilt = true;
        buildContent();
    }
    return true;
}

void KOperationToast::buildContent()
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    const QMargins inner = KLiteStyle::dpiScaledMargins(16, 4, 16, 4);
    // The frame is painted inside the shadow, so the content needs the shadow's margins plus its
    // own 16 by 4 padding.
    layout->setContentsMargins(d->shadow.shadowMargins() + inner);

    auto* iconButton = new KLiteButton(this, KLiteThemeSupports::SizeTypeMedium);
    iconButton->setProperty(kSpyNameProperty, QLatin1String(kIconButtonName));
    iconButton->setIcon(d->config.onlineIcon.isEmpty() ? Ambrel::getCommonIcon(d->config.icon, nullptr)
                                                       : KOnlineIcon::getIcon(d->config.onlineIcon, nullptr));
    iconButton->setIconSize(KLiteStyle::dpiScaledSize(kIconSize, kIconSize));
    iconButton->setFixedSize(KLiteStyle::dpiScaledSize(kIconSize, kIconSize));
    layout->addWidget(iconButton);
    layout->addSpacing(scaled(kIconSpacing));

    for (int i = 0; i < d->config.items.size(); ++i) {
        const ToastContentItem& item = d->config.items.at(i);
        KLiteLabel* label = nullptr;
        // Only the first hover item gets the clickable label and the pop-up; hoverLabel is then
        // set, and further hover items become plain labels.
        if (item.withHover && !d->hoverLabel) {
            auto* hover = new KLiteClickableLabel(this);
            d->hoverLabel = hover;
            d->hoverTips = item.tooltips;
            d->hoverImageUrl = item.hoverImage;
            hover->installEventFilter(this);
            if (item.withUnderline)
                hover->setUnderlineMode(true);
            label = hover;
        } else {
            label = new KLiteLabel(this);
        }
        // The index makes the names differ: the first label is KOperationToast_label_0.
        label->setProperty(kSpyNameProperty, QString::fromLatin1(kLabelName).arg(i));
        label->applyThemeClass(item.style);
        label->setText(item.text);
        label->setUnderline(item.withUnderline);
        // The width is measured from the label's font, so this has to follow the theme class and
        // the underline; measured earlier, the fixed width could belong to another font and cut
        // the text.
        label->setFixedSize(QFontMetrics(label->font()).horizontalAdvance(item.text), scaled(kLabelHeight));
        layout->addWidget(label);
    }

    layout->addSpacing(scaled(kButtonSpacing));
    auto* opButton = new KLiteButton(this, KLiteThemeSupports::SizeTypeMedium);
    opButton->setProperty(kSpyNameProperty, QLatin1String(kOpButtonName));
    d->buttonProp = KOperationHelper::createButtonProp(opButton, d->parent, d->config.button);
    // The name reported by optionClicked when this button is pressed.
    d->buttonProp->setClickName(d->config.button.text);
    // A configured style the theme does not know would leave the button without a look, so it
    // gives way to the fallback class.
    opButton->applyThemeClass(KDrawHelper::hasThemeClass(d->config.button.style)
                                  ? d->config.button.style
                                  : QLatin1String(kOpButtonFallbackTheme));
    opButton->setContentsMargins(KLiteStyle::dpiScaledMargins(8, 2, 8, 2));
    opButton->setText(d->config.button.text);
    connect(opButton, &KLiteButton::clicked, this, &KOperationToast::onOpButtonClick);
    layout->addWidget(opButton);

    layout->addSpacing(scaled(kCloseSpacing));
    auto* closeButton = new KLiteButton(this, KLiteThemeSupports::SizeTypeMedium);
    closeButton->setProperty(kSpyNameProperty, QLatin1String(kCloseButtonName));
    closeButton->setIcon(KDrawHelper::loadIcon(QLatin1String(kCloseIcon)));
    closeButton->setIconSize(KLiteStyle::dpiScaledSize(kCloseIconSize, kCloseIconSize));
    closeButton->setFixedSize(KLiteStyle::dpiScaledSize(kCloseButtonSize, kCloseButtonSize));
    closeButton->applyThemeClass(QLatin1String(kCloseTheme));
    connect(closeButton, &KLiteButton::clicked, this, &KOperationToast::onCloseBtnClick);
    layout->addWidget(closeButton);
    adjustSize();

    // A picture already on disk ends the build here, with no request. With no picture configured,
    // downloadImage only marks the state as failed, which the text pop-up never reads.
    if (!d->hoverImageUrl.isEmpty()) {
        d->hoverImagePath = hoverImageFile(d->hoverImageUrl);
        if (QFile::exists(d->hoverImagePath)) {
            d->imageState = HoverImageReady;
            return;
        }
    }
    connect(this, &KOperationToast::sigDownloadImageFinish, this, &KOperationToast::onDownloadImageFinished,
            Qt::UniqueConnection);
    downloadImage();
}

void KOperationToast::downloadImage()
{
    if (d->hoverImageUrl.isEmpty() || !d->network) {
        d->imageState = HoverImageFailed;
        return;
    }
    // The address comes from the remote configuration: web addresses only.
    if (!isWebAddress(d->hoverImageUrl)) {
        d->imageState = HoverImageFailed;
        return;
    }
    QPointer<QNetworkReply> reply = d->network->get(QNetworkRequest(QUrl(d->hoverImageUrl)));
    d->imageState = HoverImageDownloading;
    // The total is -1 when the server sends no length, so the bytes received are checked too.
    // abort() makes the reply finish with an error, and onImageReplyFinished then cleans up.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (reply && (received > kMaxPictureBytes || total > kMaxPictureBytes))
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onImageReplyFinished(reply); });
}

// Each path releases the reply with deleteLater, since this runs inside the reply's own signal.
// Failures redraw an open pop-up directly; success does so through sigDownloadImageFinish.
void KOperationToast::onImageReplyFinished(QNetworkReply* reply)
{
    if (!reply || reply->error() != QNetworkReply::NoError) {
        d->imageState = HoverImageFailed;
        if (reply)
            reply->deleteLater();
        refreshHoverDialog();
        return;
    }
    // One byte above the limit is enough to tell an oversized body from one that fits exactly:
    // 8388608 bytes are decoded, 8388609 give a null image and count as failed.
    QByteArray body = reply->read(kMaxPictureBytes + 1);
    reply->deleteLater();
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked before read() moves through the buffer, as the format is detected from the leading
    // data.
    const QByteArray format = reader.format();
    const QImage image = body.size() > kMaxPictureBytes ? QImage() : reader.read();
    // The format comes from the data; the file's suffix may say otherwise.
    const QByteArray saveFormat =
        QImageWriter::supportedImageFormats().contains(format) ? format : QByteArray(kDefaultSuffix);
    if (image.isNull() || !image.save(d->hoverImagePath, saveFormat.constData())) {
        d->imageState = HoverImageFailed;
        refreshHoverDialog();
        return;
    }
    d->imageState = HoverImageReady;
    Q_EMIT sigDownloadImageFinish(d->hoverImagePath);
}

// A hidden pop-up is left alone: it picks up the new image state the next time the label is
// entered.
void KOperationToast::refreshHoverDialog()
{
    if (d->hoverDialog && d->hoverDialog->isVisible())
        showHoverDialog();
}

void KOperationToast::showToast()
{
    // An active timer is not restarted, so repeated calls do not prolong the toast's life. The
    // countdown starts even while showing is blocked.
    if (d->duration >= 1 && !d->autoCloseTimer.isActive()) {
        d->autoCloseTimer.setSingleShot(true);
        // Multiplied in 64 bits and then capped, because QTimer takes an int: 3000000 seconds
        // would be 3000000000 ms, above INT_MAX.
        const qint64 ms = qint64(d->duration) * kMillisecondsPerSecond;
        connect(&d->autoCloseTimer, &QTimer::timeout, this, &KOperationToast::onTimeOut,
                Qt::UniqueConnection);
        d->autoCloseTimer.start(int(qMin<qint64>(ms, INT_MAX)));
    }
    if (!d->showBlocked)
        show();
}

// Either value stops a parent resize from bringing the toast back until it is next shown from
// outside. This call neither hides nor shows anything itself; while blocked, parent resizes do not
// move the toast either.
void KOperationToast::setShowBlocked(bool blocked)
{
    d->showBlocked = blocked;
    d->reshowOnParentResize = false;
}

QList<OperationButtonConfig> KOperationToast::buttonConfigs() const
{
    return {d->config.button};
}

// show() and hide() both arrive here, so this is where an outside request is remembered. The
// hide() in the constructor counts as one and keeps the new toast hidden on a parent resize.
void KOperationToast::setVisible(bool visible)
{
    if (!d->ownVisibility)
        d->reshowOnParentResize = visible && !d->showBlocked;
    QWidget::setVisible(visible);
}

// The flag is raised just around the call, so setVisible leaves the remembered wish untouched.
void KOperationToast::setOwnVisible(bool visible)
{
    d->ownVisibility = true;
    setVisible(visible);
    d->ownVisibility = false;
}

void KOperationToast::reposition()
{
    QWidget* parent = d->parent;
    if (!parent)
        return;
    // Too narrow a parent hides the toast without forgetting that it is wanted; the next resize
    // shows it and measures again.
    if (parent->width() < width()) {
        setOwnVisible(false);
        return;
    }
    bool ok = false;
    // A missing or non-numeric offsetY param gives 16; an explicit 0 is kept, because ok tells the
    // two apart.
    int offsetY = d->tipParams.value(QLatin1String(kOffsetYKey)).toInt(&ok);
    if (!ok)
        offsetY = kDefaultOffsetY;
    // Half of the spare width goes to the left: a parent of 1000 and a toast of 400 give x = 300.
    // Only the offset is scaled, as both widths are real pixels already.
    move(int((parent->width() - width()) * 0.5), scaled(offsetY));
}

// With the template "#{FUNC_NAME}#{\n}Try it" and the answer "Merge", the result is "Merge", a
// line break and "Try it". Without a template the answer is used as it is; once the getter is gone
// the text is empty.
QString KOperationToast::hoverText() const
{
    const QSharedPointer<oppanel::IToolTipGetter> getter = d->toolTipGetter.toStrongRef();
    if (!getter)
        return QString();
    const QString tip = getter->getToolTip();
    if (d->hoverTips.isEmpty())
        return tip;
    QString text = d->hoverTips;
    text.replace(QLatin1String(kFuncNameMark), tip);
    text.replace(QLatin1String(kLineBreakMark), QStringLiteral("\n"));
    return text.isEmpty() ? tip : text;
}

void KOperationToast::showHoverDialog()
{
    if (!d->hoverLabel)
        return;
    if (!d->hoverDialog)
        d->hoverDialog = new KArrowOuterDlg(d->hoverLabel);
    const QString text = hoverText();
    // An empty text stops the pop-up in picture mode as well, so a living getter is needed in both
    // modes.
    if (text.isEmpty())
        return;
    if (!d->hoverImageUrl.isEmpty())
        d->hoverDialog->showImage(d->hoverImagePath, d->imageState);
    else
        d->hoverDialog->showText(text);
    d->hoverDialog->show();
}

void KOperationToast::hideHoverDialog()
{
    if (d->hoverDialog)
        d->hoverDialog->hide();
}

// Decides after the cursor has left the label: the pop-up stays while the cursor is over it and
// the parent has the focus, and is hidden otherwise.
void KOperationToast::checkLeave()
{
    if (!d->hoverDialog)
        return;
    const bool inside = d->hoverDialog->geometry().contains(QCursor::pos());
    if (inside && d->parent && d->parent->hasFocus())
        showHoverDialog();
    else
        hideHoverDialog();
}

bool KOperationToast::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* parent = d->parent;
    const bool isParent = parent && watched == parent;
    if (!d->showBlocked && isParent && event->type() == QEvent::Resize) {
        // Shown first and measured second: reposition() hides it again if the parent is still too
        // narrow.
        if (d->reshowOnParentResize)
            setOwnVisible(true);
        reposition();
    } else if (isParent && event->type() == QEvent::FocusOut) {
        hideHoverDialog();
    } else if (d->hoverLabel && watched == d->hoverLabel) {
        if (event->type() == QEvent::Enter) {
            showHoverDialog();
            const QSharedPointer<oppanel::IToolTipGetter> getter = d->toolTipGetter.toStrongRef();
            if (getter && getter->isCollectOnHover())
                Q_EMIT optionHover();
        } else if (event->type() == QEvent::Leave) {
            // A picture pop-up may stay open when the cursor moves from the label onto it. The
            // check is queued to run once this event is done, and is dropped if the toast is
            // destroyed first.
            if (!d->hoverImageUrl.isEmpty())
                QMetaObject::invokeMethod(
                    this, [this] { checkLeave(); }, Qt::QueuedConnection);
            else
                hideHoverDialog();
        }
    } else if (!d->hoverImageUrl.isEmpty() && event->type() == QEvent::MouseMove && d->hoverDialog) {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!d->hoverDialog->geometry().contains(move->globalPos()))
            hideHoverDialog();
    }
    return QWidget::eventFilter(watched, event);
}

void KOperationToast::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    d->cursor.enter();
}

void KOperationToast::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->cursor.leave();
}

void KOperationToast::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    // One theme class for every toast: looked up by the first that paints.
    static const QString themeClass = KDrawHelper::findObjectThemeClassName(this);
    const KThemedFrame frame = KThemedFrame::fromTheme(themeClass);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow goes first so that the frame covers its inner part; the frame fills only the area
    // left inside the shadow's margins.
    d->shadow.drawShadow(&painter, rect(), frame.radius);
    frame.paint(&painter, QRectF(d->shadow.caculateClientRect(rect())));
}

void KOperationToast::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reposition();
}

void KOperationToast::onCloseBtnClick()
{
    // Stopped before anything is emitted, so the timeout cannot add a second result to this one.
    d->autoCloseTimer.stop();
    Q_EMIT optionClicked({{QLatin1String(kClickButtonKey), QLatin1String(kCloseClick)}}, false);
    close();
    Q_EMIT responsed(kResultClosed);
}

// The toast does not close itself here. An opaction of 0 or less is reported as 1, so this result
// stays positive.
void KOperationToast::onOpButtonClick()
{
    if (!d->buttonProp)
        return;
    Q_EMIT optionClicked({{QLatin1String(kClickButtonKey), d->buttonProp->clickName()}}, true);
    d->buttonProp->doJump();
    Q_EMIT responsed(qMax(1, d->config.button.opaction));
}

void KOperationToast::onTimeOut()
{
    Q_EMIT optionClicked({{QLatin1String(kClickButtonKey), QLatin1String(kAutoCloseClick)}}, false);
    close();
    Q_EMIT responsed(kResultAutoClosed);
}

void KOperationToast::onDownloadImageFinished(const QString& path)
{
    Q_UNUSED(path)
    refreshHoverDialog();
}

void KOperationToast::onCloseImageDlg()
{
    hideHoverDialog();
}
