/*
 * Builds a modal message dialog from a title row, a content area and a bottom row of three
 * buttons, and reports which button was clicked. The constructor creates every row with the dialog
 * buttons hidden; callers then fill in texts and show the buttons they need. Each dialog button's
 * click is first recorded in doneButton and then handed to a virtual slot, which by default ends
 * the dialog. When dialogs are driven by a test, exec queues a step that describes the dialog,
 * records it and presses a button in the user's place.
 */
#include "vmolite/widgets/klitecontentdlg.h"

#include "testing/dialogtesting.h"
#include "vmolite/widgets/kdrawhelper.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitelabel.h"
#include "vmolite/widgets/klitestyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The sizes here are unscaled; they go through the KLiteStyle scaling helpers where they are used.
constexpr int kMinimumWidth = 360;
constexpr int kPadding = 20;
constexpr int kTitleHeight = 40;
constexpr int kIconSize = 20;
constexpr int kCloseSize = 24;
constexpr int kButtonSpacing = 8;
constexpr int kButtonCount = 3;
const char kCloseGlyph[] = "\u00D7";

// Both tables are indexed by DlgButton and need kButtonCount entries, since the constructor walks
// them together with the buttons.
const char* const kButtonNames[] = {"KLiteContentDlg_leftButton", "KLiteContentDlg_middleButton",
                                    "KLiteContentDlg_rightButton"};
const char* const kButtonThemes[] = {"KLiteButton_General", "KLiteButton_Text_Assist",
                                     "KLiteButton_Text_Assist"};

// The state mark before the title, drawn once as a pixmap.
QIcon stateIcon(int iconType)
{
    // The null icon makes setTitleIcon hide the icon label, so the title moves to the row's start.
    if (iconType <= 0)
        return QIcon();
    const int size = KLiteStyle::dpiScaled(kIconSize);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    static const QColor colours[] = {QColor(0x41, 0x7F, 0xF9), QColor(0xFF, 0x9A, 0x2E),
                                     QColor(0xF5, 0x4A, 0x45), QColor(0x41, 0x7F, 0xF9),
                                     QColor(0x1D, 0xB9, 0x6B)};
    painter.setPen(Qt::NoPen);
    // Types start at 1 and the table at 0: type 2 takes entry 1, the orange one. Types above 5 are
    // held at the last entry, but only type 5 itself gets the check mark below.
    painter.setBrush(colours[qBound(0, iconType - 1, 4)]);
    painter.drawEllipse(pixmap.rect());
    painter.setPen(Qt::white);
    QFont font;
    font.setBold(true);
    font.setPixelSize(size * 3 / 4);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter,
                     iconType == 5 ? QStringLiteral("\u2713") : QStringLiteral("!"));
    return QIcon(pixmap);
}

} // namespace

class KLiteContentDlg::Private
{
public:
    int iconType = 0;
    QVBoxLayout* main = nullptr;
    QLabel* titleIconLabel = nullptr;
    KLiteLabel* titleLabel = nullptr;
    KLiteButton* closeButton = nullptr;
    KLiteLabel* contentLabel = nullptr;
    QVBoxLayout* contentArea = nullptr;
    QHBoxLayout* bottomRow = nullptr;
    // Guarded pointers, because these widgets may be destroyed elsewhere; they then read as null
    // instead of dangling.
    QPointer<QWidget> customContent;
    QPointer<QWidget> customBottom;
    KLiteButton* buttons[kButtonCount] = {};
    // Kept apart from the label, which holds only a pixmap, so that titleIcon can give back the
    // icon that was set.
    QIcon titleIcon;
    bool titleHitTest = false;
    // Invalid until set; mousePressEvent then uses the full-width title strip.
    QSize titleHitTestSize;
    bool dragging = false;
    // Cursor position relative to the window's top-left at the press; meaningful only while
    // dragging.
    QPoint dragOffset;
    int defaultButton = -1;
    int doneButton = -1;
};

KLiteContentDlg::KLiteContentDlg(int iconType, QWidget* parent)
    : KLiteDialog(parent)
    , d(std::make_unique<Private>())
{
    d->iconType = iconType;
    d->main = new QVBoxLayout(this);
    // The layout covers the whole window including the shadow's margin, so that margin is added to
    // the padding. The top padding is 0 because the title row brings its own minimum height.
    d->main->setContentsMargins(shadowContentsMargins() +
                                KLiteStyle::dpiScaledMargins(kPadding, 0, kPadding, kPadding));
    d->main->setSpacing(KLiteStyle::dpiScaled(12));

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(KLiteStyle::dpiScaled(kButtonSpacing));
    d->titleIconLabel = new QLabel(this);
    d->titleIconLabel->setFixedSize(KLiteStyle::dpiScaledSize(kIconSize, kIconSize));
    d->titleLabel = new KLiteLabel(this);
    QFont titleFont = d->titleLabel->font();
    titleFont.setBold(true);
    d->titleLabel->setFont(titleFont);
    d->titleLabel->setMinimumHeight(KLiteStyle::dpiScaled(kTitleHeight));
    d->closeButton = new KLiteButton(this, KLiteThemeSupports::SizeTypeMedium);
    d->closeButton->setText(QString::fromUtf8(kCloseGlyph));
    d->closeButton->setFixedSize(KLiteStyle::dpiScaledSize(kCloseSize, kCloseSize));
    d->closeButton->setProperty("qtspyName", QStringLiteral("KLiteContentDlg_closeButton"));
    titleRow->addWidget(d->titleIconLabel);
    titleRow->addWidget(d->titleLabel, 1);
    titleRow->addWidget(d->closeButton);
    d->main->addLayout(titleRow);
    // Must come after the icon label has its fixed size, as setTitleIcon renders the pixmap at
    // that size.
    setTitleIcon(stateIcon(iconType));

    d->contentArea = new QVBoxLayout;
    d->contentArea->setContentsMargins(0, 0, 0, 0);
    d->contentLabel = new KLiteLabel(this);
    d->contentLabel->setWordWrap(true);
    d->contentLabel->hide();
    d->contentArea->addWidget(d->contentLabel);
    d->main->addLayout(d->contentArea, 1);

    d->bottomRow = new QHBoxLayout;
    d->bottomRow->setSpacing(KLiteStyle::dpiScaled(kButtonSpacing));
    // Pushes the buttons to the right. It has to stay the first item of the row, because
    // setCustomButtomWidget inserts before it and then addresses it as item 1.
    d->bottomRow->addStretch(1);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new KLiteButton(this, KLiteThemeSupports::SizeTypeMedium);
        button->setProperty("qtspyName", QLatin1String(kButtonNames[i]));
        button->applyThemeClass(QLatin1String(kButtonThemes[i]));
        button->hide();
        d->buttons[i] = button;
        d->bottomRow->addWidget(button);
    }
    d->main->addLayout(d->bottomRow);
    setMinimumWidth(KLiteStyle::dpiScaled(kMinimumWidth));

    // The button is recorded before the slot runs, so an override, or code reacting to the
    // dialog's end, can already read it through gainDoneBtnType. The slots are called from lambdas
    // as virtual methods, so a subclass's version is the one that runs.
    connect(d->buttons[ButtonLeft], &QAbstractButton::clicked, this, [this] {
        d->doneButton = ButtonLeft;
        onLeftButtonClicked();
    });
    connect(d->buttons[ButtonMiddle], &QAbstractButton::clicked, this, [this] {
        d->doneButton = ButtonMiddle;
        onMiddleButtonClicked();
    });
    connect(d->buttons[ButtonRight], &QAbstractButton::clicked, this, [this] {
        d->doneButton = ButtonRight;
        onRightButtonClicked();
    });
    connect(d->closeButton, &QAbstractButton::clicked, this, [this] { onCloseButtonClicked(); });
}

KLiteContentDlg::~KLiteContentDlg() = default;

int KLiteContentDlg::iconType() const
{
    return d->iconType;
}

void KLiteContentDlg::setTitleIcon(const QIcon& icon)
{
    d->titleIcon = icon;
    d->titleIconLabel->setPixmap(icon.pixmap(d->titleIconLabel->size()));
    // A null icon hides the label, so it takes no room in the row.
    d->titleIconLabel->setVisible(!icon.isNull());
}

QIcon KLiteContentDlg::titleIcon() const
{
    return d->titleIcon;
}

void KLiteContentDlg::setMainTitle(const QString& title)
{
    d->titleLabel->setText(title);
    setWindowTitle(title);
}

QString KLiteContentDlg::mainTitle() const
{
    return d->titleLabel->text();
}

void KLiteContentDlg::setContent(const QString& content)
{
    d->contentLabel->setText(content);
    // While a custom widget is in place the text is stored but stays hidden, so content still
    // returns it.
    d->contentLabel->setVisible(!content.isEmpty() && !d->customContent);
}

QString KLiteContentDlg::content() const
{
    return d->contentLabel->text();
}

void KLiteContentDlg::setCustomContentWidget(QWidget* widget, int stretch, Qt::Alignment alignment)
{
    // The old widget is deleted later rather than at once, so it can be replaced from one of its
    // own signal handlers. Passing the same widget again must not delete it.
    if (d->customContent && d->customContent != widget)
        d->customContent->deleteLater();
    d->customContent = widget;
    // Also hidden when null is passed; the text then comes back with the next setContent that is
    // not empty.
    d->contentLabel->hide();
    if (!widget)
        return;
    widget->setParent(this);
    // The header's default stretch of -1 becomes 0 here.
    d->contentArea->addWidget(widget, qMax(0, stretch), alignment);
    widget->show();
}

QWidget* KLiteContentDlg::customContentWidget() const
{
    return d->customContent;
}

void KLiteContentDlg::setCustomButtomWidget(QWidget* widget, Qt::Alignment alignment)
{
    if (d->customBottom && d->customBottom != widget)
        d->customBottom->deleteLater();
    d->customBottom = widget;
    if (!widget)
        return;
    widget->setParent(this);
    // Inserting at 0 moves the constructor's stretch from item 0 to item 1, which is why the next
    // call addresses 1.
    d->bottomRow->insertWidget(0, widget, 1, alignment);
    // The widget takes the room the stretch before the buttons had.
    d->bottomRow->setStretch(1, 0);
    widget->show();
}

QWidget* KLiteContentDlg::customBottomWidget() const
{
    return d->customBottom;
}

void KLiteContentDlg::updateCustomBottomWidget()
{
    // Tells the layout that the widget's size hint may have changed; the row's own cached sizes
    // are dropped as well.
    if (d->customBottom)
        d->customBottom->updateGeometry();
    d->bottomRow->invalidate();
}

KLiteButton* KLiteContentDlg::getDlgButton(int index) const
{
    // Callers rely on this check: setDefaultButton and drive pass on indexes they were given, and
    // keyPressEvent passes -1 when there is no default button.
    if (index < 0 || index >= kButtonCount)
        return nullptr;
    return d->buttons[index];
}

void KLiteContentDlg::setDlgButtonVisible(int index, bool visible)
{
    if (KLiteButton* button = getDlgButton(index))
        button->setVisible(visible);
}

void KLiteContentDlg::setCloseButtonVisible(bool visible)
{
    d->closeButton->setVisible(visible);
}

bool KLiteContentDlg::isCloseButtonVisible() const
{
    // Asks for the button's own hidden flag, since isVisible would be false as long as the dialog
    // itself is not shown.
    return !d->closeButton->isHidden();
}

void KLiteContentDlg::setTitleHitTest(bool on)
{
    d->titleHitTest = on;
}

bool KLiteContentDlg::titleHitTest() const
{
    return d->titleHitTest;
}

void KLiteContentDlg::setTitleHitTestSize(const QSize& size)
{
    d->titleHitTestSize = size;
}

QSize KLiteContentDlg::titleHitTestSize() const
{
    return d->titleHitTestSize;
}

QVBoxLayout* KLiteContentDlg::mainLayout() const
{
    return d->main;
}

void KLiteContentDlg::setTextFormat(Qt::TextFormat format)
{
    // Title and content share one format, so textFormat can answer from the content label alone.
    d->titleLabel->setTextFormat(format);
    d->contentLabel->setTextFormat(format);
}

Qt::TextFormat KLiteContentDlg::textFormat() const
{
    return d->contentLabel->textFormat();
}

void KLiteContentDlg::setDefaultButton(int index)
{
    // An index without a button, such as 7, is stored as -1, so the getter returns either a usable
    // index or -1.
    d->defaultButton = getDlgButton(index) ? index : -1;
}

int KLiteContentDlg::defaultButton() const
{
    return d->defaultButton;
}

int KLiteContentDlg::gainDoneBtnType() const
{
    return d->doneButton;
}

namespace {

platform::testing::ModalDialogRun describe(const KLiteContentDlg* dialog)
{
    // Copies everything out of the dialog, so the record stays valid after the dialog has closed
    // or been deleted.
    platform::testing::ModalDialogRun run;
    run.iconType = dialog->iconType();
    run.hasParent = dialog->parentWidget() != nullptr;
    run.title = dialog->mainTitle();
    run.content = dialog->content();
    run.themeClass = dialog->themeClass();
    for (int i = 0; i < kButtonCount; ++i) {
        KLiteButton* button = dialog->getDlgButton(i);
        // A hidden button adds an empty string instead of being left out, which keeps list
        // positions equal to button indexes.
        run.buttonTexts.append(button->isHidden() ? QString() : button->text());
    }
    run.defaultButton = dialog->defaultButton();
    run.closeButtonVisible = dialog->isCloseButtonVisible();
    run.titleHitTest = dialog->titleHitTest();
    run.titleHitTestSize = dialog->titleHitTestSize();
    run.deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    run.hasTitleIcon = !dialog->titleIcon().isNull();
    return run;
}

// Plays the user on a driven dialog: the hook sees it, then the press closes it.
void drive(QPointer<KLiteContentDlg> dialog)
{
    if (!dialog)
        return;
    if (const platform::testing::ModalDialogHook hook = platform::testing::modalDialogHook())
        hook(dialog);
    // The hook may have closed or even deleted the dialog, so both are checked again before it is
    // used.
    if (!dialog || !dialog->isVisible())
        return;
    platform::testing::ModalDialogRun run = describe(dialog);
    int press = platform::testing::takeDialogPress();
    KLiteButton* button = dialog->getDlgButton(press);
    // A press that matches no shown button turns into Esc, so the dialog is still sent something
    // to end it. With the middle button hidden, a queued 1 ends up here.
    if (!button || button->isHidden())
        press = platform::testing::kDialogPressEsc;
    run.press = press;
    // Recorded before the press, because closing can destroy the dialog and a click handler may
    // open another one.
    platform::testing::recordModalDialogRun(run);
    if (press == platform::testing::kDialogPressEsc) {
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
        // It passes through keyPressEvent to QDialog, which rejects.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &escape);
    } else {
        dialog->getDlgButton(press)->click();
    }
}

} // namespace

int KLiteContentDlg::exec()
{
    // Cleared on every run, so a dialog shown again does not report the button of its previous
    // run.
    d->doneButton = -1;
    if (platform::testing::modalDialogsDriven()) {
        QPointer<KLiteContentDlg> self(this);
        // The timer can fire only once the event loop started by the base exec is running, so the
        // dialog is already shown when drive looks at it. With this as the context object, the
        // call is dropped if the dialog dies first.
        QTimer::singleShot(0, this, [self] { drive(self); });
    }
    return KLiteDialog::exec();
}

void KLiteContentDlg::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Handled here because QDialog's own Enter handling looks for a QPushButton, and KLiteButton
    // derives from QAbstractButton. Without a visible default button the key goes on to the base
    // class, as Esc does.
    KLiteButton* button = getDlgButton(d->defaultButton);
    if (enter && event->modifiers() == Qt::NoModifier && button && !button->isHidden()) {
        button->click();
        return;
    }
    KLiteDialog::keyPressEvent(event);
}

void KLiteContentDlg::onLeftButtonClicked()
{
    accept();
}

void KLiteContentDlg::onMiddleButtonClicked()
{
    // Differs from QDialog's Accepted (1) and Rejected (0), so exec's result tells the middle
    // button apart.
    done(2);
}

void KLiteContentDlg::onRightButtonClicked()
{
    reject();
}

void KLiteContentDlg::onCloseButtonClicked()
{
    reject();
}

void KLiteContentDlg::mousePressEvent(QMouseEvent* event)
{
    const QRect client = clientRect();
    // Measured from the box's corner, not the window's, so the shadow margin does not start a
    // drag.
    const QSize area = d->titleHitTestSize.isValid()
                           ? d->titleHitTestSize
                           : QSize(client.width(), KLiteStyle::dpiScaled(kTitleHeight));
    if (d->titleHitTest && event->button() == Qt::LeftButton &&
        QRect(client.topLeft(), area).contains(event->pos())) {
        d->dragging = true;
        // Example: with the window at (400, 280) and a press at (500, 300) the offset is (100,
        // 20); moving the cursor to (520, 310) puts the window at (420, 290).
        d->dragOffset = event->globalPos() - frameGeometry().topLeft();
    }
    KLiteDialog::mousePressEvent(event);
}

void KLiteContentDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (d->dragging)
        move(event->globalPos() - d->dragOffset);
    KLiteDialog::mouseMoveEvent(event);
}

void KLiteContentDlg::mouseReleaseEvent(QMouseEvent* event)
{
    d->dragging = false;
    KLiteDialog::mouseReleaseEvent(event);
}
