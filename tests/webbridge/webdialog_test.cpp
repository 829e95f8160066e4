#include "support/ambreltest.h"
#include "support/eventloop.h"

#include "webbridge/knorvanewebdialog.h"
#include "webbridge/knorvanewebwidgetjsapi.h"

#include "host/kpluginmanager.h"
#include "testing/webdialogtesting.h"
#include "testing/widgettesting.h"
#include "vmolite/web/kxcommonjsapi.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

using namespace testsupport;

namespace {

// The assistant plug-in as the web page's calls reach it.
class FakeAssistant : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival, so that lost, repeated and swapped calls can be told apart.
    QList<bool> received;

public Q_SLOTS:
    // This class is local to the test, so the code under test can reach the slot only through the
    // meta-object: its name and its bool parameter are part of the contract.
    void notifyAiTipsResult(bool result) { received.append(result); }
};

// Text that is not JSON becomes an empty object, which then fails the comparison with the expected
// answer.
QJsonObject reply(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

class WebDialogTest : public AmbrelTest
{
protected:
    // Made and initialised as the jumps make it.
    QPointer<KNorvaneWebDialog> open(QWidget* parent, int width, int height)
    {
        // The guarded pointer turns null if the dialog is deleted, which the last test relies on.
        QPointer<KNorvaneWebDialog> dialog = new KNorvaneWebDialog(parent, width, height, true, false, 10);
        dialog->init(QStringLiteral("https://pages.example.test/tip"), QVariantMap(),
                     QStringLiteral("wyvenor_norvane"), true);
        return dialog;
    }

    void TearDown() override
    {
        // A dialog opened without a parent has no other owner, so it is deleted through its
        // record.
        for (const auto& record : platform::testing::webWidgets())
            delete record.widget.data();
        AmbrelTest::TearDown();
    }
};

TEST_F(WebDialogTest, ConstructorValuesReachTheWidgetAndTheDialogIsHandedToThePlatformApiProxy)
{
    QWidget parent;
    QPointer<KNorvaneWebDialog> dialog = open(&parent, 480, 300);
    dialog->showWindow();

    const auto widgets = platform::testing::webWidgets();
    ASSERT_EQ(widgets.size(), 1);
    EXPECT_EQ(widgets[0].widget.data(), dialog.data());
    EXPECT_TRUE(widgets[0].hasParent);
    EXPECT_EQ(widgets[0].width, 480);
    EXPECT_EQ(widgets[0].height, 300);
    EXPECT_TRUE(widgets[0].flag1);
    EXPECT_FALSE(widgets[0].flag2);
    EXPECT_EQ(widgets[0].number, 10);
    EXPECT_EQ(widgets[0].url, QStringLiteral("https://pages.example.test/tip"));
    EXPECT_EQ(widgets[0].name, QStringLiteral("wyvenor_norvane"));
    EXPECT_TRUE(widgets[0].initFlag);
    EXPECT_EQ(widgets[0].shown, 1);
    EXPECT_EQ(dialog->size(), QSize(480, 300));
    // One entry in the list: init loads the address and showWindow does not load it again.
    EXPECT_EQ(platform::testing::webViewLoads(),
              QList<QString>{QStringLiteral("https://pages.example.test/tip")});

    const auto proxies = platform::testing::platformApiRegistrations();
    ASSERT_EQ(proxies.size(), 1);
    EXPECT_EQ(proxies[0].widget.data(), dialog.data());
    EXPECT_EQ(proxies[0].flags, (QList<bool>{true, true, true, true, false, false}));
}

TEST_F(WebDialogTest, ItsPageGetsTheNorvaneInterfaceWhoseSignalsReachTheDialog)
{
    // Zero for both sizes asks for the default width and height, checked below.
    QPointer<KNorvaneWebDialog> dialog = open(nullptr, 0, 0);
    auto* api = qobject_cast<KNorvaneWebWidgetJsApi*>(dialog->jsApi());
    ASSERT_NE(api, nullptr);
    // As a child of the container, the interface is deleted together with it.
    EXPECT_EQ(api->parent(), dialog->webViewContainer());
    EXPECT_EQ(dialog->size(),
              QSize(vmolite::KxCommonWebWidget::kDefaultWidth, vmolite::KxCommonWebWidget::kDefaultHeight));

    // Emitting the signals by hand tests the dialog's connections on their own. The page's route
    // to the same effect follows and turns the button from hidden back to visible.
    Q_EMIT api->boardcastCustomMessage(QStringLiteral("resize"), QStringLiteral("{\"h\":1}"));
    Q_EMIT api->closeBtnVisible(false);
    EXPECT_EQ(dialog->lastMessageName(), QStringLiteral("resize"));
    EXPECT_EQ(dialog->lastMessage(), QStringLiteral("{\"h\":1}"));
    EXPECT_FALSE(dialog->closeButtonVisible());

    // The same through the page's own calls of the common interface.
    api->callFromPage(QStringLiteral("setCloseBtnVisible"), QStringLiteral("{\"visible\": true}"));
    EXPECT_TRUE(dialog->closeButtonVisible());
}

TEST_F(WebDialogTest, QuerySupportInterfaceAnswersTheOneCallWhateverThePagePasses)
{
    QPointer<KNorvaneWebDialog> dialog = open(nullptr, 0, 0);
    // The arguments include an empty text and text that is no JSON; neither changes the answer.
    for (const char* args : {"", "{}", "{\"x\": [1, 2]}", "not json"}) {
        const QString answer =
            dialog->jsApi()->callFromPage(QStringLiteral("querySupportInterface"), QString::fromLatin1(args));
        EXPECT_EQ(answer, QStringLiteral("{\"result\":[\"notifyAiTipsResult\"]}")) << args;
    }
}

TEST_F(WebDialogTest, NotifyAiTipsResultReachesTheAssistantOnALaterTurnInOrderReadAsABoolean)
{
    FakeAssistant assistant;
    KPluginManager::getInstance()->setPluginInstanceObject(QStringLiteral("wyvenor"), &assistant);
    QPointer<KNorvaneWebDialog> dialog = open(nullptr, 0, 0);
    vmolite::KxCommonJsApi* api = dialog->jsApi();

    const QList<QPair<const char*, bool>> calls = {{"{\"result\": true}", true},
                                                   {"{\"result\": false}", false},
                                                   {"{}", false},
                                                   {"{\"result\": \"true\"}", true},
                                                   {"{\"result\": \"TRUE\"}", true},
                                                   {"{\"result\": \"false\"}", false},
                                                   {"{\"result\": 1}", true},
                                                   {"{\"result\": 0}", false},
                                                   {"{\"result\": -2.5}", true},
                                                   {"{\"result\": \"1\"}", true},
                                                   {"{\"result\": \"0\"}", false},
                                                   {"{\"result\": \"yes\"}", false},
                                                   {"{\"result\": null}", false},
                                                   {"{\"result\": [1]}", false},
                                                   {"{\"result\": {\"a\": 1}}", false}};
    QList<bool> expected;
    for (const auto& call : calls) {
        const QJsonObject answer =
            reply(api->callFromPage(QStringLiteral("notifyAiTipsResult"), QString::fromLatin1(call.first)));
        EXPECT_EQ(answer, QJsonObject({{"result", true}})) << call.first;
        expected.append(call.second);
    }
    EXPECT_TRUE(assistant.received.isEmpty());
    drainPostedEvents();
    EXPECT_EQ(assistant.received, expected);
}

TEST_F(WebDialogTest, NotifyAiTipsResultWithoutTheAssistantTellsThePage)
{
    QPointer<KNorvaneWebDialog> dialog = open(nullptr, 0, 0);
    const QJsonObject answer = reply(dialog->jsApi()->callFromPage(QStringLiteral("notifyAiTipsResult"),
                                                                   QStringLiteral("{\"result\": true}")));
    EXPECT_EQ(answer, QJsonObject({{"result", false}, {"errormsg", "miss wyvenor plugin object"}}));

    // An assistant that went is no assistant.
    {
        // Destroyed at the end of the block while its registration is left in place, so the later
        // call must not use the old pointer.
        FakeAssistant gone;
        KPluginManager::getInstance()->setPluginInstanceObject(QStringLiteral("wyvenor"), &gone);
    }
    const QJsonObject later = reply(dialog->jsApi()->callFromPage(QStringLiteral("notifyAiTipsResult"),
                                                                  QStringLiteral("{\"result\": true}")));
    EXPECT_EQ(later.value(QStringLiteral("result")), QJsonValue(false));
}

TEST_F(WebDialogTest, APageReachesOnlySlotsThatTakeACallContext)
{
    QPointer<KNorvaneWebDialog> dialog = open(nullptr, 0, 0);
    // A slot that every QObject has, a signal, an empty name, and a real method written with its
    // signature: none is called, and the page gets an empty object.
    for (const char* method : {"deleteLater", "destroyed", "", "querySupportInterface(KxWebViewJSContext&)"})
        EXPECT_EQ(dialog->jsApi()->callFromPage(QString::fromLatin1(method), QString()), QStringLiteral("{}"))
            << method;
    // If deleteLater had been reached, the pending deletion would get its turn here, before the
    // dialog is checked.
    drainPostedEvents();
    EXPECT_FALSE(dialog.isNull());
}

} // namespace

#include "webdialog_test.moc"
