#include "oppanel/widgets/payretainwidget.h"

#include "oppanel/widgets/payretainbutton.h"

#include "tuning/moduleknobs.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitelabel.h"
#include "vmolite/widgets/kliterichtexteditor.h"
#include "vmolite/widgets/klitestyle.h"
#include "vmolite/widgets/klitetoastwidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <optional>

namespace {

const char kSpyName[] = "qtspyName";
const char kSubtitleName[] = "PayRetainWidgetPrivate_explainLbl";
const char kReasonButtonName[] = "PayRetainWidgetPrivate_reasonBtn_%1";
const char kEditorName[] = "PayRetainWidgetPrivate_otherReasonEditor_";
const char kSubmitName[] = "PayRetainWidgetPrivate_submitBtn_";
const char kToastName[] = "PayRetainWidgetPrivate_submitTip_";
const char kSubtitleTheme[] = "KOpPayRetain_Subtitle";
const char kOptionTheme[] = "KOpPayRetain_Option";
const char kSubmitTheme[] = "KOpPayRetain_Submit";
const char kSubmitTiming[] = "optionpage_submit";

constexpr int kColumns = 3;
constexpr int kSpacing = 16;
constexpr int kColumnSpacing = 10;
constexpr int kSubtitleHeight = 25;
constexpr int kOptionWidth = 120;
constexpr int kOptionHeight = 32;
constexpr int kEditorHeight = 76;
constexpr int kSubmitWidth = 240;
constexpr int kSubmitHeight = 36;
constexpr int kSubmitTopMargin = 6;

// One generator for the process, seeded once from the time (unless a seed is set).
QRandomGenerator& shuffleGenerator()
{
    static QRandomGenerator generator{quint32(QDateTime::currentMSecsSinceEpoch())};
    return generator;
}

} // namespace

namespace oppanel {

class PayRetainWidget::Private
{
public:
    explicit Private(PayRetainWidget* owner)
        : q(owner)
    {}

    QString othersCaption() const { return PayRetainWidget::tr("others"); }
    QString placeholder() const { return PayRetainWidget::tr("other reason. max to input 200 characters."); }
    // The option is recognised by caption, not by position, so a configured option whose text
    // equals the translated "others" in any letter case is treated as the free-text one too.
    bool isOthers(const QString& caption) const
    {
        return caption.compare(othersCaption(), Qt::CaseInsensitive) == 0;
    }
    bool othersChecked() const;
    // Empty when the submission may go.
    QString checkSubmit() const;
    void showWarning(const QString& message);

    PayRetainWidget* q;
    bool randomOrder = false;
    QStringList options;
    QString subtitle;
    QButtonGroup* group = nullptr;
    KLiteRichTextEditor* editor = nullptr;
    KLiteButton* submitButton = nullptr;
    // Guarded because the toast deletes itself when closed; the pointer is then null.
    QPointer<KLiteToastWidget> warningToast;
    QStringList captions;
};

bool PayRetainWidget::Private::othersChecked() const
{
    for (QAbstractButton* button : group->buttons()) {
        if (button->isChecked() && isOthers(button->text()))
            return true;
    }
    return false;
}

// With "others" ticked only the text decides, even when further options are ticked; without it one
// ticked option is enough. The text is not trimmed, and both limits are inclusive: 1 character is
// refused, 2 and 200 pass, 201 is refused.
QString PayRetainWidget::Private::checkSubmit() const
{
    if (othersChecked()) {
        const QString text = editor ? editor->toPlainText() : QString();
        if (text.isEmpty())
            return PayRetainWidget::tr("please input other reason.");
        if (text.size() < kMinOtherReasonLength)
            return PayRetainWidget::tr("please input %1 characters.").arg(kMinOtherReasonLength);
        if (text.size() > kMaxOtherReasonLength)
            return PayRetainWidget::tr("beyond %1 characters.").arg(kMaxOtherReasonLength);
        return QString();
    }
    for (QAbstractButton* button : group->buttons()) {
        if (button->isChecked())
            return QString();
    }
    return PayRetainWidget::tr("please select one reason.");
}

void PayRetainWidget::Private::showWarning(const QString& message)
{
    // Hiding alone would not free the old toast, since WA_DeleteOnClose acts on close, so it is
    // deleted here and at most one warning exists at a time.
    if (warningToast) {
        warningToast->hide();
        delete warningToast.data();
    }
    auto* toast = new KLiteToastWidget(q, Qt::Tool);
    toast->setProperty(kSpyName, QLatin1String(kToastName));
    toast->setAttribute(Qt::WA_DeleteOnClose);
    toast->setToastType(KLiteToastWidget::IconWarning, KLiteToastWidget::MessageWarning);
    toast->setAutoHideInterval(kWarningToastMs);
    toast->setText(message);
    toast->showCentered(q);
    warningToast = toast;
}

PayRetainWidget::PayRetainWidget(QWidget* parent)
    : KLiteWidget(parent)
    , d(std::make_unique<Private>(this))
{}

PayRetainWidget::~PayRetainWidget() = default;

void PayRetainWidget::setRandomOrder(bool random)
{
    d->randomOrder = random;
}

void PayRetainWidget::setOptions(const QStringList& options)
{
    d->options = options;
}

void PayRetainWidget::setSubtitle(const QString& subtitle)
{
    d->subtitle = subtitle;
}

void PayRetainWidget::initUi()
{
    if (d->group)
        return;
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->setSpacing(KLiteStyle::dpiScaled(kSpacing));
    layout->setContentsMargins(0, 0, 0, 0);

    auto* subtitle = new KLiteLabel(this);
    subtitle->setProperty(kSpyName, QLatin1String(kSubtitleName));
    subtitle->applyThemeClass(QLatin1String(kSubtitleTheme));
    subtitle->setFixedHeight(KLiteStyle::dpiScaled(kSubtitleHeight));
    subtitle->setText(d->subtitle);
    layout->addWidget(subtitle);

    auto* columnsRow = new QHBoxLayout;
    columnsRow->setSpacing(KLiteStyle::dpiScaled(kColumnSpacing));
    columnsRow->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(columnsRow);

    d->group = new QButtonGroup(this);
    d->group->setExclusive(false);
    connect(d->group, qOverload<QAbstractButton*, bool>(&QButtonGroup::buttonToggled), this,
            &PayRetainWidget::onButtonToggled);

    QStringList captions = d->options;
    if (d->randomOrder && captions.size() > 1) {
        const std::optional<quint32> seed = platform::tuning::retainShuffleSeed().get();
        QRandomGenerator seeded = seed ? QRandomGenerator(*seed) : QRandomGenerator();
        QRandomGenerator& generator = seed ? seeded : shuffleGenerator();
        for (int i = captions.size() - 1; i >= 1; --i)
            captions.swapItemsAt(i, int(generator.bounded(i + 1)));
    }
    captions.append(d->othersCaption());
    d->captions = captions;

    // Column c holds the options c, c + 3, ...; a column is made only when it holds one.
    for (int column = 0; column < kColumns && column < captions.size(); ++column) {
        if (column > 0)
            columnsRow->addStretch(1);
        auto* columnLayout = new QVBoxLayout;
        columnLayout->setSpacing(KLiteStyle::dpiScaled(kColumnSpacing));
        columnLayout->setContentsMargins(0, 0, 0, 0);
        for (int i = column; i < captions.size(); i += kColumns) {
            auto* button = new PayRetainButton(this, KLiteThemeSupports::SizeTypeMedium);
            button->setProperty(kSpyName, QString::fromLatin1(kReasonButtonName).arg(i));
            button->applyThemeClass(QLatin1String(kOptionTheme));
            button->setContentsMargins(0, 0, 0, 0);
            button->setIconTextSpacing(1);
            button->setCheckable(true);
            button->setFixedSize(KLiteStyle::dpiScaledSize(kOptionWidth, kOptionHeight));
            button->setText(captions.at(i));
            d->group->addButton(button);
            columnLayout->addWidget(button);
        }
        columnLayout->addStretch(1);
        columnsRow->addLayout(columnLayout);
    }

    d->editor = new KLiteRichTextEditor(this, true);
    d->editor->setProperty(kSpyName, QLatin1String(kEditorName));
    d->editor->setFixedHeight(KLiteStyle::dpiScaled(kEditorHeight));
    d->editor->setPlaceholderText(d->placeholder());
    d->editor->setEnabled(false);
    d->editor->hide();
    layout->addWidget(d->editor);

    auto* submitRow = new QHBoxLayout;
    submitRow->setContentsMargins(0, KLiteStyle::dpiScaled(kSubmitTopMargin), 0, 0);
    submitRow->addStretch(1);
    d->submitButton = new KLiteButton(this, KLiteThemeSupports::SizeTypeMedium);
    d->submitButton->setProperty(kSpyName, QLatin1String(kSubmitName));
    d->submitButton->applyThemeClass(QLatin1String(kSubmitTheme));
    d->submitButton->setEnabled(false);
    d->submitButton->setFixedSize(KLiteStyle::dpiScaledSize(kSubmitWidth, kSubmitHeight));
    d->submitButton->setText(tr("submit"));
    connect(d->submitButton, &QAbstractButton::clicked, this, &PayRetainWidget::onSumbit);
    submitRow->addWidget(d->submitButton);
    submitRow->addStretch(1);
    layout->addLayout(submitRow);
}

QStringList PayRetainWidget::selectedReasons() const
{
    QStringList reasons;
    if (!d->group)
        return reasons;
    for (QAbstractButton* button : d->group->buttons()) {
        const QString caption = button->text();
        if (button->isChecked() && !caption.isEmpty() && !d->isOthers(caption))
            reasons << caption;
    }
    return reasons;
}

bool PayRetainWidget::isOtherReasonEnabled() const
{
    return d->editor && d->editor->isEnabled();
}

// Returns the editor's text even while the editor is disabled, when it may be the placeholder
// sentence; onSumbit therefore checks isOtherReasonEnabled first.
QString PayRetainWidget::otherReason() const
{
    return d->editor ? d->editor->toPlainText() : QString();
}

QStringList PayRetainWidget::optionCaptions() const
{
    return d->captions;
}

// Needs initUi to have run, since the group and the submit button are used without a check.
void PayRetainWidget::onButtonToggled(QAbstractButton* button, bool checked)
{
    if (!button)
        return;
    bool any = false;
    for (QAbstractButton* option : d->group->buttons())
        any = any || option->isChecked();
    d->submitButton->setEnabled(any);

    const QString caption = button->text();
    if (checked) {
        const QMap<QString, QString> fields{
            {QStringLiteral("nps"), QStringLiteral("null")},
            {QStringLiteral("click_btn"), caption},
            {QStringLiteral("jump_mode"), QStringLiteral("paytipclose_option")},
            {QStringLiteral("win_page"), QStringLiteral("option-selector")},
            {QStringLiteral("option_content"), caption}};
        Q_EMIT optionClicked(fields, QDateTime::currentMSecsSinceEpoch());
    }
    if (!d->isOthers(caption) || !d->editor)
        return;
    d->editor->setEnabled(checked);
    d->editor->setVisible(checked);
    // Emitted after the visibility change, so that a receiver can measure the new layout.
    Q_EMIT requestSizeChange();
    // Unticking writes the placeholder into the editor as real text, replacing what the user
    // typed. The next tick clears that text, as it would otherwise pass the length check and be
    // submitted as a reason.
    if (checked && d->editor->toPlainText() == d->placeholder())
        d->editor->clear();
    else if (!checked)
        d->editor->setPlainText(d->placeholder());
}

void PayRetainWidget::onSumbit()
{
    if (!d->group)
        return;
    const QString message = d->checkSubmit();
    if (!message.isEmpty()) {
        d->showWarning(message);
        return;
    }
    // Since selectedReasons leaves "others" out, a submission with only "others" ticked has an
    // empty list and its text in the second argument.
    Q_EMIT optionSubmit(selectedReasons(), isOtherReasonEnabled() ? otherReason() : QString(),
                        QLatin1String(kSubmitTiming));
}

} // namespace oppanel
