// The reasons questionnaire after a closed dialog tip, on the whole road:
// showTip, the scripted server, the dialog, the retain proxy and the second
// tip for the "pay_retain_code". Every case counts the requester's answers.

#include "dialogtiptest.h"

#include "ambrel/tipresult.h"
#include "oppanel/koperationfrequencycontroller.h"
#include "oppanel/koperationpayretainproxy.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/widgets/koperationpaneldlg.h"
#include "oppanel/widgets/payretainbutton.h"
#include "oppanel/widgets/payretainwidget.h"
#include "oppanel/wrappers/koperationdialogwrapper.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/processtesting.h"
#include "vmolite/widgets/klitebutton.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>

using namespace testsupport;
using oppanel::KOperationPanelDlg;
using oppanel::TessaroMgr;

namespace {

// Only jump modes ending in "browser" get a link: "inner_browser" carries one, while "close_win"
// is sent without the key.
QJsonObject button(const QString& text, const QString& jumpMode)
{
    QJsonObject config{{"text", text}, {"jump_mode", jumpMode}};
    if (jumpMode.endsWith(QLatin1String("browser")))
        config.insert("link", "https://example.test/vip");
    return QJsonObject{{"sub_material_btn_config", config}};
}

// A dialog tip with "Open" (inner_browser) and "Later" (close_win).
QJsonObject offerElement(const QString& retainCode)
{
    // The order of button_list fixes the indices the cases click by: getDlgButton(0) is "Open" and
    // getDlgButton(1) is "Later". Swapping them would turn every close into a jump.
    QJsonObject element{{"type", "dialog"},
                        {"dialog", QJsonObject{{"win_style", "win_native"},
                                               {"win_title", "Keep your plan"},
                                               {"win_explain", "Your plan ends soon."},
                                               {"button_list", QJsonArray{button("Open", "inner_browser"),
                                                                          button("Later", "close_win")}}}}};
    // An empty code leaves the key out altogether instead of sending an empty string.
    if (!retainCode.isEmpty())
        element.insert("pay_retain_code", retainCode);
    return element;
}

// Has no "pay_retain_code" of its own; the self-naming case inserts one. The "pay_retain" block is
// what sets this tip apart from the offer, whose dialog has no questionnaire() object.
QJsonObject questionnaireElement()
{
    return QJsonObject{
        {"type", "dialog"},
        {"dialog",
         QJsonObject{{"win_style", "win_native_retain"},
                     {"win_explain", "Why not?"},
                     {"pay_retain",
                      QJsonArray{QJsonObject{{"show_order", "fixed"},
                                             {"option", QJsonArray{"Too expensive", "Rarely used"}}}}}}}};
}

class PayRetain : public DialogTipTest
{
protected:
    void showOffer(const QString& code, const QVariantMap& params = {})
    {
        oppanel::TipInfo info = m_answers.tip(code, oppanel::TipTypeDialog);
        info.parent = m_host.get();
        info.filter = {{"doc_type", "pdf"}};
        info.params = params;
        TessaroMgr::instance()->showTip(info);
    }

    // The visible dialog tip: the questionnaire or the offer.
    static KOperationPanelDlg* visibleDialog(bool questionnaire)
    {
        // Top-level widgets include hidden ones, so a dialog that is closed but not yet deleted
        // has to be ruled out by isVisible(). A questionnaire() pointer that is set or null then
        // tells the two kinds of dialog apart.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<KOperationPanelDlg*>(widget);
            if (dialog && dialog->isVisible() && (dialog->questionnaire() != nullptr) == questionnaire)
                return dialog;
        }
        return nullptr;
    }

    // The lambda stores each lookup in found, so a wait that runs out returns null. Callers must
    // assert the result before using it.
    static KOperationPanelDlg* waitForDialog(bool questionnaire)
    {
        KOperationPanelDlg* found = nullptr;
        waitUntil([&] { return (found = visibleDialog(questionnaire)) != nullptr; });
        return found;
    }

    // Looks only at the present moment and does not wait. Call settle() first, or a dialog that
    // opens late is missed and a count of 0 proves nothing.
    static int visibleQuestionnaires()
    {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<KOperationPanelDlg*>(widget);
            count += dialog && dialog->isVisible() && dialog->questionnaire() ? 1 : 0;
        }
        return count;
    }

    // Closes the offer with its "Later" button (result 2).
    void closeOffer()
    {
        // A failed ASSERT_TRUE leaves only this helper, not the calling test, which runs on to its
        // next wait.
        KOperationPanelDlg* offer = waitForDialog(false);
        ASSERT_TRUE(offer);
        QTest::mouseClick(offer->getDlgButton(1), Qt::LeftButton);
    }

    // Keeps the order and the duplicates of the requests, so comparing the whole list checks which
    // tips were asked for, in what order and how often.
    QList<QString> requestedCodes() const
    {
        QList<QString> codes;
        for (const KNorvaneDevRequest& request : m_server.requests())
            codes << QJsonDocument::fromJson(request.body).object().value("channel_code").toString();
        return codes;
    }

    // The questionnaire tip's own outcome, from result reporting's log line.
    static bool reported(const QString& code, int result)
    {
        // The comma after the result belongs to the match: looking for result 1 must not be
        // satisfied by a line with a result such as 12.
        return logContains(
            QStringLiteral("tessaro, panel responsed. channelCode: %1, opResult: %2,").arg(code).arg(result));
    }

    TipAnswers m_answers;
};

TEST_F(PayRetain, AClosedOfferAsksForTheQuestionnaireAndAnswersTwoOnlyWhenItEnds)
{
    writeTip("RET001", offerElement("RETQ01"));
    writeTip("RETQ01", questionnaireElement());
    showOffer("RET001");
    closeOffer();
    KOperationPanelDlg* questionnaire = waitForDialog(true);
    ASSERT_TRUE(questionnaire);
    EXPECT_EQ(questionnaire->parentWidget(), m_host.get());
    EXPECT_EQ(requestedCodes(), QList<QString>({"RET001", "RETQ01"}));
    const QJsonObject second = QJsonDocument::fromJson(m_server.requests().last().body).object();
    EXPECT_EQ(second.value("pay_source").toString(), "cs01");
    EXPECT_EQ(second.value("filter_info").toObject().value("doc_type").toString(), "pdf");
    // The questionnaire is reported with the closed tip's request texts.
    const QList<CapturedEvent> shows =
        eventsWith(eventsWith(m_events.events(), "vas_module_win", "action", "show"), "vas_module_win",
                   "norv_channel", "RETQ01");
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(fieldValue(shows.first(), "src"), "test_src");
    EXPECT_EQ(fieldValue(shows.first(), "appid"), "test_app");
    EXPECT_EQ(fieldValue(shows.first(), "func_name"), "test_func");
    EXPECT_EQ(fieldValue(shows.first(), "doc_type"), "pdf");
    // All but the questionnaire on screen and the closed offer it holds.
    ASSERT_TRUE(waitUntilQuiet(2));
    EXPECT_TRUE(m_answers.answers.isEmpty()) << "the closed offer waits for the questionnaire";

    questionnaire->questionnaire()->findChild<oppanel::PayRetainButton*>()->click();
    questionnaire->questionnaire()->onSumbit();
    ASSERT_TRUE(m_answers.waitFor(1));
    ASSERT_TRUE(waitUntilQuiet());
    ASSERT_EQ(m_answers.answers.size(), 1);
    EXPECT_EQ(m_answers.answers.first().key, "RET001");
    EXPECT_EQ(m_answers.answers.first().result, 2);
    EXPECT_TRUE(reported("RETQ01", 1));
    EXPECT_FALSE(TessaroMgr::instance()->hasTipRecord("RET001"));
    EXPECT_EQ(m_server.postCount(), 2);
}

// The questionnaire is asked with the closed offer's own parameters: its texts
// are filled in and its events carry the offer's extra fields.
TEST_F(PayRetain, TheQuestionnaireTakesTheClosedOffersParameters)
{
    writeTip("RET006", offerElement("RETQ06"));
    QJsonObject personal = questionnaireElement();
    QJsonObject dialog = personal.value("dialog").toObject();
    dialog.insert("win_explain", "Why not, ${who}?");
    personal.insert("dialog", dialog);
    writeTip("RETQ06", personal);
    showOffer("RET006", {{"textReplaceMap", QVariantMap{{"${who}", "Ann"}}},
                         {"extraCollectInfo", QVariantMap{{"campaign", "spring"}}}});
    closeOffer();
    KOperationPanelDlg* questionnaire = waitForDialog(true);
    ASSERT_TRUE(questionnaire) << "the questionnaire's text was not filled in";
    QStringList texts;
    for (QLabel* label : questionnaire->questionnaire()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Why not, Ann?"))) << texts.join(" | ").toStdString();
    const QList<CapturedEvent> shows =
        eventsWith(eventsWith(m_events.events(), "vas_module_win", "action", "show"), "vas_module_win",
                   "norv_channel", "RETQ06");
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(fieldValue(shows.first(), "campaign"), "spring");
    questionnaire->onCloseButtonClicked();
    ASSERT_TRUE(m_answers.waitFor(1));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(m_answers.results(), QList<int>{2});
}

TEST_F(PayRetain, TheClosedOfferHearsTwoOnceWhateverTheQuestionnaireEndsWith)
{
    struct Case
    {
        const char* name;
        const char* code;
        std::function<void()> arrange;
        int questionnaireResult;
    };
    const Case cases[] = {
        {"no configuration", "RETQ11", [] {}, oppanel::TipResultInvalidConfig},
        {"server fails", "RETQ12",
         [this] {
             writeTip("RETQ12", questionnaireElement());
             KNorvaneDevFault failing = KNorvaneDevFault::httpStatus(500);
             failing.times = -1;
             m_server.setFault("RETQ12", failing);
         },
         oppanel::TipResultNetworkError},
        {"frequency limit", "RETQ13",
         [this] {
             QJsonObject element = questionnaireElement();
             element.insert("sub_material_frequency", QJsonObject{{"days", 1}, {"times", 1}});
             writeTip("RETQ13", element);
             KOperationFrequencyController shown(nullptr, "RETQ13");
             shown.setFrequency(1, 1);
             shown.record();
         },
         oppanel::TipResultFrequencyLimited},
    };
    int offer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCapturedLog();
        m_answers.answers.clear();
        const QString offerCode = QStringLiteral("RET01%1").arg(++offer);
        writeTip(offerCode, offerElement(QLatin1String(c.code)));
        c.arrange();
        showOffer(offerCode);
        closeOffer();
        ASSERT_TRUE(m_answers.waitFor(1));
        ASSERT_TRUE(waitUntilQuiet());
        ASSERT_EQ(m_answers.answers.size(), 1);
        EXPECT_EQ(m_answers.answers.first().key, offerCode);
        EXPECT_EQ(m_answers.answers.first().result, 2);
        EXPECT_TRUE(reported(QLatin1String(c.code), c.questionnaireResult));
        EXPECT_EQ(visibleQuestionnaires(), 0);
    }
}

// A dialog that reports its close twice asks for its questionnaire once.
TEST_F(PayRetain, ADialogFinishedTwiceAsksForOneQuestionnaire)
{
    writeTip("RETQ08", questionnaireElement());
    TessaroMgr::instance(); // the manager the wrapper asks for the questionnaire
    auto data = oppanel::TipDataPtr::create();
    data->tipInfo = m_answers.tip("RET008", oppanel::TipTypeDialog);
    data->tipInfo.parent = m_host.get();
    data->config.channelCode = QStringLiteral("RET008");
    data->config.payRetainCode = QStringLiteral("RETQ08");
    KOperationDialogWrapper wrapper(data, m_host.get());
    wrapper.finishWithResult(2);
    wrapper.finishWithResult(2);
    ASSERT_TRUE(waitForDialog(true));
    // All but the questionnaire on screen and the closed dialog it holds.
    ASSERT_TRUE(waitUntilQuiet(2)) << "more than one questionnaire was asked for";
    EXPECT_EQ(requestedCodes(), QList<QString>{"RETQ08"});
    EXPECT_EQ(visibleQuestionnaires(), 1);
    EXPECT_TRUE(m_answers.answers.isEmpty());
}

TEST_F(PayRetain, AJumpAnswersAtOnceAndAsksForNothingMore)
{
    writeTip("RET002", offerElement("RETQ02"));
    writeTip("RETQ02", questionnaireElement());
    showOffer("RET002");
    KOperationPanelDlg* offer = waitForDialog(false);
    ASSERT_TRUE(offer);
    QTest::mouseClick(offer->getDlgButton(0), Qt::LeftButton); // "Open": inner_browser
    EXPECT_EQ(m_answers.results(), QList<int>{1});
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(m_answers.results(), QList<int>{1});
    EXPECT_EQ(requestedCodes(), QList<QString>{"RET002"});
    EXPECT_EQ(visibleQuestionnaires(), 0);
}

TEST_F(PayRetain, AQuestionnaireNamingItselfOpensOnce)
{
    writeTip("RET003", offerElement("RETQ03"));
    QJsonObject selfNaming = questionnaireElement();
    selfNaming.insert("pay_retain_code", "RETQ03");
    writeTip("RETQ03", selfNaming);
    showOffer("RET003");
    closeOffer();
    KOperationPanelDlg* questionnaire = waitForDialog(true);
    ASSERT_TRUE(questionnaire);
    questionnaire->onCloseButtonClicked(); // result 2 of the questionnaire itself
    ASSERT_TRUE(m_answers.waitFor(1));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(m_answers.results(), QList<int>{2});
    EXPECT_EQ(visibleQuestionnaires(), 0);
    EXPECT_EQ(requestedCodes(), QList<QString>({"RET003", "RETQ03"}));
    EXPECT_TRUE(reported("RETQ03", 2));
    EXPECT_TRUE(logContains("a questionnaire starts no questionnaire of its own."));
}

TEST_F(PayRetain, TheClosedOfferStillHearsTwoWhenItsParentGoesFirst)
{
    writeTip("RET004", offerElement("RETQ04"));
    writeTip("RETQ04", questionnaireElement());
    showOffer("RET004");
    closeOffer();
    ASSERT_TRUE(waitForDialog(true));
    QPointer<KOperationPayRetainProxy> proxy = m_host->findChild<KOperationPayRetainProxy*>();
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(m_answers.answers.isEmpty());
    m_host.reset(); // takes the retain proxy and the questionnaire with it
    EXPECT_TRUE(proxy.isNull());
    ASSERT_TRUE(m_answers.waitFor(1));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(m_answers.results(), QList<int>{2});
    EXPECT_EQ(visibleQuestionnaires(), 0);
}

TEST_F(PayRetain, WithoutARetainCodeOrTipDataTheCallerAnswers)
{
    TipAnswers answers;
    // This tip data is complete except for a retain code, so only the missing code can be the
    // reason for the refusal.
    auto data = oppanel::TipDataPtr::create();
    data->tipInfo = answers.tip("RET005", oppanel::TipTypeDialog);
    const struct
    {
        const char* name;
        oppanel::TipDataPtr data;
    } cases[] = {{"no tip data", oppanel::TipDataPtr()}, {"no retain code", data}};
    for (const auto& c : cases) {
        // Created without a parent, so nothing else deletes it. After a refused show() the proxy
        // must delete itself once the posted events have run.
        QPointer<KOperationPayRetainProxy> proxy = new KOperationPayRetainProxy(nullptr);
        EXPECT_FALSE(proxy->show(c.data)) << c.name;
        drainPostedEvents();
        EXPECT_TRUE(proxy.isNull()) << c.name;
    }
    // The same refusal seen through the manager: false leaves the answer to the caller, so no
    // request is sent and no answer is given here.
    EXPECT_FALSE(TessaroMgr::instance()->showRetainQuestionnaire(1, data));
    EXPECT_EQ(m_server.postCount(), 0);
    EXPECT_TRUE(answers.answers.isEmpty());
}

} // namespace
