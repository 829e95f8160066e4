// The native operation dialog: its five window styles, buttons and their
// jumps and result codes, the close button, the embedded questionnaire, corner
// marks, modality, and its picture (cached, downloaded, missing, failed).

#include "paneltest.h"

#include "oppanel/config/operationconfigreader.h"
#include "oppanel/koperationhelper.h"
#include "oppanel/widgets/koperationbuttonprop.h"
#include "oppanel/widgets/koperationpaneldlg.h"
#include "oppanel/widgets/payretainbutton.h"
#include "oppanel/widgets/payretainwidget.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"
#include "support/renderedimage.h"

#include "qlx/dirs.h"
#include "testing/processtesting.h"
#include "testing/widgettesting.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitelabel.h"
#include "vmolite/widgets/kliterichtexteditor.h"
#include "vmolite/widgets/klitestyle.h"
#include "vmolite/widgets/klitetoastwidget.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMovie>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace testsupport;
using oppanel::KOperationButtonProp;
using oppanel::KOperationPanelDlg;
namespace pt = platform::testing;

namespace {

// Turns small JSON objects into dialog configurations through OperationConfigReader, builds a
// KOperationPanelDlg on the fixture's host window and judges it by its widgets, signals, result
// code and drawn pixels. Most widgets are found by their "qtspyName" property. Corner marks are
// placed by a timer and downloads end in the event loop, so checks on either must wait first. The
// scale factor, the handler for web addresses and the recorded process starts are shared by the
// whole process, so they are set, cleared or put back around the cases that use them.
QJsonObject button(const QString& text, const QString& mode, const QJsonObject& more = {})
{
    QJsonObject config{{"text", text}, {"jump_mode", mode}};
    // The extras go in last, and insert replaces an existing key, so a caller could also override
    // "text" or "jump_mode" this way.
    for (auto it = more.begin(); it != more.end(); ++it)
        config.insert(it.key(), it.value());
    return QJsonObject{{"sub_material_btn_config", config}};
}

// One plain colour in a lossless format: the pixels drawn later can be compared with exactly that
// colour. The default of 40 x 30 has the proportion 4:3, on which the size checks rely.
QByteArray pngBytes(const QColor& colour, const QSize& size = QSize(40, 30))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Records what the desktop was asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Has to be a slot, because QDesktopServices looks its handler up by the name "open" at run
    // time. That is also why the class needs Q_OBJECT and the file includes its moc output at the
    // end.
    void open(const QUrl& url) { opened << url; }
};

// Holds the tip data that the dialogs are built with, and clears away after each case the windows
// it left open.
class PanelDialog : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // QSignalSpy can record the argument of optionClicked only if its type is known to the
        // meta-type system by this name.
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        // The inner_browser jump starts a program. With starting switched off, the cases read the
        // recorded start instead.
        pt::setProcessStartEnabled(false);
        pt::clearRecordedProcessStarts();
        m_data = oppanel::TipDataPtr::create();
        m_data->tipInfo = m_answers.tip("DLG001", oppanel::TipTypeDialog);
        m_data->tipInfo.parent = m_host.get();
        m_host->show();
    }

    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("https");
        // Cases may leave dialogs and toasts open. They go here, before the tip data is released
        // and the base class clears up. The loop runs over a returned list of its own, so deleting
        // widgets does not disturb it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<KOperationPanelDlg*>(widget) || qobject_cast<KLiteToastWidget*>(widget))
                delete widget;
        }
        m_data.reset();
        PanelTest::TearDown();
    }

    // Goes through the real reader and not by setting fields, so the cases also cover the JSON key
    // names and the defaults for keys left out.
    static OperationDialogConfig config(const QJsonObject& object)
    {
        OperationDialogConfig dialog;
        OperationConfigReader::readDialog(object, dialog);
        return dialog;
    }

    // The host becomes the dialog's parent, so a caller need not delete the result. Cases that run
    // several rounds do so anyway, to keep an earlier window out of the next round. Showing is not
    // modal; pass false for `show` to test the first show itself.
    KOperationPanelDlg* make(const QJsonObject& object, bool show = true)
    {
        auto* dialog = new KOperationPanelDlg(m_data, m_host.get());
        dialog->applyConfig(config(object));
        if (show)
            dialog->showPanel(false);
        return dialog;
    }

    // Compares a dynamic property, which findChild cannot search for, so it walks the children of
    // type T. The first match wins, and null means none, also when the name exists on a widget of
    // another type.
    template <typename T> static T* named(QWidget* root, const QString& name)
    {
        for (T* widget : root->findChildren<T*>()) {
            if (widget->property("qtspyName").toString() == name)
                return widget;
        }
        return nullptr;
    }

    static QList<QWidget*> allNamed(QWidget* root, const QString& name)
    {
        QList<QWidget*> found;
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (widget->property("qtspyName").toString() == name)
                found << widget;
        }
        return found;
    }

    // The end of the corner marks' placing after the latest show.
    static bool waitForCornerMarks(KOperationPanelDlg* dialog)
    {
        // The timer, unlike the widgets, is found by its object name. The result is false both
        // when there is no such timer and when it is still running at the end of the wait.
        const auto* timer = dialog->findChild<QTimer*>("KOperationPanelDlg_cornerMarkTimer");
        return timer && waitUntil([timer] { return !timer->isActive(); });
    }

    static QRect rectIn(const QWidget* widget, QWidget* dialog)
    {
        // mapTo needs `dialog` to be an ancestor of `widget`.
        return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
    }

    // Where a dialog button draws its caption, in the dialog's coordinates.
    static QRect captionRect(KLiteButton* button, QWidget* dialog)
    {
        // boundingRect gives the box of the text alone, centred in the button's contents, so it is
        // narrower than the button. A mark may thus lie on the button and still miss the caption.
        return button->fontMetrics()
            .boundingRect(button->contentsRect(), Qt::AlignCenter, button->text())
            .translated(button->mapTo(dialog, QPoint(0, 0)));
    }

    // The bounding box of the dialog's pure red pixels as drawn: its picture.
    static QRect redArea(QWidget& dialog)
    {
        const QImage drawn = renderedImage(dialog);
        // Starts empty and stays so if nothing is red. Each hit widens it: red pixels at (3, 4)
        // and (10, 9) give a box at (3, 4) of 8 x 6.
        QRect area;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                // Only exact red counts; pixels blended at a smoothed edge fall out, so the box
                // can be slightly smaller than the picture.
                if (drawn.pixelColor(x, y) == QColor(Qt::red))
                    area |= QRect(x, y, 1, 1);
            }
        }
        return area;
    }

    static bool insideQuestionnaire(const QWidget* widget)
    {
        // Starts at the parent, so the questionnaire itself does not count as being inside.
        for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (qobject_cast<const oppanel::PayRetainWidget*>(up))
                return true;
        }
        return false;
    }

    TipAnswers m_answers;
    // Handed to every dialog that make builds. Its tip has the host as parent, which is where the
    // button props and the toast are expected to point.
    oppanel::TipDataPtr m_data;
};

// Gives the same texts and the same two buttons to each style and checks what the style makes of
// them; win_purepic, for one, gets two buttons and shows neither.
TEST_F(PanelDialog, EachWindowStyleHasItsSizeContentAndTitle)
{
    const QJsonArray twoButtons{button("Open", "inner_browser"), button("Later", "close_win")};
    const struct
    {
        const char* style;
        int width;
        int height; // 0: not fixed
        // Whether the two configured buttons are visible; the third must be hidden in any case,
        // since only two are given.
        bool buttons;
        QStringList names;
        // Two styles expect a single blank instead of the configured "Title".
        QString title;
    } cases[] = {
        {"win_native", 438, 0, true, {"KOperationPanelDlg_winLabel"}, "Title"},
        {"win_native_retain", 438, 0, false, {"PayRetainWidgetPrivate_explainLbl"}, "Title"},
        {"win_textpic_right",
         520,
         0,
         true,
         {"KOperationPanelDlg_titleLabel", "KOperationPanelDlg_operationPic"},
         "Title"},
        {"win_textpic_center", 520, 0, true, {"KOperationPanelDlg_operationPic"}, " "},
        {"win_purepic", 520, 390, false, {}, " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        QJsonObject object{{"win_style", c.style},
                           {"win_title", "Title"},
                           {"win_explain", "Explained"},
                           {"btn_explain", "Bottom line"},
                           {"button_list", twoButtons}};
        const bool retain = QLatin1String(c.style) == QLatin1String("win_native_retain");
        // Only this style gets options; without them it would show its error label instead of a
        // questionnaire.
        if (retain)
            object.insert("pay_retain",
                          QJsonArray{QJsonObject{{"show_order", "fixed"}, {"option", QJsonArray{"a"}}}});
        KOperationPanelDlg* dialog = make(object);
        if (retain) {
            // The dialog follows the questionnaire's size.
            EXPECT_EQ(dialog->mainLayout()->sizeConstraint(), QLayout::SetFixedSize);
            EXPECT_EQ(dialog->mainLayout()->contentsMargins(),
                      dialog->shadowContentsMargins() + QMargins(24, 0, 24, 20));
        } else {
            // Equal minimum and maximum mean a fixed width, while the height may still follow the
            // content.
            EXPECT_EQ(dialog->minimumWidth(), c.width);
            EXPECT_EQ(dialog->maximumWidth(), c.width);
        }
        if (c.height) {
            EXPECT_EQ(dialog->size(), QSize(c.width, c.height));
        }
        EXPECT_EQ(dialog->mainTitle(), c.title);
        EXPECT_EQ(dialog->getDlgButton(0)->isVisible(), c.buttons);
        EXPECT_EQ(dialog->getDlgButton(1)->isVisible(), c.buttons);
        EXPECT_FALSE(dialog->getDlgButton(2)->isVisible());
        for (const QString& name : c.names)
            EXPECT_TRUE(named<QWidget>(dialog, name)) << name.toStdString();
        auto* bottom = named<KLiteLabel>(dialog, "KOperationPanelDlg_bottomLabel");
        ASSERT_TRUE(bottom);
        EXPECT_EQ(bottom->text(), QStringLiteral("Bottom line"));
        EXPECT_EQ(bottom->themeClass(), QStringLiteral("KOperationLiteLabel_Bottomtext"));
        EXPECT_EQ(dialog->customBottomWidget(), bottom->parentWidget());
        // Removes the window before the next style is built.
        delete dialog;
    }
}

TEST_F(PanelDialog, ExplanationLabelsWrapAtTheirWidth)
{
    KOperationPanelDlg* native = make({{"win_style", "win_native"}, {"win_explain", "A long explanation"}});
    auto* label = named<KLiteLabel>(native, "KOperationPanelDlg_winLabel");
    ASSERT_TRUE(label);
    // The widths hang together: 390 is 48 less than the 438 of win_native, and the 472 of the
    // centre picture is 48 less than its window's 520. On the right, text and picture take 222 +
    // 226 = 448 of the 520. Whoever changes a window width has to look at these as well.
    EXPECT_EQ(label->width(), 390);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(label->themeClass(), QStringLiteral("KOperationLabel_titletext"));
    EXPECT_EQ(label->text(), QStringLiteral("A long explanation"));

    KOperationPanelDlg* right = make({{"win_style", "win_textpic_right"}, {"win_explain", "Text"}});
    EXPECT_EQ(named<KLiteLabel>(right, "KOperationPanelDlg_titleLabel")->width(), 222);
    EXPECT_EQ(named<QLabel>(right, "KOperationPanelDlg_operationPic")->size(), QSize(226, 168));
    KOperationPanelDlg* center = make({{"win_style", "win_textpic_center"}});
    EXPECT_EQ(named<QLabel>(center, "KOperationPanelDlg_operationPic")->size(), QSize(472, 228));
}

// The dialog is still built and shown here, with an error label in place of the questionnaire. A
// default panel of this style without options, in contrast, is refused and answers with a failure.
TEST_F(PanelDialog, RetainStyleWithoutOptionsSaysSomethingWentWrong)
{
    KOperationPanelDlg* dialog = make({{"win_style", "win_native_retain"}});
    auto* error = named<KLiteLabel>(dialog, "KOperationPanelDlg_errorTipLbl");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("something wrong"));
    EXPECT_FALSE(dialog->questionnaire());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(dialog->getDlgButton(i)->isVisible());
}

// Four buttons are configured; the fourth is dropped without any effect on the first three, which
// keep their order.
TEST_F(PanelDialog, AtMostThreeButtonsCarryTheirProps)
{
    const QJsonArray four{button("one", "close_win", {{"style", "KLiteButton_General"}}),
                          button("two", "close_win"), button("three", "close_win"),
                          button("four", "close_win")};
    KOperationPanelDlg* dialog = make({{"win_style", "win_native"}, {"button_list", four}});
    for (int i = 0; i < 3; ++i) {
        KLiteButton* shown = dialog->getDlgButton(i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(shown->isVisible());
        KOperationButtonProp* prop = KOperationButtonProp::fromWidget(shown);
        ASSERT_TRUE(prop);
        // As a child of its button the prop is deleted with it. Its tipParent is the tip's parent
        // window, not the dialog.
        EXPECT_EQ(prop->parent(), shown);
        EXPECT_EQ(prop->tipParent(), m_host.get());
        EXPECT_EQ(shown->text(), prop->buttonConfig().text);
        EXPECT_EQ(shown->minimumWidth(), 72);
        EXPECT_EQ(shown->height(), 32);
        EXPECT_EQ(shown->textAlignment(), Qt::AlignCenter);
    }
    EXPECT_EQ(dialog->getDlgButton(2)->text(), QStringLiteral("three"));
    EXPECT_EQ(dialog->getDlgButton(0)->themeClass(), QStringLiteral("KLiteButton_General"));

    KOperationPanelDlg* single =
        make({{"win_style", "win_native"}, {"button_list", QJsonArray{button("only", "close_win")}}});
    EXPECT_TRUE(single->getDlgButton(0)->isVisible());
    EXPECT_FALSE(single->getDlgButton(1)->isVisible());
    EXPECT_FALSE(single->getDlgButton(2)->isVisible());
    // The button widgets exist even when not configured, so getDlgButton can be asked for them;
    // such a button is hidden and carries no prop, and fromWidget returns null for it.
    EXPECT_FALSE(KOperationButtonProp::fromWidget(single->getDlgButton(1)));
}

TEST_F(PanelDialog, AClickRunsItsJumpSetsTheResultAndFinishes)
{
    UrlRecorder desktop;
    QDesktopServices::setUrlHandler("https", &desktop, "open");
    // The last character is not ASCII and takes three bytes in UTF-8, so the comparison of the
    // encoded link below fails if another encoding is used.
    const QString link = QStringLiteral("https://www.example.com/vip?from=\u4f1a");
    // The jump mode decides the result: 1 for both browsers and "presets", 2 for "close_win" and
    // for a mode that is not known. An "opaction" replaces it, so close_win with 7 gives 7 and not
    // 2. In the last two rows the link is not a web address: nothing is started or opened, yet the
    // result stays 1.
    const struct
    {
        QJsonObject button;
        int result;
        // `launched` expects one recorded program start, `opened` one address passed to the
        // desktop; no row expects both.
        bool launched;
        bool opened;
    } cases[] = {
        {button("Go", "inner_browser", {{"link", link}}), 1, true, false},
        {button("Go", "outer_browser", {{"link", link}}), 1, false, true},
        {button("Go", "presets", {{"link", link}}), 1, false, false},
        {button("Go", "close_win", {{"link", link}}), 2, false, false},
        {button("Go", "somewhere_else"), 2, false, false},
        {button("Go", "close_win", {{"opaction", 7}}), 7, false, false},
        {button("Go", "inner_browser", {{"link", "file:///etc/passwd"}}), 1, false, false},
        {button("Go", "outer_browser", {{"link", "javascript:alert(1)"}}), 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QJsonDocument(c.button).toJson(QJsonDocument::Compact).toStdString());
        pt::clearRecordedProcessStarts();
        desktop.opened.clear();
        // The dialog deletes itself after finishing, so it is held by a QPointer, whose turning
        // null is checked at the end of the round.
        QPointer<KOperationPanelDlg> dialog =
            make({{"win_style", "win_native"}, {"button_list", QJsonArray{c.button}}});
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        QSignalSpy clicked(dialog.data(), &KOperationPanelDlg::optionClicked);
        QTest::mouseClick(dialog->getDlgButton(0), Qt::LeftButton);
        // The dialog can still be read here, as its deletion waits until posted events run.
        EXPECT_EQ(dialog->resultCode(), c.result);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_EQ(clicked.count(), 1);
        const auto fields = clicked.first().at(0).value<QMap<QString, QString>>();
        // Without a questionnaire the field holds the text "null" and is not left empty.
        EXPECT_EQ(fields.value("nps"), QStringLiteral("null"));
        EXPECT_EQ(fields.value("click_btn"), QStringLiteral("Go"));
        EXPECT_EQ(fields.value("option_content"), QStringLiteral("Go"));
        EXPECT_EQ(fields.value("jump_mode"), c.button["sub_material_btn_config"]["jump_mode"].toString());
        const QList<pt::ProcessStart> starts = pt::recordedProcessStarts();
        ASSERT_EQ(starts.size(), c.launched ? 1 : 0);
        if (c.launched) {
            EXPECT_EQ(starts.first().program, qlx::dirs::compactLaunchExePath());
            // The link travels in the third argument as the base64 form of its UTF-8 bytes, so
            // characters such as "?" and "=" in it cannot be mistaken for part of the outer
            // address.
            EXPECT_EQ(starts.first().arguments,
                      QStringList({"/kestrune", "/showtofront",
                                   "plugin://pageBrowser?" + QString::fromLatin1(link.toUtf8().toBase64())}));
        }
        EXPECT_EQ(desktop.opened, c.opened ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
        // Runs the posted deletion; before this the finished dialog is only hidden.
        drainPostedEvents();
        EXPECT_TRUE(dialog.isNull()) << "a finished dialog deletes itself";
    }
}

TEST_F(PanelDialog, CloseButtonEndsWithTwoAndReportsTheQuestionnaireFirst)
{
    const QJsonObject retain{
        {"win_style", "win_native_retain"},
        {"win_explain", "Why?"},
        {"pay_retain", QJsonArray{QJsonObject{{"show_order", "fixed"}, {"option", QJsonArray{"a", "b"}}}}}};
    KOperationPanelDlg* dialog = make(retain);
    oppanel::PayRetainWidget* questionnaire = dialog->questionnaire();
    ASSERT_TRUE(questionnaire);
    EXPECT_EQ(dialog->mainLayout()->sizeConstraint(), QLayout::SetFixedSize);
    // Both signals write into one list, since two separate spies would count them but not tell
    // which came first.
    QStringList order;
    QObject::connect(dialog, &KOperationPanelDlg::optionSubmit,
                     [&](const QStringList& reasons, const QString& other, const QString& timing) {
                         order << "submit:" + reasons.join(',') + ":" + other + ":" + timing;
                     });
    QObject::connect(dialog, &KOperationPanelDlg::optionClicked,
                     [&](const QMap<QString, QString>& fields, qint64) {
                         order << "click:" + fields.value("click_btn") + ":" + fields.value("jump_mode");
                     });
    // The option is picked by its text, so the case does not depend on the order in which the
    // children are found.
    for (QAbstractButton* option : questionnaire->findChildren<oppanel::PayRetainButton*>()) {
        if (option->text() == "b")
            option->click();
    }
    // Drops whatever choosing the option may have reported, so that the list holds only what
    // closing does.
    order.clear();
    dialog->onCloseButtonClicked();
    EXPECT_EQ(dialog->resultCode(), 2);
    // Closing submits the chosen "b" with an empty free text and the timing "optionpage_close",
    // and only then reports the click. The click of the close button has "close" as button and
    // "right_close" as jump mode.
    EXPECT_EQ(order, QStringList({"submit:b::optionpage_close", "click:close:right_close"}));
}

TEST_F(PanelDialog, ASubmittedQuestionnaireThanksTheUserOnTheParent)
{
    const QJsonObject retain{
        {"win_style", "win_native_retain"},
        {"pay_retain", QJsonArray{QJsonObject{{"show_order", "random_show"}, {"option", QJsonArray{"a"}}}}}};
    QPointer<KOperationPanelDlg> dialog = make(retain);
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    QSignalSpy submitted(dialog.data(), &KOperationPanelDlg::optionSubmit);
    dialog->questionnaire()->findChild<oppanel::PayRetainButton*>()->click();
    // Calls the questionnaire's submit handler directly, after an option has been chosen. The
    // dialog then ends by itself, without one of its own buttons.
    dialog->questionnaire()->onSumbit();
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_EQ(dialog->resultCode(), 1);
    ASSERT_EQ(finished.count(), 1);
    // finished carries QDialog's own code, while resultCode is the one meant for the tip; both are
    // 1 here.
    EXPECT_EQ(finished.first().at(0).toInt(), int(QDialog::Accepted));
    // Looked for below the host, because a toast that belonged to the dialog would vanish when the
    // finished dialog is deleted.
    auto* toast = named<KLiteToastWidget>(m_host.get(), "KOperationPanelDlg_toast");
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->parentWidget(), m_host.get());
    EXPECT_TRUE(toast->windowFlags() & Qt::Tool);
    EXPECT_EQ(toast->text(), QStringLiteral("submit successfully,thanks."));
    EXPECT_EQ(toast->autoHideInterval(), 3000);
    EXPECT_EQ(toast->iconType(), int(KLiteToastWidget::IconSuccess));
    // Halving odd sizes shifts a centre by a pixel, so a small distance is allowed: one pixel in
    // each direction adds up to 2.
    const QPoint offset = toast->geometry().center() - m_host->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << "centred on the parent";
}

TEST_F(PanelDialog, CornerMarksAreBadgesOnTheirButtonsCornerOverNoCaptionAtEitherScale)
{
    // Twenty characters, well above the eight that a mark has room for, so this mark must be cut.
    const QString longMark = QString(20, QChar(0x516B));
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // Set before the dialog is made, so that it is built and laid out at this scale from the
        // start.
        pt::setDpiScaleFactor(scale);
        KOperationPanelDlg* dialog =
            make({{"win_style", "win_native"},
                  {"button_list", QJsonArray{button("Turn on backup", "close_win", {{"mark", "Free"}}),
                                             button("Not now", "close_win"),
                                             button("Three", "close_win", {{"mark", longMark}})}}});
        ASSERT_TRUE(waitForCornerMarks(dialog));
        const QList<QWidget*> marks = allNamed(dialog, "KOperationPanelDlg_floatHitBtn");
        ASSERT_EQ(marks.size(), 2);
        KLiteButton* first = nullptr;
        KLiteButton* cut = nullptr;
        for (QWidget* mark : marks) {
            // The search promises no useful order, so the marks are told apart by text: one reads
            // "Free", and the other must be the long one.
            auto* markButton = qobject_cast<KLiteButton*>(mark);
            (markButton->text() == "Free" ? first : cut) = markButton;
        }
        ASSERT_TRUE(first && cut);
        EXPECT_FALSE(first->isEnabled());
        EXPECT_EQ(first->height(), KLiteStyle::dpiScaled(18));
        EXPECT_EQ(first->themeClass(), QStringLiteral("KOperationLiteButton_Corner"));
        // The widest a mark may get: eight of the wide characters in the button's font, plus 10
        // scaled for the space around them. The twenty-character mark has to end at exactly this
        // width.
        const int cap =
            QFontMetrics(dialog->getDlgButton(2)->font()).horizontalAdvance(QString(8, QChar(0x516B))) +
            KLiteStyle::dpiScaled(10);
        EXPECT_EQ(cut->width(), cap);

        // The visible panel without its shadow border; a mark that reached into the border would
        // seem to hang outside the window.
        const QRect box = dialog->rect().marginsRemoved(dialog->shadowContentsMargins());
        for (const auto& [mark, owner] : {std::make_pair(first, 0), std::make_pair(cut, 2)}) {
            // geometry is relative to the mark's parent. Comparing it with rectIn works only while
            // the marks are direct children of the dialog.
            const QRect badge = mark->geometry();
            const QRect own = rectIn(dialog->getDlgButton(owner), dialog);
            EXPECT_TRUE(badge.contains(own.topRight())) << owner << ": not on its button's top-right corner";
            EXPECT_TRUE(box.contains(badge)) << owner;
            // Each mark is held against all three captions, since a wide one could reach over to
            // the neighbouring button.
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE(badge.intersects(captionRect(dialog->getDlgButton(i), dialog)))
                    << "the mark of button " << owner << " covers the caption of button " << i;
        }

        // A second show places nothing more.
        dialog->hide();
        dialog->showPanel(false);
        ASSERT_TRUE(waitForCornerMarks(dialog));
        EXPECT_EQ(allNamed(dialog, "KOperationPanelDlg_floatHitBtn").size(), 2);
        delete dialog;
    }
    // The factor holds for the whole process and would otherwise carry over into the next case.
    pt::setDpiScaleFactor(1.0);
}

// What the user reads and sees of a dialog lies side by side in every window
// style: captions, marks, texts, the picture and the buttons.
TEST_F(PanelDialog, NothingOverlapsInAnyWindowStyleAtEitherScale)
{
    const QString url = QStringLiteral("https://cdn.invalid/layout.png");
    // Writing the picture to the path the dialog looks in first makes it count as cached, so no
    // download is tried and it is there at the first drawing.
    QFile file(KOperationPanelDlg::localPicturePath(url));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes(Qt::red, QSize(300, 400))); // tall: it fills its area's height
    file.close();
    for (const double scale : {1.0, 2.0}) {
        pt::setDpiScaleFactor(scale);
        for (const char* style :
             {"win_native", "win_native_retain", "win_textpic_right", "win_textpic_center", "win_purepic"}) {
            SCOPED_TRACE(std::string(style) + " at scale " + std::to_string(scale));
            // Each style gets texts, picture, options, buttons and marks at once and uses what it
            // knows, which makes for the fullest layout it can have.
            KOperationPanelDlg* dialog =
                make({{"win_style", style},
                      {"win_title", "Keep your documents safe"},
                      {"win_explain", "Turn on cloud backup and open your files on any device."},
                      {"btn_explain", "You can change this later in the settings."},
                      {"win_pic", url},
                      {"pay_retain", QJsonArray{QJsonObject{{"option", QJsonArray{"Too expensive"}}}}},
                      {"button_list", QJsonArray{button("Turn on backup", "close_win", {{"mark", "Free"}}),
                                                 button("Not now", "close_win", {{"mark", "Later"}})}}});
            ASSERT_TRUE(waitForCornerMarks(dialog));

            QList<QPair<QString, QRect>> solid; // nothing of these may lie over another
            // Marks lie on their buttons on purpose, so they are not in `solid`; they are only
            // compared with the captions, further down.
            QList<QRect> captions;
            for (int i = 0; i < 3; ++i) {
                KLiteButton* dialogButton = dialog->getDlgButton(i);
                // A hidden button may keep an old or default rectangle, which would report
                // overlaps nobody can see.
                if (!dialogButton->isVisible())
                    continue;
                solid << qMakePair(QStringLiteral("button %1").arg(i), rectIn(dialogButton, dialog));
                captions << captionRect(dialogButton, dialog);
            }
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                // Labels without visible text are left out, among them a blank title. Those inside
                // the questionnaire are too, as it goes in as one block below and would overlap
                // its own labels.
                if (label->isVisible() && !label->text().trimmed().isEmpty() && !insideQuestionnaire(label))
                    solid << qMakePair("text \"" + label->text() + "\"", rectIn(label, dialog));
            }
            if (oppanel::PayRetainWidget* questionnaire = dialog->questionnaire())
                solid << qMakePair(QStringLiteral("questionnaire"), rectIn(questionnaire, dialog));
            const QString name = QLatin1String(style);
            if (name == "win_textpic_right")
                solid << qMakePair(QStringLiteral("picture"),
                                   rectIn(named<QLabel>(dialog, "KOperationPanelDlg_operationPic"), dialog));
            if (name == "win_textpic_center") {
                // Here the picture's own pixels are taken and not its label, because it fills only
                // part of the label: 300 x 400 fitted to a height of 228 is 171 wide, in a place
                // of 472.
                const QRect picture = redArea(*dialog);
                ASSERT_FALSE(picture.isEmpty()) << "the picture is drawn";
                solid << qMakePair(QStringLiteral("picture"), picture);
            }
            // Starting b after a compares each pair once and no rectangle with itself.
            for (int a = 0; a < solid.size(); ++a) {
                for (int b = a + 1; b < solid.size(); ++b)
                    EXPECT_FALSE(solid[a].second.intersects(solid[b].second))
                        << solid[a].first.toStdString() << " and " << solid[b].first.toStdString();
            }
            for (QWidget* mark : allNamed(dialog, "KOperationPanelDlg_floatHitBtn")) {
                for (const QRect& caption : captions)
                    EXPECT_FALSE(mark->geometry().intersects(caption));
            }
            delete dialog;
        }
    }
    pt::setDpiScaleFactor(1.0);
}

TEST_F(PanelDialog, ModalityTakesEffectAtTheFirstShow)
{
    KOperationPanelDlg* modal = make({{"win_style", "win_native"}}, false);
    EXPECT_FALSE(modal->isVisible()) << "building does not show";
    // Attached before the first show, or the signal would be missed.
    QSignalSpy showed(modal, &KOperationPanelDlg::showed);
    modal->showPanel(true);
    EXPECT_EQ(QApplication::activeModalWidget(), modal);
    EXPECT_EQ(showed.count(), 1);
    // A second call on the visible dialog must take the modality back as well. Qt does not apply a
    // change of modality to a window that is already visible, so setting the flag alone would not
    // do.
    modal->showPanel(false);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(modal->isVisible());

    KOperationPanelDlg* plain = make({{"win_style", "win_native"}});
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The rows show how the name is formed. The ending is kept as written, so "GIF" stays in capitals;
// a query is not part of it; and a missing or unusual ending becomes "png". The hash covers the
// whole address including the query, so the same picture asked for with another "size" gets a file
// of its own.
TEST_F(PanelDialog, PicturesAreCachedUnderTheMd5OfTheirAddress)
{
    const struct
    {
        const char* url;
        const char* suffix;
    } cases[] = {
        {"https://cdn.example.com/a/Banner.GIF", "GIF"},
        {"https://cdn.example.com/a/banner", "png"},
        {"https://cdn.example.com/a/banner.png?size=2", "png"},
        {"https://cdn.example.com/a/b.we%20ird", "png"},
        {"https://cdn.example.com/a/b.jpg", "jpg"},
    };
    for (const auto& c : cases) {
        const QString path = KOperationPanelDlg::localPicturePath(c.url);
        const QString md5 = QCryptographicHash::hash(QByteArray(c.url), QCryptographicHash::Md5).toHex();
        EXPECT_EQ(path, QDir(qlx::dirs::officeHome()).filePath("configs/appicon/" + md5 + "." + c.suffix))
            << c.url;
    }
    // The folder is there once a path has been asked for. Other cases open a file at such a path
    // at once and depend on this, since QFile does not create folders.
    EXPECT_TRUE(QFileInfo(QDir(qlx::dirs::officeHome()).filePath("configs/appicon")).isDir());
}

TEST_F(PanelDialog, ACachedPictureIsShownWithoutDownloading)
{
    const QString url = QStringLiteral("https://cdn.invalid/right.png");
    QFile file(KOperationPanelDlg::localPicturePath(url));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Stored before any dialog is made, under an address whose host cannot be resolved, so the
    // picture can only come from the file.
    file.write(pngBytes(Qt::red));
    file.close();
    KOperationPanelDlg* right = make({{"win_style", "win_textpic_right"}, {"win_pic", url}});
    auto* picture = named<QLabel>(right, "KOperationPanelDlg_operationPic");
    ASSERT_TRUE(picture->pixmap());
    // The pixmap has exactly the label's size. Fitted inside with its proportion kept, 40 x 30
    // would reach only 224 x 168.
    EXPECT_EQ(picture->pixmap()->size(), QSize(226, 168));
    EXPECT_EQ(picture->pixmap()->toImage().pixelColor(100, 80), QColor(Qt::red));

    KOperationPanelDlg* center = make({{"win_style", "win_textpic_center"}, {"win_pic", url}});
    // 40 x 30 kept in proportion fills the height of its label's place, centred in it.
    const QRect place = rectIn(named<QLabel>(center, "KOperationPanelDlg_operationPic"), center);
    const QRect painted = redArea(*center);
    EXPECT_TRUE(place.contains(painted));
    EXPECT_EQ(painted.height(), place.height());
    // Multiplying first matters in whole numbers: 228 * 40 / 30 gives 304, whereas 40 / 30 alone
    // would be 1. The tolerance of 1 covers rounding.
    EXPECT_NEAR(painted.width(), place.height() * 40 / 30, 1);
    EXPECT_NEAR(painted.center().x(), place.center().x(), 1);

    KOperationPanelDlg* pure = make({{"win_style", "win_purepic"}, {"win_pic", url}});
    const QImage whole = pure->grab().toImage();
    const QMargins shadow = pure->shadowContentsMargins();
    // Samples the third pixel inside the shadow at the upper left and, below, the third from the
    // lower right edge, hence + 2 and - 3. Both being red shows that the picture covers the panel
    // from end to end.
    EXPECT_EQ(whole.pixelColor(shadow.left() + 2, shadow.top() + 2), QColor(Qt::red));
    EXPECT_EQ(whole.pixelColor(pure->width() - shadow.right() - 3, pure->height() - shadow.bottom() - 3),
              QColor(Qt::red));
}

TEST_F(PanelDialog, APictureWithoutFileLeavesTheAreaEmpty)
{
    KOperationPanelDlg* right =
        make({{"win_style", "win_textpic_right"}, {"win_pic", "ftp://cdn.invalid/x.png"}});
    auto* picture = named<QLabel>(right, "KOperationPanelDlg_operationPic");
    // Either form means an empty label: no pixmap was ever set, or a null one was.
    EXPECT_TRUE(!picture->pixmap() || picture->pixmap()->isNull());
    EXPECT_TRUE(logContains("picture address is not a web address"));
    // localPicturePath gives a path for any address, also for one that is then refused, so the
    // path alone does not say that a file exists.
    EXPECT_FALSE(QFile::exists(KOperationPanelDlg::localPicturePath("ftp://cdn.invalid/x.png")));
}

// Serves five answers from a local server and checks two things apart: whether the end is
// signalled and whether a file is kept. A 404 is signalled without a file, while a 200 whose
// content is no picture, or is empty, gives neither.
TEST_F(PanelDialog, DownloadsKeepOnlyPicturesAndTellWhenTheyEnd)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    // The data contains zero bytes, so its length of 43 is passed along; without it QByteArray
    // would stop at the first zero.
    const QByteArray gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x00\x00\x00\x00\x00,"
        "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        43);
    server.setResponse("/ok.png", LoopbackResponse::answer(200, pngBytes(Qt::blue)));
    server.setResponse("/anim.gif", LoopbackResponse::answer(200, gif));
    server.setResponse("/junk.png", LoopbackResponse::answer(200, "not a picture"));
    server.setResponse("/empty.png", LoopbackResponse::answer(200));
    const struct
    {
        const char* path;
        bool signalled;
        bool saved;
    } cases[] = {
        {"/ok.png", true, true},       {"/anim.gif", true, true},
        {"/missing.png", true, false}, // 404: the area stays empty, the end is told
        {"/junk.png", false, false},   {"/empty.png", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString url = server.url(c.path).toString();
        const QString local = KOperationPanelDlg::localPicturePath(url);
        KOperationPanelDlg* dialog = make({{"win_style", "win_textpic_right"}, {"win_pic", url}});
        // Connected after make has already started the download. That is early enough, because the
        // reply is delivered by the event loop, which this code first runs in the wait below.
        QSignalSpy finished(dialog, &KOperationPanelDlg::downLoadPicFinished);
        // The end of its download: its reply has finished (or gone).
        ASSERT_TRUE(waitUntil([&] {
            const QList<QNetworkReply*> replies = dialog->findChildren<QNetworkReply*>();
            return std::all_of(replies.begin(), replies.end(),
                               [](QNetworkReply* r) { return r->isFinished(); });
        }));
        EXPECT_EQ(finished.count(), c.signalled ? 1 : 0);
        // The signal carries the local path even after the 404, when there is no file. A receiver
        // has to check for the file itself.
        if (c.signalled)
            EXPECT_EQ(finished.first().at(0).toString(), local);
        EXPECT_EQ(QFile::exists(local), c.saved);
        if (QString(c.path) == "/anim.gif") {
            QFile saved(local);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            // The bytes are stored as received and not encoded anew, which for a GIF would lose
            // the animation.
            EXPECT_EQ(saved.readAll(), gif);
            auto* picture = named<QLabel>(dialog, "KOperationPanelDlg_operationPic");
            ASSERT_TRUE(picture->movie());
            EXPECT_EQ(picture->movie()->fileName(), local); // a one-frame GIF has ended already
        }
        if (QString(c.path) == "/ok.png") {
            EXPECT_FALSE(QImage(local).isNull());
            // The next dialog with that picture finds it cached.
            const int requests = server.requests(c.path).size();
            KOperationPanelDlg* again = make({{"win_style", "win_textpic_right"}, {"win_pic", url}});
            EXPECT_TRUE(again->findChildren<QNetworkReply*>().isEmpty()) << "nothing asked";
            // An unchanged number of requests confirms on the server's side that the second dialog
            // was served from the file.
            EXPECT_EQ(server.requests(c.path).size(), requests);
        }
    }
    const QDir folder =
        QFileInfo(KOperationPanelDlg::localPicturePath(server.url("/ok.png").toString())).dir();
    const QStringList left = folder.entryList(QDir::Files | QDir::Hidden);
    // Of the five addresses only the PNG and the GIF may leave a file. Hidden files are listed
    // too, so a temporary file with a leading dot would raise the count.
    EXPECT_EQ(left.size(), 2) << folder.path().toStdString() << ": " << left.join(',').toStdString()
                              << " (no partial files)";
}

// The target folder does not exist, and saving must neither create it nor report success. The same
// bytes then go to a folder that does exist, so the refusal is down to the place and not the
// content.
TEST_F(PanelDialog, SavingToAnUnwritablePlaceKeepsNothing)
{
    const QString path = QDir(homePath()).filePath("no/such/folder/x.gif");
    EXPECT_FALSE(KOperationPanelDlg::saveQByteArrayToFile("GIF89a", path));
    EXPECT_FALSE(QFile::exists(path));
    const QString good = QDir(homePath()).filePath("x.gif");
    EXPECT_TRUE(KOperationPanelDlg::saveQByteArrayToFile("GIF89a", good));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("GIF89a"));
}

TEST_F(PanelDialog, APurePictureIsClickedOnlyByAPressAndReleaseInPlace)
{
    UrlRecorder desktop;
    QDesktopServices::setUrlHandler("https", &desktop, "open");
    // The picture has a button configuration of its own, separate from "button_list", with the
    // same keys for text, jump mode and link.
    const QJsonObject withButton{
        {"win_style", "win_purepic"},
        {"sub_material_pic_btn_config", QJsonObject{{"text", "picture"},
                                                    {"jump_mode", "outer_browser"},
                                                    {"link", "https://www.example.com/p"}}}};
    // About the middle of the 520 x 390 window, away from the close button and the edges.
    const QPoint centre(260, 200);

    QPointer<KOperationPanelDlg> dragged = make(withButton);
    QTest::mousePress(dragged.data(), Qt::LeftButton, {}, centre);
    // Built by hand so that the event states the left button as held, which is what makes the
    // movement a drag.
    QMouseEvent move(QEvent::MouseMove, centre + QPoint(5, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dragged.data(), &move);
    QTest::mouseRelease(dragged.data(), Qt::LeftButton, {}, centre + QPoint(5, 5));
    // A drag must neither close the dialog nor follow the link, although press and release both
    // fell on the picture.
    EXPECT_TRUE(dragged->isVisible());
    EXPECT_TRUE(desktop.opened.isEmpty());

    // Without a configuration for the picture, even a proper click does nothing and the dialog
    // stays open.
    KOperationPanelDlg* none = make({{"win_style", "win_purepic"}});
    QTest::mouseClick(none, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(none->isVisible());

    QPointer<KOperationPanelDlg> clicked = make(withButton);
    QSignalSpy options(clicked.data(), &KOperationPanelDlg::optionClicked);
    QTest::mouseClick(clicked.data(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl("https://www.example.com/p")});
    // The dialog has finished but is not yet deleted, as no posted events have been run since the
    // click; its result can still be read.
    EXPECT_EQ(clicked->resultCode(), 1);
    EXPECT_FALSE(clicked->isVisible());
    ASSERT_EQ(options.count(), 1);
    const auto fields = options.first().at(0).value<QMap<QString, QString>>();
    // The click on the picture is reported like that of a button, with text and jump mode taken
    // from the picture's own configuration.
    EXPECT_EQ(fields.value("click_btn"), QStringLiteral("picture"));
    EXPECT_EQ(fields.value("jump_mode"), QStringLiteral("outer_browser"));
}

} // namespace

#include "koperationpaneldlg_test.moc"
