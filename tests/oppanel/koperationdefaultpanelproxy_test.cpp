// The default panel on the whole road: a tip that fails through showTip and
// carries default-panel texts shows a native dialog built from them, which
// then answers the requester. Every case counts the requester's answers.

#include "dialogtiptest.h"

#include "ambrel/tipresult.h"
#include "oppanel/koperationdefaultpanelproxy.h"
#include "oppanel/koperationhelper.h"
#include "oppanel/koperationtipproxy.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/widgets/koperationpaneldlg.h"
#include "oppanel/wrappers/koperationdialogwrapper.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/processtesting.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitelabel.h"

#include <QApplication>
#include <QTest>

using namespace testsupport;
using oppanel::KOperationPanelDlg;
using oppanel::TessaroMgr;

namespace {

// Makes default panels from two small helpers and brings them up in two ways: through showTip with
// a tip code that must fail first, or straight through a KOperationDefaultPanelProxy. The dialog
// is then looked up among the application's top-level widgets, and what the requester hears is
// collected in a TipAnswers list. Order matters in the cases: the code first waits for an answer
// or a dialog, then lets pending events run, and only then counts, so that a second answer or an
// object left behind would show.
OperationButtonConfig panelButton(const QString& text, int buttonStyle)
{
    OperationButtonConfig button;
    button.text = text;
    button.jumpModeName = QStringLiteral("close_win");
    // The mode is derived from the name, so the two fields cannot disagree. As each button made
    // here closes the window, a click on one is answered with 2.
    button.jumpMode = KOperationHelper::jumpMode(button.jumpModeName);
    button.buttonStyle = buttonStyle;
    return button;
}

// The complete panel that the failing cases spoil in one place: style 2 lacks its options, style 0
// stands for no window style, and a cleared explanation leaves only the title. The default, style
// 1, is shown as "win_native_default".
oppanel::TipDefaultPanel defaultPanel(int winStyle = 1)
{
    oppanel::TipDefaultPanel panel;
    panel.winStyle = winStyle;
    panel.title = QStringLiteral("Stay with us");
    panel.explain = QStringLiteral("Your plan keeps your files safe.");
    // Button style 2 comes out as the theme class KLiteButton_General and style 1 as
    // KLiteButton_Text_Assist, which the first case checks.
    panel.buttons = {panelButton(QStringLiteral("Keep"), 2), panelButton(QStringLiteral("Later"), 1)};
    return panel;
}

class DefaultPanel : public DialogTipTest
{
protected:
    // A tip for `code` (no fixture: the service has no configuration for it).
    void showFailingTip(const QString& code, const oppanel::TipDefaultPanel& panel)
    {
        oppanel::TipInfo info = m_answers.tip(code, oppanel::TipTypeDialog);
        // Cases later search m_host's children for the proxies, so the tip must have it as parent.
        info.parent = m_host.get();
        info.defaultPanel = panel;
        TessaroMgr::instance()->showTip(info);
    }

    // Searches the top-level windows and not m_host's children, so a panel without a parent is
    // found too. A finished dialog can linger hidden until its deletion runs, hence the visibility
    // test. Null means that no panel is on screen.
    static KOperationPanelDlg* visibleDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<KOperationPanelDlg*>(widget);
            if (dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Matches the dynamic property "qtspyName", not the object name. A missing label and an empty
    // one both give an empty string, so compare the result with a text that is not empty.
    static QString labelText(QWidget* dialog, const QString& name)
    {
        for (KLiteLabel* label : dialog->findChildren<KLiteLabel*>()) {
            if (label->property("qtspyName").toString() == name)
                return label->text();
        }
        return QString();
    }

    int showEvents() const
    {
        return eventsWith(m_events.events(), "vas_module_win", "action", "show").size();
    }

    // The answers pile up over a whole case; one that runs several rounds must clear the list
    // before each, or the counts include earlier rounds.
    TipAnswers m_answers;
};

TEST_F(DefaultPanel, AFailedTipShowsItsDefaultPanelWhichAnswersOnce)
{
    showFailingTip("DEF001", defaultPanel());
    KOperationPanelDlg* dialog = nullptr;
    // The condition assigns as well as tests, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (dialog = visibleDialog()) != nullptr; }));
    // The tip's own code goes to the log only; the requester later hears the panel's 2.
    EXPECT_TRUE(logContains("tip failed, the default panel answers it. channelCode: DEF001, opResult: -996"));
    EXPECT_EQ(dialog->parentWidget(), m_host.get());
    EXPECT_EQ(dialog->config().winStyleName, QStringLiteral("win_native_default"));
    EXPECT_EQ(dialog->mainTitle(), QStringLiteral("Stay with us"));
    EXPECT_EQ(labelText(dialog, "KOperationPanelDlg_winLabel"),
              QStringLiteral("Your plan keeps your files safe."));
    EXPECT_EQ(dialog->getDlgButton(0)->text(), QStringLiteral("Keep"));
    EXPECT_EQ(dialog->getDlgButton(0)->themeClass(), QStringLiteral("KLiteButton_General"));
    EXPECT_EQ(dialog->getDlgButton(1)->themeClass(), QStringLiteral("KLiteButton_Text_Assist"));
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    EXPECT_EQ(showEvents(), 1);
    ASSERT_TRUE(waitUntilQuiet(1)); // all but the panel on screen
    EXPECT_TRUE(m_answers.answers.isEmpty()) << "the panel on screen answers when it ends";

    // Taken before the click, since the click leads to the proxy's deletion; a QPointer turns null
    // then, where a plain pointer would dangle.
    QPointer<KOperationDefaultPanelProxy> proxy = m_host->findChild<KOperationDefaultPanelProxy*>();
    ASSERT_TRUE(proxy);
    QTest::mouseClick(dialog->getDlgButton(0), Qt::LeftButton); // close_win: 2
    ASSERT_TRUE(m_answers.waitFor(1));
    // Gives a second answer the time to arrive; without this wait the count of 1 would prove
    // little.
    ASSERT_TRUE(waitUntilQuiet());
    ASSERT_EQ(m_answers.answers.size(), 1);
    EXPECT_EQ(m_answers.answers.first().key, "DEF001");
    EXPECT_EQ(m_answers.answers.first().result, 2);
    EXPECT_TRUE(proxy.isNull()) << "the proxy goes with its wrapper";
    EXPECT_EQ(m_server.postCount(), 1) << "a closed default panel asks for no questionnaire";
}

// The proxy is built by hand here, so the return value of show and the answer given during the
// call can be checked directly. The last part then takes the usual way through showTip.
TEST_F(DefaultPanel, ADefaultPanelThatCannotBeMadeAnswers999Once)
{
    oppanel::TipDefaultPanel noOptions = defaultPanel(2); // "win_native_retain" without options
    oppanel::TipDefaultPanel noStyle = defaultPanel(0);
    oppanel::TipDefaultPanel noExplain = defaultPanel();
    noExplain.explain.clear();
    const struct
    {
        const char* name;
        oppanel::TipDefaultPanel panel;
    } cases[] = {{"retain style without options", noOptions},
                 {"no window style", noStyle},
                 {"no explanation", noExplain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_answers.answers.clear();
        clearCapturedLog();
        oppanel::TipInfo info = m_answers.tip("DEF002", oppanel::TipTypeDialog);
        info.parent = m_host.get();
        QPointer<KOperationDefaultPanelProxy> proxy = new KOperationDefaultPanelProxy(info, m_host.get());
        EXPECT_FALSE(proxy->show(c.panel));
        // Checked before any posted event is run: the answer has come by the time show returns.
        EXPECT_EQ(m_answers.results(), QList<int>{oppanel::TipResultWrapperFailed});
        EXPECT_TRUE(logHasLine("[KOperationDialogWrapper::createWidget] tessaro, create widget failed. "
                               "channelCode: DEF002",
                               "error"));
        // Two rounds, so that a deletion posted during the first one is carried out as well.
        drainPostedEvents();
        drainPostedEvents();
        EXPECT_TRUE(proxy.isNull()) << "the proxy goes with its wrapper";
        EXPECT_EQ(visibleDialog(), nullptr);
        EXPECT_EQ(showEvents(), 0) << "no show for a dialog that never was";
        // Asked again after the deletions, to see that the end of the proxy adds no second answer.
        EXPECT_EQ(m_answers.results(), QList<int>{oppanel::TipResultWrapperFailed});
    }

    // The same through showTip: the failed tip's own code is not heard.
    m_answers.answers.clear();
    showFailingTip("DEF003", noOptions);
    ASSERT_TRUE(m_answers.waitFor(1));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(m_answers.results(), QList<int>{oppanel::TipResultWrapperFailed});
    EXPECT_EQ(showEvents(), 0);
}

// Failure codes are handed straight to the tip's proxy, so reasons the service would not easily
// give can be tried. Where a panel is due, the requester hears 2 from its close button; otherwise
// it hears the failure code itself, so "title only" ends with TipResultNetworkError.
TEST_F(DefaultPanel, OnlyAWantedTipThatFailedForAnotherReasonThanItsLimitShowsThePanel)
{
    struct Case
    {
        const char* name;
        int failure;
        bool closedFirst;
        bool titleOnly;
        bool panel;
    };
    const Case cases[] = {
        {"network error", oppanel::TipResultNetworkError, false, false, true},
        {"invalid configuration", oppanel::TipResultInvalidConfig, false, false, true},
        {"wrapper failed", oppanel::TipResultWrapperFailed, false, false, true},
        {"frequency limit", oppanel::TipResultFrequencyLimited, false, false, false},
        {"closed by its caller", oppanel::TipResultGeneric, true, false, false},
        {"title only", oppanel::TipResultNetworkError, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list per row, used instead of the fixture's m_answers, so no count carries over.
        TipAnswers answers;
        oppanel::TipInfo info = answers.tip("DEF004", oppanel::TipTypeDialog);
        info.parent = m_host.get();
        info.defaultPanel = defaultPanel();
        if (c.titleOnly)
            info.defaultPanel.explain.clear();
        oppanel::IOperationTipProxy* made = nullptr;
        TessaroMgr::instance()->createTipProxy(m_host.get(), &made);
        // handleFailure is called on the concrete class, not on the interface that createTipProxy
        // hands out.
        auto* proxy = qobject_cast<KOperationTipProxy*>(made);
        ASSERT_TRUE(proxy);
        proxy->setTipInfo(info);
        proxy->show();
        if (c.closedFirst)
            proxy->close("caller");
        proxy->handleFailure(c.failure);
        proxy->handleFailure(c.failure); // a second failure of the same tip is not heard
        // With a panel expected, one thing may stay pending: the panel, which ends only when it is
        // closed below.
        ASSERT_TRUE(waitUntilQuiet(c.panel ? 1 : 0));
        KOperationPanelDlg* dialog = visibleDialog();
        EXPECT_EQ(dialog != nullptr, c.panel);
        if (dialog) {
            EXPECT_TRUE(answers.answers.isEmpty());
            dialog->onCloseButtonClicked();
            ASSERT_TRUE(waitUntilQuiet());
            EXPECT_EQ(answers.results(), QList<int>{2});
        } else {
            // For the row closed by its caller this is TipResultGeneric, the code a close gives in
            // the next case too.
            EXPECT_EQ(answers.results(), QList<int>{c.failure});
        }
        // The count after this shows that destroying a proxy which has answered does not answer
        // again.
        delete proxy;
        ASSERT_TRUE(waitUntilQuiet());
        EXPECT_EQ(answers.answers.size(), 1);
    }
}

TEST_F(DefaultPanel, ATipClosedByItsCallerBeforeItFailsOpensNoPanel)
{
    // The delay keeps the request open, so that the close falls between the sending of the request
    // and its failure.
    m_server.setFault("DEF005", KNorvaneDevFault::delayed(150));
    showFailingTip("DEF005", defaultPanel());
    ASSERT_TRUE(waitForPosts(1));
    auto* proxy = m_host->findChild<KOperationTipProxy*>();
    ASSERT_TRUE(proxy);
    proxy->close("caller");
    ASSERT_TRUE(m_answers.waitFor(1));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(m_answers.results(), QList<int>{oppanel::TipResultGeneric});
    EXPECT_EQ(visibleDialog(), nullptr);
    EXPECT_EQ(m_host->findChild<KOperationDefaultPanelProxy*>(), nullptr);
}

// With no parent to delete them, proxy and wrapper have to go by themselves once the panel has
// ended.
TEST_F(DefaultPanel, APanelWithoutAParentDeletesItselfWhenItEnds)
{
    oppanel::TipInfo info = m_answers.tip("DEF006", oppanel::TipTypeDialog);
    QPointer<KOperationDefaultPanelProxy> proxy = new KOperationDefaultPanelProxy(info, nullptr);
    ASSERT_TRUE(proxy->show(defaultPanel()));
    QPointer<KOperationDialogWrapper> wrapper = proxy->wrapper();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->parent(), nullptr);
    KOperationPanelDlg* dialog = wrapper->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    dialog->onCloseButtonClicked();
    // The answer is there as soon as the close button's handler returns; the deletions follow only
    // when posted events run.
    EXPECT_EQ(m_answers.results(), QList<int>{2});
    drainPostedEvents();
    drainPostedEvents();
    EXPECT_TRUE(wrapper.isNull());
    EXPECT_TRUE(proxy.isNull());
    EXPECT_EQ(m_answers.results(), QList<int>{2});
}

TEST_F(DefaultPanel, APanelWhoseParentGoesFirstStillAnswersOnce)
{
    showFailingTip("DEF007", defaultPanel());
    ASSERT_TRUE(waitUntil([&] { return visibleDialog() != nullptr; }));
    EXPECT_TRUE(m_answers.answers.isEmpty());
    // Takes the dialog away together with its parent, without a button being pressed. The answer
    // is therefore TipResultGeneric and not the 2 of a closed panel.
    m_host.reset();
    ASSERT_TRUE(m_answers.waitFor(1));
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(m_answers.results(), QList<int>{oppanel::TipResultGeneric});
    EXPECT_EQ(visibleDialog(), nullptr);
}

} // namespace
