// Reasons questionnaire: option columns and order, the free-text reason's
// editor, what a submission checks and what it reports, the option pictures.

#include "paneltest.h"

#include "oppanel/tessaromgr.h"
#include "oppanel/widgets/payretainbutton.h"
#include "oppanel/widgets/payretainwidget.h"
#include "support/eventloop.h"

#include "tuning/moduleknobs.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/kliterichtexteditor.h"
#include "vmolite/widgets/klitetoastwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QSignalSpy>

#include <algorithm>

using namespace testsupport;
using oppanel::PayRetainButton;
using oppanel::PayRetainWidget;

namespace {

// Each widget made here is a child of m_host, so those a case does not delete itself go when
// TearDown resets the host.
class Questionnaire : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // QSignalSpy can only store an argument whose type is registered under the name in the
        // signal's signature, and there the map is spelled without a space after the comma.
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
    }

    // Order, options and subtitle are set before initUi(), which builds the controls from them.
    // The result is laid out and on screen, so tests can read positions and visibility at once.
    PayRetainWidget* make(const QStringList& options, bool random = false)
    {
        auto* widget = new PayRetainWidget(m_host.get());
        widget->setRandomOrder(random);
        widget->setOptions(options);
        widget->setSubtitle(QStringLiteral("Why are you leaving?"));
        widget->initUi();
        // isVisible() is true only when the ancestors are shown too, so the host has to be shown
        // for the editor checks to mean anything.
        m_host->show();
        widget->show();
        // Forces the layout now; otherwise the buttons would get their positions only when a later
        // event is processed, and columns() would read stale ones.
        widget->layout()->activate();
        return widget;
    }

    // Compares the caption exactly, case included: "Others" and "others" are different buttons
    // here. Returns null when no caption matches.
    static PayRetainButton* option(PayRetainWidget* widget, const QString& caption)
    {
        for (PayRetainButton* button : widget->findChildren<PayRetainButton*>()) {
            if (button->text() == caption)
                return button;
        }
        return nullptr;
    }

    static KLiteRichTextEditor* editor(PayRetainWidget* widget)
    {
        return widget->findChild<KLiteRichTextEditor*>();
    }

    // Found by its "qtspyName" property, which stays the same whatever caption the button shows.
    static KLiteButton* submit(PayRetainWidget* widget)
    {
        for (KLiteButton* button : widget->findChildren<KLiteButton*>()) {
            if (button->property("qtspyName").toString() ==
                QLatin1String("PayRetainWidgetPrivate_submitBtn_"))
                return button;
        }
        return nullptr;
    }

    // Returns a list rather than the first match, so that a test can prove there is exactly one
    // warning or none.
    static QList<KLiteToastWidget*> warnings(PayRetainWidget* widget)
    {
        QList<KLiteToastWidget*> toasts;
        for (KLiteToastWidget* toast : widget->findChildren<KLiteToastWidget*>()) {
            if (toast->property("qtspyName").toString() == QLatin1String("PayRetainWidgetPrivate_submitTip_"))
                toasts << toast;
        }
        return toasts;
    }

    // Captions grouped by the x of their buttons, left to right.
    static QList<QStringList> columns(PayRetainWidget* widget)
    {
        // QMap keeps its keys sorted, so values() comes out by rising x, which is left to right.
        QMap<int, QStringList> byX;
        QList<PayRetainButton*> buttons = widget->findChildren<PayRetainButton*>();
        // Sorting by y before grouping puts the captions within each column in top-to-bottom
        // order.
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        for (PayRetainButton* button : buttons)
            byX[button->x()] << button->text();
        return byX.values();
    }
};

TEST_F(Questionnaire, OptionsFillUpToThreeColumnsWithOthersLast)
{
    PayRetainWidget* widget = make({"a", "b", "c", "d"});
    // Options fill row by row. With three columns, "d" at index 3 starts the second row in column
    // 0 and "others" at index 4 falls in column 1, which leaves "c" alone in column 2.
    const QList<QStringList> expected{{"a", "d"}, {"b", "others"}, {"c"}};
    EXPECT_EQ(columns(widget), expected);
    EXPECT_EQ(widget->optionCaptions(), QStringList({"a", "b", "c", "d", "others"}));
    for (PayRetainButton* button : widget->findChildren<PayRetainButton*>()) {
        EXPECT_EQ(button->size(), QSize(120, 32));
        EXPECT_TRUE(button->isCheckable());
        EXPECT_EQ(button->themeClass(), QStringLiteral("KOpPayRetain_Option"));
    }
    // The number in the name is the zero-based position, and the added "others" carries on the
    // count: "d" is 3, "others" is 4.
    EXPECT_EQ(option(widget, "d")->property("qtspyName").toString(),
              QStringLiteral("PayRetainWidgetPrivate_reasonBtn_3"));
    EXPECT_EQ(option(widget, "others")->property("qtspyName").toString(),
              QStringLiteral("PayRetainWidgetPrivate_reasonBtn_4"));
    ASSERT_TRUE(submit(widget));
    EXPECT_EQ(submit(widget)->size(), QSize(240, 36));
    EXPECT_FALSE(submit(widget)->isEnabled());
    EXPECT_EQ(submit(widget)->text(), QStringLiteral("submit"));
    ASSERT_TRUE(editor(widget));
    EXPECT_FALSE(editor(widget)->isVisible());
    EXPECT_FALSE(editor(widget)->isEnabled());
    EXPECT_EQ(editor(widget)->height(), 76);
    EXPECT_EQ(editor(widget)->placeholderText(),
              QStringLiteral("other reason. max to input 200 characters."));
}

TEST_F(Questionnaire, RandomOrderShufflesOnlyTheConfiguredOptions)
{
    platform::tuning::retainShuffleSeed().set(7);
    const QStringList options{"a", "b", "c", "d", "e", "f"};
    PayRetainWidget* widget = make(options, true);
    QStringList captions = widget->optionCaptions();
    ASSERT_EQ(captions.size(), 7);
    EXPECT_EQ(captions.takeLast(), QStringLiteral("others"));
    EXPECT_NE(captions, options) << "seed 7 gives another order";
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, options);

    PayRetainWidget* single = make({"only"}, true);
    EXPECT_EQ(single->optionCaptions(), QStringList({"only", "others"}));
}

TEST_F(Questionnaire, OthersOpensTheEditorAndLeavesThePlaceholderWhenUnticked)
{
    PayRetainWidget* widget = make({"a"});
    // Counts size requests: opening, closing and opening the editor again give one each, hence 3
    // at the end.
    QSignalSpy sizes(widget, &PayRetainWidget::requestSizeChange);
    PayRetainButton* others = option(widget, "others");
    KLiteRichTextEditor* text = editor(widget);

    others->click();
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(widget->isOtherReasonEnabled());
    EXPECT_TRUE(submit(widget)->isEnabled());
    EXPECT_EQ(text->toPlainText(), QString());
    text->setPlainText(QStringLiteral("too slow"));

    others->click();
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(widget->isOtherReasonEnabled());
    EXPECT_FALSE(submit(widget)->isEnabled());
    // Unticking throws away "too slow" and puts the hint wording in as the editor's own text, so
    // toPlainText() returns it. The next tick has to empty the editor again, or the hint would
    // pass for a typed reason.
    EXPECT_EQ(text->toPlainText(), QStringLiteral("other reason. max to input 200 characters."));

    others->click();
    EXPECT_EQ(text->toPlainText(), QString());
    EXPECT_EQ(sizes.count(), 3);
}

TEST_F(Questionnaire, SubmissionIsCheckedBeforeItGoes)
{
    // The length limits are tried on both sides: 1 character is refused and 2 pass, 200 pass and
    // 201 are refused. The case with "a" and "others" shows that another ticked reason does not
    // excuse an empty free text.
    const struct
    {
        QStringList ticked;
        QString text;
        QString warning; // empty: the submission goes
    } cases[] = {
        {{}, "", "please select one reason."},
        {{"others"}, "", "please input other reason."},
        {{"others"}, "x", "please input 2 characters."},
        {{"others"}, QString(201, QLatin1Char('y')), "beyond 200 characters."},
        {{"others"}, QString(200, QLatin1Char('y')), ""},
        {{"others"}, "ok", ""},
        {{"a", "others"}, "", "please input other reason."},
        {{"a"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticked.join(',').toStdString() + " / " + std::to_string(c.text.size()));
        PayRetainWidget* widget = make({"a", "b"});
        QSignalSpy submitted(widget, &PayRetainWidget::optionSubmit);
        for (const QString& caption : c.ticked)
            option(widget, caption)->click();
        // Filled in only after the tick, because ticking "others" leaves the editor empty and
        // would wipe text set earlier.
        if (c.ticked.contains("others"))
            editor(widget)->setPlainText(c.text);
        // Called directly because the submit button is disabled while nothing is ticked, so a
        // click could never reach the "select one reason" check.
        widget->onSumbit();
        if (c.warning.isEmpty()) {
            EXPECT_EQ(submitted.count(), 1);
            EXPECT_TRUE(warnings(widget).isEmpty());
        } else {
            EXPECT_EQ(submitted.count(), 0);
            const QList<KLiteToastWidget*> toasts = warnings(widget);
            ASSERT_EQ(toasts.size(), 1);
            EXPECT_EQ(toasts.first()->text(), c.warning);
            EXPECT_TRUE(toasts.first()->windowFlags() & Qt::Tool);
            EXPECT_TRUE(toasts.first()->testAttribute(Qt::WA_DeleteOnClose));
            EXPECT_EQ(toasts.first()->autoHideInterval(), 1500);
            EXPECT_EQ(toasts.first()->iconType(), int(KLiteToastWidget::IconWarning));
        }
        // Removes this case's widget before the next one is made, so that the host does not
        // collect one per case.
        delete widget;
    }
}

TEST_F(Questionnaire, ASecondWarningReplacesTheFirst)
{
    PayRetainWidget* widget = make({"a"});
    widget->onSumbit();
    // A QPointer turns null when its object is destroyed. value(0) yields null on an empty list,
    // so a missing toast fails the assertion below instead of reading out of range.
    QPointer<KLiteToastWidget> first = warnings(widget).value(0);
    ASSERT_TRUE(first);
    widget->onSumbit();
    // No events are processed between the two calls, so the old toast has to be destroyed within
    // the second call; a deferred deletion would fail here.
    EXPECT_FALSE(first);
    EXPECT_EQ(warnings(widget).size(), 1);
}

TEST_F(Questionnaire, TicksAndSubmissionAreReportedWithTheirFields)
{
    PayRetainWidget* widget = make({"Too expensive", "Rarely used"});
    QSignalSpy clicks(widget, &PayRetainWidget::optionClicked);
    QSignalSpy submitted(widget, &PayRetainWidget::optionSubmit);
    option(widget, "Rarely used")->click();
    ASSERT_EQ(clicks.count(), 1);
    const auto fields = clicks.first().at(0).value<QMap<QString, QString>>();
    const QMap<QString, QString> expected{{"nps", "null"},
                                          {"click_btn", "Rarely used"},
                                          {"jump_mode", "paytipclose_option"},
                                          {"win_page", "option-selector"},
                                          {"option_content", "Rarely used"}};
    EXPECT_EQ(fields, expected);
    option(widget, "Rarely used")->click(); // unticking reports nothing
    EXPECT_EQ(clicks.count(), 1);

    // "Rarely used" was unticked above, so all three reasons are ticked afresh for the submission.
    option(widget, "Too expensive")->click();
    option(widget, "Rarely used")->click();
    option(widget, "others")->click();
    editor(widget)->setPlainText(QStringLiteral("moving to another tool"));
    // Goes through the real button, which also proves that it is enabled and connected to the
    // submission.
    submit(widget)->click();
    ASSERT_EQ(submitted.count(), 1);
    // "others" is not in the list of reasons; its typed text travels separately as the second
    // argument.
    EXPECT_EQ(submitted.first().at(0).toStringList(), QStringList({"Too expensive", "Rarely used"}));
    EXPECT_EQ(submitted.first().at(1).toString(), QStringLiteral("moving to another tool"));
    EXPECT_EQ(submitted.first().at(2).toString(), QStringLiteral("optionpage_submit"));
}

TEST_F(Questionnaire, AConfiguredOthersOptionCountsAsTheFreeTextOne)
{
    // The configured caption has a capital O while the built-in one is "others", so recognising it
    // must not depend on that letter's case.
    PayRetainWidget* widget = make({"Others", "a"});
    option(widget, "Others")->click();
    EXPECT_TRUE(widget->isOtherReasonEnabled());
    option(widget, "a")->click();
    // Both options are ticked at this point, yet only "a" is listed: the free-text option is left
    // out of the reasons even when it came from the configuration.
    EXPECT_EQ(widget->selectedReasons(), QStringList({"a"}));
}

TEST_F(Questionnaire, OptionsDrawTheirPicturesFromThePanelResources)
{
    // Creating the manager registers the panel resources that the pictures are read from, so it
    // must exist before the button is made.
    ASSERT_TRUE(oppanel::TessaroMgr::instance());
    PayRetainWidget* widget = make({"a"});
    PayRetainButton* button = option(widget, "a");
    EXPECT_TRUE(button->hasImages());
    const QImage normal = button->grab().toImage();
    // A synthetic event stands in for the mouse. sendEvent delivers it before returning, so the
    // hover state is already set on the next line.
    QEvent enter(QEvent::HoverEnter);
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->isHovered());
    const QImage hovered = button->grab().toImage();
    // Checked while still hovered, so the last comparison shows that the checked picture differs
    // from the hovered one even under the mouse.
    button->setChecked(true);
    const QImage checked = button->grab().toImage();
    QEvent leave(QEvent::HoverLeave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->isHovered());
    EXPECT_NE(normal, hovered);
    EXPECT_NE(hovered, checked);
}

} // namespace
