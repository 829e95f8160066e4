// Dialog tip wrappers: which wrapper a dialog object gets, the native
// dialog's road from configuration to answer (and its refusals), its reports,
// and the web panel's plug-in, page, placement and single answer.

#include "dialogtiptest.h"

#include "ambrel/tipresult.h"
#include "oppanel/joinreportlist.h"
#include "oppanel/koperationtipproxy.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/widgets/koperationpaneldlg.h"
#include "oppanel/widgets/koperationwebpaneldlg.h"
#include "oppanel/wrappers/createdialogtipwrapper.h"
#include "oppanel/wrappers/kappoperationwebpanelwrapper.h"
#include "oppanel/wrappers/koperationdialogwrapper.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/platformstate.h"
#include "testing/processtesting.h"
#include "testing/widgettesting.h"
#include "vmolite/facades/kpluginloader.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/kliteshadowborder.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace testsupport;
using oppanel::KOperationPanelDlg;
using oppanel::KOperationWebPanelDlg;

namespace {

// The button order matters to the tests: index 0, "Open", jumps to the outer browser, and index 1,
// "Later", closes the window. An empty style leaves win_style out of the object instead of storing
// an empty string, and that is how the case without a style is made.
QJsonObject dialogObject(const QString& style = QStringLiteral("win_native"))
{
    // The explanation carries a placeholder on purpose, so that a test can see it replaced by the
    // requester's function name, here test_func.
    QJsonObject object{
        {"win_title", "Keep your files"},
        {"win_explain", "Back up to the cloud, ${TIP_FUNC_NAME}."},
        {"button_list",
         QJsonArray{
             QJsonObject{{"sub_material_btn_config", QJsonObject{{"text", "Open"},
                                                                 {"jump_mode", "outer_browser"},
                                                                 {"link", "https://www.example.com/b"}}}},
             QJsonObject{
                 {"sub_material_btn_config", QJsonObject{{"text", "Later"}, {"jump_mode", "close_win"}}}}}}};
    if (!style.isEmpty())
        object.insert("win_style", style);
    return object;
}

// Tests enter at two levels. tipData fills in the data for a wrapper that the test builds itself,
// so its methods can be called without a proxy; proxyFor sends a configuration through a real
// proxy, which makes the wrapper. Either way the requester's answers collect in the TipAnswers
// passed in.
class DialogWrappers : public DialogTipTest
{
protected:
    void SetUp() override
    {
        DialogTipTest::SetUp();
        // The name is spelled without a space after the comma, as Qt normalizes signal signatures.
        // Qt needs the registration before it can queue or record a signal that has such an
        // argument.
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
    }

    oppanel::TipDataPtr tipData(TipAnswers& answers, const QString& code, const QJsonObject& dialog)
    {
        auto data = oppanel::TipDataPtr::create();
        data->tipInfo = answers.tip(code, oppanel::TipTypeDialog);
        // The host becomes the wrapper's parent. Tests of a tip without a parent set this back to
        // null after the call.
        data->tipInfo.parent = m_host.get();
        data->config.channelCode = code;
        data->config.type = QStringLiteral("dialog");
        data->config.config = dialog;
        return data;
    }

    // A proxy given the configuration as if it had come from the service.
    KOperationTipProxy* proxyFor(TipAnswers& answers, const QString& code, const QJsonObject& dialog,
                                 bool modal = true)
    {
        oppanel::IOperationTipProxy* made = nullptr;
        oppanel::TessaroMgr::instance()->createTipProxy(m_host.get(), &made);
        auto* proxy = qobject_cast<KOperationTipProxy*>(made);
        oppanel::TipInfo info = answers.tip(code, oppanel::TipTypeDialog);
        info.parent = m_host.get();
        info.modal = modal;
        proxy->setTipInfo(info);
        // The tip information has to be in place before show(), and the response is then handed
        // over by a direct call. When this returns the response has been handled, so callers look
        // at the wrapper, or at the answer of a refused configuration, without waiting.
        proxy->show();
        proxy->getNorvaneDataResponse(
            NorVaneStatus::Success,
            {QJsonObject{{"channel_code", code}, {"type", "dialog"}, {"dialog", dialog}}});
        return proxy;
    }

    // Visibility is not checked, so a dialog that is hidden but not yet deleted is still found.
    // Null therefore means that no such dialog exists, which is stronger than none being on
    // screen.
    static KOperationPanelDlg* shownDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<KOperationPanelDlg*>(widget))
                return dialog;
        }
        return nullptr;
    }

    static QList<CapturedEvent> actions(const QList<CapturedEvent>& events, const QString& action)
    {
        return eventsWith(events, "vas_module_win", "action", action);
    }

    // Counts over the whole captured log, so a caller that wants the effect of one call has to
    // subtract the count taken before it.
    static int linesContaining(const QString& fragment)
    {
        int count = 0;
        for (const QString& text : capturedLogTexts())
            count += text.contains(fragment) ? 1 : 0;
        return count;
    }
};

TEST_F(DialogWrappers, AWebObjectGetsTheWebPanelWrapper)
{
    TipAnswers answers;
    // The presence of nps or vip_collect decides, not the window style: the first object also
    // names win_native and still gets the web wrapper, and an empty vip_collect object is enough.
    const struct
    {
        QJsonObject dialog;
        bool web;
    } cases[] = {
        {QJsonObject{{"nps", true}, {"win_style", "win_native"}}, true},
        {QJsonObject{{"vip_collect", QJsonObject()}}, true},
        {QJsonObject{{"win_style", "win_native"}}, false},
        {QJsonObject(), false},
    };
    for (const auto& c : cases) {
        const oppanel::TipDataPtr data = tipData(answers, "DW001", c.dialog);
        // The wrapper is a child of the host and is also owned here. Deleting a QObject takes it
        // off its parent's list, so the host does not delete it a second time.
        std::unique_ptr<KAppDialogWrapperBase> wrapper(createDialogTipWrapper(data));
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(qobject_cast<KAppOperationWebPanelWrapper*>(wrapper.get()) != nullptr, c.web);
        EXPECT_EQ(wrapper->parent(), m_host.get());
        // Creating a wrapper opens no window yet; the widget comes later, on the way to being
        // shown.
        EXPECT_EQ(wrapper->widget(), nullptr);
    }
    // Null data gives no wrapper, while data without a parent still gives one that simply has no
    // parent.
    EXPECT_EQ(createDialogTipWrapper(oppanel::TipDataPtr()), nullptr);
    const oppanel::TipDataPtr orphan = tipData(answers, "DW001", {});
    orphan->tipInfo.parent = nullptr;
    std::unique_ptr<KAppDialogWrapperBase> parentless(createDialogTipWrapper(orphan));
    EXPECT_EQ(parentless->parent(), nullptr);
}

TEST_F(DialogWrappers, ADialogTipShowsModallyAndAnswersWithTheButtonsResult)
{
    TipAnswers answers;
    KOperationTipProxy* proxy = proxyFor(answers, "DW002", dialogObject());
    // The wrapper and the dialog delete themselves before the test ends, so both are held in
    // QPointers, which turn null instead of dangling.
    QPointer<KOperationDialogWrapper> wrapper = qobject_cast<KOperationDialogWrapper*>(proxy->wrapper());
    ASSERT_TRUE(wrapper);
    QPointer<KOperationPanelDlg> dialog = wrapper->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(wrapper->isShowing());
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.data());
    EXPECT_EQ(dialog->parentWidget(), m_host.get());
    EXPECT_EQ(wrapper->resultCode(), oppanel::TipResultGeneric);
    // Texts went through the replacement.
    EXPECT_EQ(wrapper->dialogConfig().winExplain, QStringLiteral("Back up to the cloud, test_func."));
    EXPECT_EQ(actions(m_events.events(), "show").size(), 1);
    EXPECT_TRUE(answers.answers.isEmpty());

    // The answer is given inside the click itself, so the next line checks it without running the
    // event loop. A close_win button answers 2.
    QTest::mouseClick(dialog->getDlgButton(1), Qt::LeftButton); // "Later": close_win
    EXPECT_EQ(answers.results(), QList<int>{2});
    const QList<CapturedEvent> clicks = actions(m_events.events(), "click");
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(fieldValue(clicks.first(), "click_btn"), "Later");
    EXPECT_EQ(fieldValue(clicks.first(), "win_style"), "win_native");
    EXPECT_EQ(fieldValue(clicks.first(), "win_title"), "Keep your files");
    // The button has no explanatory text in the configuration, and the report then carries the
    // word "null" instead of an empty value.
    EXPECT_EQ(fieldValue(clicks.first(), "btn_explain"), "null");
    EXPECT_EQ(fieldValue(clicks.first(), "btn_config"), "Open,Later");
    EXPECT_TRUE(
        logHasLine("[KOperationDialogWrapperPrivate::doDialogFinished] tessaro, panel finished.", "info"));
    // Two rounds are needed because the wrapper goes after its dialog: its deletion may be posted
    // only while the first round is deleting the dialog. The last check shows that the deletions
    // add no second answer.
    drainPostedEvents();
    drainPostedEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(wrapper.isNull()) << "the wrapper goes after its dialog";
    EXPECT_EQ(answers.results(), QList<int>{2});
}

// Passing false for modal reaches the dialog through the tip information. The dialog is visible,
// but there is no active modal widget, so the host window still takes input.
TEST_F(DialogWrappers, ANonModalRequestLeavesTheHostUsable)
{
    TipAnswers answers;
    proxyFor(answers, "DW003", dialogObject(), false);
    ASSERT_TRUE(shownDialog());
    EXPECT_TRUE(shownDialog()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DialogWrappers, HidingTheTipClosesItsDialogWithNothingDecided)
{
    TipAnswers answers;
    KOperationTipProxy* proxy = proxyFor(answers, "DW011", dialogObject());
    QPointer<KOperationPanelDlg> dialog = shownDialog();
    ASSERT_TRUE(dialog);
    proxy->setVisible(false); // the wrapper's hide: close("hide_tip")
    EXPECT_FALSE(dialog->isVisible());
    // Hiding is not a choice by the user, so the answer is 0, where a close button gives 2.
    EXPECT_EQ(answers.results(), QList<int>{0});
    drainPostedEvents();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(DialogWrappers, ConfigurationsThatCannotMakeADialogEndTheTip)
{
    QJsonObject noStyle = dialogObject(QString());
    // The retain style needs options from pay_retain. An empty array leaves nothing to choose
    // from, so creating the widget fails with -999, just as it does without a style.
    QJsonObject emptyRetain = dialogObject("win_native_retain");
    emptyRetain.insert("pay_retain", QJsonArray());
    // USER_NAME gets no replacement here, unlike TIP_FUNC_NAME, so the title keeps its
    // placeholder. That ends the tip with -996 and without the create-widget error line, which is
    // why errorLine is false for this case.
    QJsonObject placeholder = dialogObject();
    placeholder.insert("win_title", "Hello ${USER_NAME}");
    const struct
    {
        const char* name;
        QJsonObject dialog;
        int result;
        bool errorLine;
    } cases[] = {
        {"no style", noStyle, -999, true},
        {"retain without options", emptyRetain, -999, true},
        {"placeholder left", placeholder, -996, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearCapturedLog();
        TipAnswers answers;
        KOperationTipProxy* proxy = proxyFor(answers, "DW004", c.dialog);
        EXPECT_EQ(answers.results(), QList<int>{c.result});
        EXPECT_EQ(shownDialog(), nullptr);
        EXPECT_EQ(logHasLine("[KOperationDialogWrapper::createWidget] tessaro, create widget failed. "
                             "channelCode: DW004",
                             "error"),
                  c.errorLine);
        EXPECT_TRUE(actions(m_events.events(), "show").isEmpty());
        // The proxy goes while this round's TipAnswers still exists, and the next round starts
        // with a new proxy for the same channel code.
        delete proxy;
    }
}

TEST_F(DialogWrappers, OnlyClicksWithAJumpModeOtherThanTheCloseReachNorvane)
{
    TipAnswers answers;
    const oppanel::TipDataPtr data = tipData(answers, "DW005", dialogObject());
    KOperationDialogWrapper wrapper(data, nullptr);
    // No jump mode, or RIGHT_CLOSE, stays inside the wrapper. A close_win button is passed on even
    // though it also just closes the window.
    const struct
    {
        QMap<QString, QString> fields;
        bool norvane;
    } cases[] = {
        {{{"click_btn", "x"}}, false},
        {{{"click_btn", "close"}, {"jump_mode", "RIGHT_CLOSE"}}, false},
        {{{"click_btn", "Later"}, {"jump_mode", "close_win"}}, true},
    };
    for (const auto& c : cases) {
        // A request that gets through is recognized by its "not found" log line. The log is not
        // cleared between cases, so the difference is compared: one more line, or none.
        const int before = linesContaining("[DW005] and [] not found");
        wrapper.onOptionClicked(c.fields, 0);
        EXPECT_EQ(linesContaining("[DW005] and [] not found") - before, c.norvane ? 1 : 0)
            << c.fields.value("jump_mode").toStdString();
    }
    // The click report does not depend on the jump mode; each of the three clicks is reported.
    EXPECT_EQ(actions(m_events.events(), "click").size(), 3);
}

TEST_F(DialogWrappers, QuestionnaireAnswersAreReportedAsASurvey)
{
    TipAnswers answers;
    QJsonObject retain = dialogObject("win_native_retain");
    // The spaces around the first option show that the report trims: " a " and "b" become "a,b" in
    // option_content, in the configured order.
    retain.insert("pay_retain",
                  QJsonArray{QJsonObject{{"show_order", "fixed"}, {"option", QJsonArray{" a ", "b"}}}});
    const oppanel::TipDataPtr data = tipData(answers, "DW006", retain);
    KOperationDialogWrapper wrapper(data, nullptr);
    // The configuration has to be applied before the answers are submitted. It gives the wrapper
    // the options that it lists in option_content.
    ASSERT_TRUE(wrapper.updateWithConfig(retain));
    wrapper.onOptionSumbit({"a", " b "}, QString(), "optionpage_close");
    wrapper.onOptionSumbit({}, "slow", "optionpage_submit");
    const QList<CapturedEvent> surveys = m_events.named("vas_module_collect");
    ASSERT_EQ(surveys.size(), 2);
    EXPECT_EQ(fieldValue(surveys[0], "sumbit_timing"), "optionpage_close");
    EXPECT_EQ(fieldValue(surveys[0], "check_content"), "a,b");
    EXPECT_EQ(fieldValue(surveys[0], "other_content"), "null");
    EXPECT_EQ(fieldValue(surveys[0], "option_content"), "a,b");
    EXPECT_EQ(fieldValue(surveys[0], "win_style"), "win_native_retain");
    EXPECT_EQ(fieldValue(surveys[1], "check_content"), "null");
    EXPECT_EQ(fieldValue(surveys[1], "other_content"), "slow");

    const oppanel::TipDataPtr plain = tipData(answers, "DW006", dialogObject());
    KOperationDialogWrapper noOptions(plain, nullptr);
    noOptions.onOptionSumbit({"a"}, "x", "optionpage_submit");
    // Without questionnaire options the field has no value at all, not even the "null" used for an
    // empty answer.
    EXPECT_TRUE(fieldValues(m_events.named("vas_module_collect").last(), "option_content").isEmpty());
}

// Empty entries are dropped before the rest is trimmed, and the order shows. A single space is not
// empty, so it is kept and trimmed to "", while a list with no entries gives "null". Dropping also
// leaves no trailing comma: "a" and "" give "a".
TEST_F(DialogWrappers, ReportListsDropEmptyEntriesAndTrimTheRest)
{
    EXPECT_EQ(joinReportList({"a", ""}), "a");
    EXPECT_EQ(joinReportList({}), "null");
    EXPECT_EQ(joinReportList({" "}), "");
    EXPECT_EQ(joinReportList({" a ", "b"}), "a,b");
}

TEST_F(DialogWrappers, TheWebPanelShowsTheFeedbackPageOverTheParent)
{
    TipAnswers answers;
    // A fixed host geometry makes the panel's expected position below computable.
    m_host->setGeometry(100, 100, 640, 400);
    KOperationTipProxy* proxy = proxyFor(answers, "DW007", QJsonObject{{"nps", true}});
    QPointer<KAppOperationWebPanelWrapper> wrapper =
        qobject_cast<KAppOperationWebPanelWrapper*>(proxy->wrapper());
    ASSERT_TRUE(wrapper);
    EXPECT_TRUE(wrapper->isLoading());
    // The plug-in is still loading at this point. A second show reports success but must not start
    // another load, which the count of a single KPluginLoader child confirms further down.
    EXPECT_TRUE(wrapper->show()) << "a second show while loading";
    ASSERT_TRUE(waitUntil([&] { return wrapper && wrapper->webPanel(); }, 2000));
    EXPECT_EQ(wrapper->findChildren<KPluginLoader*>().size(), 1);
    EXPECT_TRUE(
        logHasLine("[KAppOperationWebPanelWrapper::onWebPluginLoadSucc] plugin ostrelda load succ.", "info"));
    KOperationWebPanelDlg* panel = wrapper->webPanel();
    EXPECT_EQ(panel->groupName(), QStringLiteral("ostrelda"));
    EXPECT_EQ(panel->params().appId, QStringLiteral("test_app"));
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(panel->size(), QSize(360, 160));
    auto* border = panel->findChild<KLiteShadowBorder*>();
    ASSERT_TRUE(border);
    EXPECT_EQ(border->borderWidth(), 12);
    EXPECT_EQ(border->radius(), 4);
    const QPoint origin = m_host->mapToGlobal(QPoint(0, 0));
    // The panel is centred over the host and then moved up by 100. With a 640 by 400 host and a
    // 360 by 160 panel, it sits 140 to the right of the host's origin and 120 - 100 = 20 below it.
    EXPECT_EQ(panel->pos(), QPoint(origin.x() + (640 - 360) / 2, origin.y() + (400 - 160) / 2 - 100));

    // The URL is a local file with a query. toLocalFile leaves the query out, so the file name and
    // its existence can be checked separately from the parameters.
    const QUrl page(panel->params().url);
    EXPECT_TRUE(page.isLocalFile());
    EXPECT_EQ(QFileInfo(page.toLocalFile()).fileName(), QStringLiteral("dialog.html"));
    EXPECT_TRUE(QFileInfo::exists(page.toLocalFile()));
    const QList<QPair<QString, QString>> query = QUrlQuery(page).queryItems();
    const QList<QPair<QString, QString>> expected{
        {"adCode", "DW007"}, {"appid", "test_app"}, {"src", "test_src"}, {"func_name", "test_func"}};
    // The lists are compared item by item, so the order of the parameters is fixed too, with the
    // channel code first as adCode.
    EXPECT_EQ(query, expected);
    // The panel object exists before it is on screen, so its visibility needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }, 2000));
    EXPECT_TRUE(wrapper->isShowing());
    EXPECT_TRUE(
        logHasLine("[oppanel::KOperationWebPanelDlg::onBrowserCreated] cef browser created.", "info"));
    EXPECT_TRUE(answers.answers.isEmpty());

    panel->requestClose();
    EXPECT_EQ(answers.results(), QList<int>{2});
    drainPostedEvents();
    drainPostedEvents();
    EXPECT_TRUE(wrapper.isNull()) << "the wrapper goes with its panel";
}

TEST_F(DialogWrappers, APageThatFailsAnswersOnceEvenWhenClosedAfterwards)
{
    // The failure has to be set before the proxy makes the panel, since the page starts loading
    // from there.
    platform::testing::setWebViewLoadFails(true);
    TipAnswers answers;
    KOperationTipProxy* proxy = proxyFor(answers, "DW008", QJsonObject{{"vip_collect", true}});
    QPointer<KAppOperationWebPanelWrapper> wrapper =
        qobject_cast<KAppOperationWebPanelWrapper*>(proxy->wrapper());
    ASSERT_TRUE(wrapper);
    ASSERT_TRUE(answers.waitFor(1, 2000));
    EXPECT_EQ(answers.results(), QList<int>{-993});
    EXPECT_TRUE(logContains("[KAppOperationWebPanelWrapper::onLoadError] cef load error. url=file://"));
    EXPECT_TRUE(logContains("errcode=-105, errmsg=the page could not be loaded"));
    drainPostedEvents();
    EXPECT_TRUE(wrapper.isNull()) << "a failed page's panel goes, and its wrapper with it";
    EXPECT_EQ(answers.results(), QList<int>{-993});

    // The page's own close after its error is not a second answer.
    TipAnswers direct;
    const oppanel::TipDataPtr data = tipData(direct, "DW008", QJsonObject{{"nps", true}});
    KAppOperationWebPanelWrapper web(data, nullptr);
    // The handlers are called directly on a wrapper that was never shown, which fixes the order:
    // error first, then close. The close still sets the result code to 2, but the requester has
    // already been given -993 and hears nothing more.
    web.onLoadError(true, 1, "file:///x/dialog.html", "failed", -105);
    web.onDialogClose();
    EXPECT_EQ(direct.results(), QList<int>{-993});
    EXPECT_EQ(web.resultCode(), 2);
}

TEST_F(DialogWrappers, AMissingPluginEndsTheTip)
{
    // An empty folder holds no plug-in to load, so the tip ends with -992. The folder has to
    // outlive the wait, because QTemporaryDir removes it when destroyed.
    QTemporaryDir empty;
    platform::testing::setPluginFolder(empty.path());
    TipAnswers answers;
    proxyFor(answers, "DW009", QJsonObject{{"nps", true}});
    ASSERT_TRUE(answers.waitFor(1, 2000));
    EXPECT_EQ(answers.results(), QList<int>{-992});
    EXPECT_TRUE(logHasLine(
        "[KAppOperationWebPanelWrapper::onWebPluginLoadFailed] plugin ostrelda load failed.", "error"));
}

TEST_F(DialogWrappers, WithoutAParentThePanelSitsAtTheTop)
{
    TipAnswers answers;
    const oppanel::TipDataPtr data = tipData(answers, "DW010", QJsonObject{{"nps", true}});
    data->tipInfo.parent = nullptr;
    // This wrapper deletes itself once its panel is gone, so it is made with new and watched
    // through a QPointer. On the stack it would be destroyed twice.
    auto* wrapper = new KAppOperationWebPanelWrapper(data, nullptr);
    QPointer<KAppOperationWebPanelWrapper> guard = wrapper;
    wrapper->show();
    ASSERT_TRUE(waitUntil([&] { return guard && guard->webPanel(); }, 2000));
    // With no parent there is nothing to centre over. The position starts at 0, 0 and only the
    // upward move of 100 remains, which gives y = -100.
    EXPECT_EQ(wrapper->webPanel()->pos(), QPoint(0, -100));
    delete wrapper->webPanel();
    drainPostedEvents();
    EXPECT_TRUE(guard.isNull());
}

} // namespace
