#include "oppanel/widgets/koperationpaneldlg.h"

#include "core/logline.h"
#include "oppanel/koperationhelper.h"
#include "oppanel/widgets/koperationbuttonprop.h"
#include "oppanel/widgets/payretainwidget.h"

#include "qlx/dirs.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitelabel.h"
#include "vmolite/widgets/klitestyle.h"
#include "vmolite/widgets/klitetoastwidget.h"
#include "vmolite/widgets/konlineicon.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char kSpyName[] = "qtspyName";
const char kWinLabelName[] = "KOperationPanelDlg_winLabel";
const char kErrorLabelName[] = "KOperationPanelDlg_errorTipLbl";
const char kPictureName[] = "KOperationPanelDlg_operationPic";
const char kTitleLabelName[] = "KOperationPanelDlg_titleLabel";
const char kBottomLabelName[] = "KOperationPanelDlg_bottomLabel";
const char kMarkName[] = "KOperationPanelDlg_floatHitBtn";
const char kMarkTimerName[] = "KOperationPanelDlg_cornerMarkTimer";
const char kToastName[] = "KOperationPanelDlg_toast";
const char kTitleTheme[] = "KOperationLabel_titletext";
const char kBottomTheme[] = "KOperationLiteLabel_Bottomtext";
const char kMarkTheme[] = "KOperationLiteButton_Corner";
const char kRandomShow[] = "random_show";
const char kCloseTiming[] = "optionpage_close";
// Only the width of this text is used, as the upper limit for a corner mark; it is not displayed.
const char kMarkReference[] = "\u516B\u4E2A\u516B\u4E2A\u516B\u4E2A\u516B\u4E2A";
const char kConfigsFolder[] = "configs";
const char kPictureFolder[] = "appicon";
const char kDefaultSuffix[] = "png";
const char kGifSuffix[] = "gif";

// The numbers are compared directly with winStyle from the configuration, so they must not be
// renumbered. A value outside the list gets the title, the bottom text and the buttons, but no
// content widget.
enum WinStyle
{
    StyleNative = 1,
    StyleRetain = 2,
    StyleTextPicRight = 3,
    StyleTextPicCenter = 4,
    StylePurePic = 5,
};

constexpr int kButtonCount = 3;
constexpr int kNarrowWidth = 438;
constexpr int kWideWidth = 520;
constexpr int kPurePicHeight = 390;
constexpr int kWinLabelWidth = 390;
constexpr int kTitleLabelWidth = 222;
constexpr int kTextPicSpacing = 20;
constexpr int kTextPicGap = 8; // at least between the explanation and the picture
constexpr int kRightPicWidth = 226;
constexpr int kRightPicHeight = 168;
constexpr int kCenterPicWidth = 472;
constexpr int kCenterPicHeight = 228;
constexpr int kCenterPicRightMargin = 20;
constexpr int kRetainMarginSide = 24;
constexpr int kRetainMarginBottom = 20;
constexpr int kBottomTopMargin = 2; // not scaled
constexpr int kButtonMinWidth = 72;
constexpr int kButtonHeight = 32;
constexpr int kMarkExtraWidth = 9;
constexpr int kMarkHeight = 18;
constexpr int kMarkReferenceExtra = 10;
// A mark is a badge on its button's top-right corner: it sticks out this far
// to the right and reaches this far down into the button, short of its caption.
constexpr int kMarkOverhang = 4;
constexpr int kMarkOverlap = 6;
constexpr int kMaxSuffixLength = 8;

// The cache file takes the URL's suffix only when it is a plain file suffix.
QString pictureSuffix(const QString& url)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,%1}$").arg(kMaxSuffixLength));
    const QString suffix = QFileInfo(QUrl(url).fileName()).suffix();
    return plain.match(suffix).hasMatch() ? suffix : QString::fromLatin1(kDefaultSuffix);
}

// Judged by the name alone, not by the bytes, so download, display and painting agree on one
// answer for a given path.
bool isGifPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String(kGifSuffix), Qt::CaseInsensitive) == 0;
}

// The host is required as well as the scheme, so relative paths and local file addresses are
// turned down before a request is made.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

namespace oppanel {

class KOperationPanelDlg::Private
{
public:
    explicit Private(KOperationPanelDlg* owner)
        : q(owner)
    {}

    void initUi();
    void initButtons(const QList<OperationButtonConfig>& buttons);
    QWidget* questionnaireContent();
    void downloadPicture(const QString& url, const QString& path);
    void finishDownload(QNetworkReply* reply, const QString& path, bool isGif);
    void placeCornerMarks();
    // Side margins that centre `contentWidth` between the shadows of a dialog `width` wide.
    void centreContent(int width, int contentWidth);
    // Where the centred picture is painted: its label's place inside the dialog's box.
    QRect centrePictureArea() const;
    void setResultFrom(const OperationButtonConfig& button);
    QWidget* tipParent() const;
    QImage currentPicture() const;

    KOperationPanelDlg* q;
    OperationDialogConfig config;
    QPointer<PayRetainWidget> questionnaire;
    TipDataWeakPtr tipData;
    int resultCode = ResultNone;
    QPointer<KOperationButtonProp> picButtonProp;
    QPointer<QLabel> pictureLabel;
    QPointer<QMovie> movie;
    bool pressed = false;
    bool marksPlaced = false;
    QTimer* markTimer = nullptr;
    QNetworkAccessManager* network = nullptr;
};

void KOperationPanelDlg::Private::centreContent(int width, int contentWidth)
{
    // The layout lies inside the dialog's own margins, which may hold its shadow already.
    const QMargins shadow = q->shadowContentsMargins();
    const QMargins own = q->contentsMargins();
    const int side = qMax(0, (width - shadow.left() - shadow.right() - contentWidth) / 2);
    QMargins margins = q->mainLayout()->contentsMargins();
    margins.setLeft(qMax(0, shadow.left() - own.left()) + side);
    margins.setRight(qMax(0, shadow.right() - own.right()) + side);
    q->mainLayout()->setContentsMargins(margins);
}

QRect KOperationPanelDlg::Private::centrePictureArea() const
{
    if (!pictureLabel)
        return QRect();
    const QRect label(pictureLabel->mapTo(q, QPoint(0, 0)), pictureLabel->size());
    // The label may reach into the shadow of a narrow dialog: the picture stays in the box.
    return label.intersected(q->rect().marginsRemoved(q->shadowContentsMargins()));
}

// Null when the tip data has expired or its parent widget is gone; the button props are then
// created with a null tip parent.
QWidget* KOperationPanelDlg::Private::tipParent() const
{
    const TipDataPtr data = tipData.toStrongRef();
    return data ? data->tipInfo.parent.data() : nullptr;
}

// Later rules override earlier ones: closed by default, jumped for one of the three listed modes,
// and a positive opaction above both. An inner_browser button with opaction 0 gives ResultJumped,
// with opaction 7 it gives 7. The result follows the configuration, not whether doJump really
// opened something.
void KOperationPanelDlg::Private::setResultFrom(const OperationButtonConfig& button)
{
    resultCode = ResultClosed;
    static const QStringList jumping{QStringLiteral("inner_browser"), QStringLiteral("outer_browser"),
                                     QStringLiteral("presets")};
    for (const QString& mode : jumping) {
        if (button.jumpMode == KOperationHelper::jumpMode(mode))
            resultCode = ResultJumped;
    }
    if (button.opaction > 0)
        resultCode = button.opaction;
}

// Without options an error label takes the place of the questionnaire, and the questionnaire
// pointer stays null, which the close handler checks before it reads any answers.
QWidget* KOperationPanelDlg::Private::questionnaireContent()
{
    if (config.options.isEmpty()) {
        auto* widget = new QWidget;
        auto* layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new KLiteLabel(widget);
        label->setProperty(kSpyName, QLatin1String(kErrorLabelName));
        label->setText(KOperationPanelDlg::tr("something wrong"));
        layout->addWidget(label);
        return widget;
    }
    auto* widget = new PayRetainWidget(q);
    widget->setRandomOrder(config.showOrder.compare(QLatin1String(kRandomShow), Qt::CaseInsensitive) == 0);
    widget->setOptions(config.options);
    widget->setSubtitle(config.winExplain);
    widget->initUi();
    connect(widget, &PayRetainWidget::requestSizeChange, q, &KOperationPanelDlg::onRequestSizeChange);
    connect(widget, &PayRetainWidget::optionClicked, q, &KOperationPanelDlg::optionClicked);
    // Connection order matters: slots run in the order they were connected, so outside listeners
    // get the answers before onOptionSubmitSucc accepts the dialog.
    connect(widget, &PayRetainWidget::optionSubmit, q, &KOperationPanelDlg::optionSubmit);
    connect(widget, &PayRetainWidget::optionSubmit, q, &KOperationPanelDlg::onOptionSubmitSucc);
    questionnaire = widget;
    return widget;
}

void KOperationPanelDlg::Private::initUi()
{
    if (!config.btnExplain.isEmpty()) {
        auto* bottom = new QWidget(q);
        auto* row = new QHBoxLayout(bottom);
        row->setContentsMargins(0, kBottomTopMargin, 0, 0);
        row->addStretch(0); // the label takes the row
        auto* label = new KLiteLabel(bottom);
        label->setProperty(kSpyName, QLatin1String(kBottomLabelName));
        label->applyThemeClass(QLatin1String(kBottomTheme));
        label->setElideMode(KLiteLabel::ElideSingleLine);
        label->setText(config.btnExplain);
        label->setToolTip(config.btnExplain);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        label->setMinimumWidth(1);
        row->addWidget(label, 1);
        q->setCustomButtomWidget(bottom);
        q->updateCustomBottomWidget();
    }

    QWidget* content = nullptr;
    switch (config.winStyle) {
    case StyleNative: {
        q->setFixedWidth(KLiteStyle::dpiScaled(kNarrowWidth));
        // The explanation's fixed width fills the box between the shadows.
        centreContent(KLiteStyle::dpiScaled(kNarrowWidth), KLiteStyle::dpiScaled(kWinLabelWidth));
        content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        auto* row = new QHBoxLayout;
        auto* label = new KLiteLabel(content);
        label->setProperty(kSpyName, QLatin1String(kWinLabelName));
        label->applyThemeClass(QLatin1String(kTitleTheme));
        label->setFixedWidth(KLiteStyle::dpiScaled(kWinLabelWidth));
        label->setWordWrap(true);
        label->setElideMode(KLiteLabel::ElideMultiLine);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setText(config.winExplain);
        row->addWidget(label);
        layout->addLayout(row);
        break;
    }
    case StyleRetain:
        q->setFixedWidth(KLiteStyle::dpiScaled(kNarrowWidth));
        q->mainLayout()->setContentsMargins(
            q->shadowContentsMargins() +
            KLiteStyle::dpiScaledMargins(kRetainMarginSide, 0, kRetainMarginSide, kRetainMarginBottom));
        for (int i = 0; i < kButtonCount; ++i)
            q->setDlgButtonVisible(i, false);
        content = questionnaireContent();
        break;
    case StyleTextPicRight: {
        q->setFixedWidth(KLiteStyle::dpiScaled(kWideWidth));
        // Explanation and picture side by side fit between the shadows, neither over the other.
        centreContent(KLiteStyle::dpiScaled(kWideWidth),
                      KLiteStyle::dpiScaled(kTitleLabelWidth + kTextPicGap + kRightPicWidth));
        content = new QWidget;
        auto* layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(KLiteStyle::dpiScaled(kTextPicSpacing));
        texts->setContentsMargins(0, 0, 0, 0);
        auto* label = new KLiteLabel(content);
        label->setProperty(kSpyName, QLatin1String(kTitleLabelName));
        label->applyThemeClass(QLatin1String(kTitleTheme));
        label->setFixedWidth(KLiteStyle::dpiScaled(kTitleLabelWidth));
        label->setWordWrap(true);
        label->setElideMode(KLiteLabel::ElideMultiLine);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setText(config.winExplain);
        texts->addWidget(label);
        layout->addLayout(texts);
        layout->addStretch(1);
        auto* picture = new QLabel(content);
        picture->setProperty(kSpyName, QLatin1String(kPictureName));
        picture->setFixedSize(KLiteStyle::dpiScaledSize(kRightPicWidth, kRightPicHeight));
        layout->addWidget(picture);
        pictureLabel = picture;
        break;
    }
    case StyleTextPicCenter: {
        q->setFixedWidth(KLiteStyle::dpiScaled(kWideWidth));
        centreContent(KLiteStyle::dpiScaled(kWideWidth),
                      KLiteStyle::dpiScaled(kCenterPicWidth + kCenterPicRightMargin));
        content = new QWidget;
        auto* layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, KLiteStyle::dpiScaled(kCenterPicRightMargin), 0);
        auto* picture = new QLabel(content);
        picture->setProperty(kSpyName, QLatin1String(kPictureName));
        picture->setFixedSize(KLiteStyle::dpiScaledSize(kCenterPicWidth, kCenterPicHeight));
        layout->addWidget(picture);
        pictureLabel = picture;
        break;
    }
    case StylePurePic:
        q->setFixedSize(KLiteStyle::dpiScaledSize(kWideWidth, kPurePicHeight));
        for (int i = 0; i < kButtonCount; ++i)
            q->setDlgButtonVisible(i, false);
        q->mainLayout()->addStretch(1); // the close button stays at the top of the picture
        break;
    default:
        break;
    }
    if (content)
        q->setCustomContentWidget(content, -1, Qt::Alignment());

    if (!config.options.isEmpty() && q->mainLayout())
        q->mainLayout()->setSizeConstraint(QLayout::SetFixedSize);
    if (!config.winTitleIcon.isEmpty())
        q->setTitleIcon(KOnlineIcon::getIcon(config.winTitleIcon));
    const bool blankTitle =
        config.winTitle.isEmpty() || config.winStyle == StyleTextPicCenter || config.winStyle == StylePurePic;
    q->setMainTitle(blankTitle ? QStringLiteral(" ") : config.winTitle);
}

// Configuration i goes to dialog button i. With two entries, buttons 0 and 1 are set up and button
// 2 is hidden; an empty list hides all three, and entries after the third are ignored.
void KOperationPanelDlg::Private::initButtons(const QList<OperationButtonConfig>& buttons)
{
    bool used[kButtonCount] = {};
    QWidget* parentWidget = tipParent();
    for (int i = 0; i < kButtonCount && i < buttons.size(); ++i) {
        KLiteButton* button = q->getDlgButton(i);
        if (!button)
            continue;
        const OperationButtonConfig& buttonConfig = buttons.at(i);
        KOperationButtonProp* prop = KOperationHelper::createButtonProp(button, parentWidget, buttonConfig);
        // This property is the only link from button to configuration: onButtonClicked and
        // placeCornerMarks both find the prop through it.
        button->setProperty(KOperationButtonProp::kPropertyName, QVariant::fromValue(prop));
        button->setTextAlignment(Qt::AlignCenter);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setMinimumWidth(KLiteStyle::dpiScaled(kButtonMinWidth));
        button->setFixedHeight(KLiteStyle::dpiScaled(kButtonHeight));
        button->applyThemeClass(buttonConfig.style);
        button->setText(buttonConfig.text);
        used[i] = true;
    }
    for (int i = 0; i < kButtonCount; ++i) {
        if (!used[i])
            q->setDlgButtonVisible(i, false);
    }
    // Mode 0 means the picture has no jump. The prop then stays null and mouseReleaseEvent ignores
    // clicks on the picture.
    if (config.picButton.jumpMode != 0)
        picButtonProp = KOperationHelper::createButtonProp(q, parentWidget, config.picButton);
}

void KOperationPanelDlg::Private::downloadPicture(const QString& url, const QString& path)
{
    // An existing file counts as the finished picture. Since the file name comes from the address,
    // new content under the same address is not fetched while the old file is there.
    if (url.isEmpty() || QFileInfo::exists(path))
        return;
    const QUrl address(url);
    if (!isWebAddress(address)) {
        LogLine(KxLoggerLite::Warning(), AMBREL_TAG, "KOperationPanelDlg::downloadPicture",
                "picture address is not a web address, not downloaded")
            .addPair("scheme", address.scheme());
        return;
    }
    const bool isGif = isGifPath(path);
    if (!network)
        network = new QNetworkAccessManager(q);
    QNetworkReply* reply = network->get(QNetworkRequest(address));
    // A picture larger than the cap is dropped as soon as it is known to be.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 when the server sends no length, so the bytes received so far are
        // checked too. abort makes the reply finish with an error, which leads to the failure
        // branch of finishDownload.
        if (received > kMaxPictureBytes || total > kMaxPictureBytes)
            reply->abort();
    });
    // The dialog is the context object, so Qt drops this connection together with it.
    connect(reply, &QNetworkReply::finished, q,
            [this, reply, path, isGif] { finishDownload(reply, path, isGif); });
}

// Stores the downloaded bytes under path and announces it. The signal also goes out after a
// network error, so it does not prove that the file exists; updateOperationPic copes with a
// missing one. Empty, oversized, undecodable or unsaved data ends without a signal.
void KOperationPanelDlg::Private::finishDownload(QNetworkReply* reply, const QString& path, bool isGif)
{
    // Deferred, because this runs inside the reply's own finished signal.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        LogLine(KxLoggerLite::Warning(), AMBREL_TAG, "KOperationPanelDlg::downloadPicture",
                "picture download failed")
            .addPair("error", reply->errorString());
        Q_EMIT q->downLoadPicFinished(path);
        return;
    }
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes)
        return;
    // A GIF is saved byte for byte: going through QImage would keep a single frame and lose the
    // animation.
    if (isGif) {
        if (saveQByteArrayToFile(bytes, path))
            Q_EMIT q->downLoadPicFinished(path);
        return;
    }
    // Decoding proves that the data is a picture, and saving it again makes the content match the
    // suffix: JPEG data under a "png" path is stored as PNG.
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return;
    // QSaveFile puts the file in place only on commit. A half-written file must not appear under
    // this path, because downloadPicture would take it for a finished one.
    QSaveFile file(path);
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!file.open(QIODevice::WriteOnly))
        return;
    // A suffix Qt cannot write keeps the bytes as they came: they did decode.
    if (!image.save(&file, format.constData())) {
        file.cancelWriting();
        if (!saveQByteArrayToFile(bytes, path))
            return;
    } else if (!file.commit()) {
        return;
    }
    Q_EMIT q->downLoadPicFinished(path);
}

void KOperationPanelDlg::Private::placeCornerMarks()
{
    if (marksPlaced)
        return;
    marksPlaced = true;
    for (int i = 0; i < kButtonCount; ++i) {
        KLiteButton* button = q->getDlgButton(i);
        KOperationButtonProp* prop = KOperationButtonProp::fromWidget(button);
        if (!prop || prop->buttonConfig().mark.isEmpty())
            continue;
        auto* mark = new KLiteButton(q, KLiteThemeSupports::SizeTypeMedium);
        mark->setProperty(kSpyName, QLatin1String(kMarkName));
        mark->applyThemeClass(QLatin1String(kMarkTheme));
        mark->setEnabled(false);
        mark->setText(prop->buttonConfig().mark);
        mark->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        mark->resize(mark->sizeHint().width() + KLiteStyle::dpiScaled(kMarkExtraWidth),
                     mark->sizeHint().height());
        mark->setFixedHeight(KLiteStyle::dpiScaled(kMarkHeight));
        mark->setVisible(true);
        const int cap = QFontMetrics(button->font()).horizontalAdvance(QString::fromUtf8(kMarkReference)) +
                        KLiteStyle::dpiScaled(kMarkReferenceExtra);
        if (cap < mark->width())
            mark->setFixedWidth(cap);
        // In the dialog's coordinates: the mark is the dialog's child, the
        // button may lie in a row of its own.
        const QRect area(button->mapTo(q, QPoint(0, 0)), button->size());
        const QRect inside = button->contentsRect();
        const int captionTop = inside.top() + (inside.height() - button->fontMetrics().height()) / 2;
        const int reach = qBound(0, captionTop, KLiteStyle::dpiScaled(kMarkOverlap));
        mark->move(area.right() + 1 + KLiteStyle::dpiScaled(kMarkOverhang) - mark->width(),
                   area.top() + reach - mark->height());
        mark->raise();
    }
}

// A GIF gives the movie's current frame, or the file's first frame while no movie runs. Other
// pictures are read from disk on each call. The image is null until the file exists, and
// paintEvent then draws nothing extra.
QImage KOperationPanelDlg::Private::currentPicture() const
{
    const QString local = localPicturePath(config.winPic);
    if (isGifPath(local) && movie)
        return movie->currentImage();
    return QImage(local);
}

KOperationPanelDlg::KOperationPanelDlg(const TipDataWeakPtr& tipData, QWidget* parent)
    : KLiteContentDlg(0, parent)
    , d(std::make_unique<Private>(this))
{
    d->tipData = tipData;
    for (int i = 0; i < 3; ++i)
        setDlgButtonVisible(i, true);
    setTitleHitTest(true);
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    d->markTimer = new QTimer(this);
    d->markTimer->setObjectName(QLatin1String(kMarkTimerName));
    d->markTimer->setSingleShot(true);
    d->markTimer->setInterval(kCornerMarkDelayMs);
    connect(d->markTimer, &QTimer::timeout, this, [this] { d->placeCornerMarks(); });
}

KOperationPanelDlg::~KOperationPanelDlg() = default;

// The configuration is stored first because all the steps below read it. The download is
// asynchronous, so its result arrives after the widgets have been built.
void KOperationPanelDlg::applyConfig(const OperationDialogConfig& config)
{
    d->config = config;
    // A repeated call with the same slot adds no second connection, so one download causes one
    // picture update.
    connect(this, &KOperationPanelDlg::downLoadPicFinished, this, &KOperationPanelDlg::updateOperationPic,
            Qt::UniqueConnection);
    if (!config.winPic.isEmpty())
        d->downloadPicture(config.winPic, localPicturePath(config.winPic));
    d->initUi();
    d->initButtons(config.buttons);
    // Shows a picture cached by an earlier run without waiting for a download. The argument is
    // only a placeholder, as updateOperationPic works out the path itself.
    updateOperationPic(QString::fromLatin1(
        QCryptographicHash::hash(config.winPic.toLatin1(), QCryptographicHash::Md5).toHex()));
    // Not shown here: showPanel applies the modality before the first show.
}

OperationDialogConfig KOperationPanelDlg::config() const
{
    return d->config;
}

int KOperationPanelDlg::resultCode() const
{
    return d->resultCode;
}

void KOperationPanelDlg::showPanel(bool modal)
{
    // Qt applies a modality change to a visible window only at its next show.
    if (isVisible() && isModal() != modal)
        hide();
    setModal(modal);
    show();
}

PayRetainWidget* KOperationPanelDlg::questionnaire() const
{
    return d->questionnaire.data();
}

// Creates the two folders when they are missing, so a path can be written to right after this
// call. The name is the MD5 of the address, 32 hex digits, plus its suffix: the same address leads
// to the same file in each run.
QString KOperationPanelDlg::localPicturePath(const QString& url)
{
    QDir folder(qlx::dirs::officeHome());
    folder.mkpath(QLatin1String(kConfigsFolder));
    folder.cd(QLatin1String(kConfigsFolder));
    folder.mkpath(QLatin1String(kPictureFolder));
    folder.cd(QLatin1String(kPictureFolder));
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(url.toLatin1(), QCryptographicHash::Md5).toHex());
    return folder.filePath(QStringLiteral("%1.%2").arg(md5, pictureSuffix(url)));
}

bool KOperationPanelDlg::saveQByteArrayToFile(const QByteArray& bytes, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qint64 written = 0;
    // write may take fewer bytes than offered, so the loop goes on from where it stopped. A step
    // of 0 or -1 counts as failure and leaves an existing file untouched. Empty input skips the
    // loop and commits an empty file.
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step < 1) {
            LogLine(KxLoggerLite::Error(), AMBREL_TAG, "KOperationPanelDlg::saveQByteArrayToFile",
                    "save gif file failed")
                .addPair("filePath", path);
            file.cancelWriting();
            return false;
        }
        written += step;
    }
    return file.commit();
}

// Runs once from applyConfig and again when a download ends. It can be called before the file
// exists: the label then stays as it is, and the painted styles just repaint.
void KOperationPanelDlg::updateOperationPic(const QString& path)
{
    Q_UNUSED(path)
    const QString local = localPicturePath(d->config.winPic);
    const bool gif = isGifPath(local);
    if (d->config.winStyle == StyleTextPicRight && d->pictureLabel) {
        if (gif) {
            if (!QFileInfo::exists(local))
                return;
            // The label only displays the movie and does not own it; the dialog is its parent and
            // destroys it.
            auto* movie = new QMovie(local, QByteArray(), this);
            d->pictureLabel->setMovie(movie);
            movie->start();
            return;
        }
        const QImage image(local);
        if (image.isNull())
            return;
        d->pictureLabel->setPixmap(QPixmap::fromImage(
            image.scaled(d->pictureLabel->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        return;
    }
    if (d->config.winStyle == StyleTextPicCenter || d->config.winStyle == StylePurePic) {
        if (gif && QFileInfo::exists(local)) {
            // Replaces the movie of an earlier call, so that currentPicture takes its frames from
            // the new one.
            if (d->movie)
                d->movie->deleteLater();
            auto* movie = new QMovie(local, QByteArray(), this);
            // Nothing displays this movie by itself: each new frame has to trigger a repaint, in
            // which paintEvent fetches it.
            connect(movie, &QMovie::frameChanged, this, [this] { update(); });
            d->movie = movie;
            movie->start();
        }
        update();
    }
}

// The end point of the left, middle and right button slots. A button without a prop does nothing
// and leaves the dialog open.
void KOperationPanelDlg::onButtonClicked(KLiteButton* button)
{
    KOperationButtonProp* prop = KOperationButtonProp::fromWidget(button);
    if (!prop)
        return;
    prop->doJump();
    // Set before closing, so that whoever reacts to the dialog finishing already reads the right
    // code.
    d->setResultFrom(prop->buttonConfig());
    // The base version is called on purpose: this class's override would reset the result to
    // ResultClosed and report a click on the close button as well.
    KLiteContentDlg::onCloseButtonClicked();
    const QMap<QString, QString> fields{{QStringLiteral("nps"), QStringLiteral("null")},
                                        {QStringLiteral("click_btn"), button->text()},
                                        {QStringLiteral("jump_mode"), prop->buttonConfig().jumpModeName},
                                        {QStringLiteral("option_content"), button->text()}};
    Q_EMIT optionClicked(fields, QDateTime::currentMSecsSinceEpoch());
}

void KOperationPanelDlg::onOptionSubmitSucc()
{
    d->resultCode = ResultJumped;
    QWidget* anchor = parentWidget() ? parentWidget() : this;
    // Taken while the dialog is still open, for placing the toast if there is no parent.
    const QRect geometryBefore = geometry();
    accept();
    // The toast belongs to the dialog's parent, not to the dialog, which is about to be deleted
    // and would take the toast with it.
    auto* toast = new KLiteToastWidget(parentWidget(), Qt::Tool);
    toast->setProperty(kSpyName, QLatin1String(kToastName));
    toast->setAttribute(Qt::WA_DeleteOnClose);
    toast->setToastType(KLiteToastWidget::IconSuccess, KLiteToastWidget::MessageSuccess);
    toast->setAutoHideInterval(kThanksToastMs);
    toast->setText(tr("submit successfully,thanks."));
    if (anchor == this) {
        // Without a parent the toast takes the dialog's place.
        toast->adjustSize();
        toast->move(geometryBefore.center() - QPoint(toast->width() / 2, toast->height() / 2));
        toast->show();
        return;
    }
    toast->showCentered(anchor);
}

void KOperationPanelDlg::onRequestSizeChange()
{
    updateFrameSize();
}

void KOperationPanelDlg::onLeftButtonClicked()
{
    if (KLiteButton* button = getDlgButton(ButtonLeft))
        onButtonClicked(button);
}

void KOperationPanelDlg::onMiddleButtonClicked()
{
    if (KLiteButton* button = getDlgButton(ButtonMiddle))
        onButtonClicked(button);
}

void KOperationPanelDlg::onRightButtonClicked()
{
    if (KLiteButton* button = getDlgButton(ButtonRight))
        onButtonClicked(button);
}

void KOperationPanelDlg::onCloseButtonClicked()
{
    d->resultCode = ResultClosed;
    KLiteContentDlg::onCloseButtonClicked();
    // Answers ticked so far are reported even when the user closes the dialog, with a timing value
    // that tells this case apart. This emits the dialog's own signal, not the questionnaire's, so
    // onOptionSubmitSucc does not run and no thanks appear. The other reason is sent only while
    // its option is enabled.
    if (!d->config.options.isEmpty() && d->questionnaire) {
        Q_EMIT optionSubmit(d->questionnaire->selectedReasons(),
                            d->questionnaire->isOtherReasonEnabled() ? d->questionnaire->otherReason()
                                                                     : QString(),
                            QLatin1String(kCloseTiming));
    }
    const QMap<QString, QString> fields{{QStringLiteral("nps"), QStringLiteral("null")},
                                        {QStringLiteral("click_btn"), QStringLiteral("close")},
                                        {QStringLiteral("jump_mode"), QStringLiteral("right_close")},
                                        {QStringLiteral("option_content"), QStringLiteral("close")}};
    Q_EMIT optionClicked(fields, QDateTime::currentMSecsSinceEpoch());
}

void KOperationPanelDlg::paintEvent(QPaintEvent* event)
{
    KLiteContentDlg::paintEvent(event);
    const int style = d->config.winStyle;
    if (style != StyleTextPicCenter && style != StylePurePic)
        return;
    const QImage picture = d->currentPicture();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (style == StylePurePic) {
        const QMargins margins = shadowContentsMargins();
        const QSize area = size().shrunkBy(margins);
        painter.drawImage(QPoint(margins.left(), margins.top()),
                          picture.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        return;
    }
    // Inside its label's place, above the button row, in proportion and centred.
    const QRect area = d->centrePictureArea();
    if (area.isEmpty())
        return;
    const QImage scaled = picture.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(area.topLeft() +
                          QPoint((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2),
                      scaled);
}

void KOperationPanelDlg::showEvent(QShowEvent* event)
{
    KLiteContentDlg::showEvent(event);
    d->markTimer->start();
    Q_EMIT showed(QDateTime::currentMSecsSinceEpoch());
}

void KOperationPanelDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        d->pressed = true;
    KLiteContentDlg::mousePressEvent(event);
}

void KOperationPanelDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Any move between press and release cancels the click, so dragging the dialog by its picture
    // does not open the link.
    d->pressed = false;
    KLiteContentDlg::mouseMoveEvent(event);
}

void KOperationPanelDlg::mouseReleaseEvent(QMouseEvent* event)
{
    KLiteContentDlg::mouseReleaseEvent(event);
    // The click is worked out before the flag is cleared, and the flag is cleared for each
    // release, so a press never carries over to a later one.
    const bool click = d->pressed && event->button() == Qt::LeftButton;
    d->pressed = false;
    if (!click || d->config.winStyle != StylePurePic || !d->picButtonProp)
        return;
    // A copy, so that the result and the report do not depend on the prop after the jump.
    const OperationButtonConfig picButton = d->picButtonProp->buttonConfig();
    d->picButtonProp->doJump();
    d->setResultFrom(picButton);
    KLiteContentDlg::onCloseButtonClicked();
    const QMap<QString, QString> fields{{QStringLiteral("click_btn"), picButton.text},
                                        {QStringLiteral("jump_mode"), picButton.jumpModeName},
                                        {QStringLiteral("option_content"), picButton.text}};
    Q_EMIT optionClicked(fields, QDateTime::currentMSecsSinceEpoch());
}

} // namespace oppanel
