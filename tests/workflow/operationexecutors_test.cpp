#include "invocationfakes.h"

#include "workflow/config/kprivhelper.h"
#include "workflow/config/kprivmanifests.h"
#include "workflow/executors/kappopshowpaneloverseaexecutor.h"
#include "workflow/executors/kcontextconstructor.h"
#include "workflow/sessions/koperationcontroller.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include "testing/editiontesting.h"
#include "testing/platformstate.h"
#include "testing/strategytesting.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

using namespace testsupport;
using namespace invocationtest;
using qlx::promotion::CreateWidgetResult;
using qlx::promotion::ShowDialogResult;

namespace {

// Group and key together address the edition value; the tests set it to true to get the oversea
// executor.
const QString kEditionGroup = QStringLiteral("CommercialCategory");
const QString kEditionKey = QStringLiteral("isQzVersion");

class OperationExecutors : public AmbrelTest
{
protected:
    // The edition values and the application switch live outside the fixture, so a value left
    // behind would change which executor the next test gets.
    void TearDown() override
    {
        platform::testing::clearEditionValues();
        platform::testing::setApplicationAvailable(true);
        AmbrelTest::TearDown();
    }

    // A variant that holds another type gives a default-constructed result here rather than an
    // error.
    static ShowDialogResult dialogOf(const QVariant& value) { return value.value<ShowDialogResult>(); }
};

// The edition matters only for kind 0. Kind 1 has the same executor in both editions, and kinds
// outside 0 and 1 give an empty id.
TEST_F(OperationExecutors, ExecutorIdFollowsTheEditionAndTheOperationKind)
{
    struct Case
    {
        bool oversea;
        int opKind;
        const char* id;
    };
    const Case cases[] = {
        {false, 0, "class IAsyncExecutor.class KAppOpShowPanelExecutor"},
        {false, 1, "class IAsyncExecutor.class KAppOpCreateWidgetExecutor"},
        {true, 0, "class IAsyncExecutor.class KAppOpShowPanelOverseaExecutor"},
        {true, 1, "class IAsyncExecutor.class KAppOpCreateWidgetExecutor"},
        {false, 2, ""},
        {true, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(KOperationController::executorId(c.oversea, c.opKind), QString::fromLatin1(c.id));
    }
}

// A false return does not mean silence: no executor ran for kind 2, yet the callback still
// receives a result, with value 3 and error code 0. A caller that handles both the return value
// and the callback must expect the two together.
TEST_F(OperationExecutors, UnknownOperationKindEndsWithTheDefaultResult)
{
    auto controller = std::make_shared<KOperationController>();
    Received<ShowDialogResult> received;

    EXPECT_FALSE(controller->invoke(request(QStringLiteral("K"), 2), received.callback()));
    EXPECT_TRUE(logHasLine(QStringLiteral("[KAsyncCallSession::call] executor run failed"),
                           QStringLiteral("error"), QStringLiteral("fendral")));
    // The result may come after invoke has returned, so the loop has to run first. The assertion
    // also guards the index access below.
    ASSERT_TRUE(waitUntil([&] { return !received.results.isEmpty(); }));
    EXPECT_EQ(received.results[0].result, 3);
    EXPECT_EQ(received.results[0].errorCode, 0);
}

TEST_F(OperationExecutors, OverseaEditionSendsTheDialogToTheHostsStrategy)
{
    platform::testing::setEditionValue(kEditionGroup, kEditionKey, true);
    auto controller = std::make_shared<KOperationController>();
    QWidget parent;
    ophelper::OpParam param = request(QStringLiteral("AMBRDLG001"));
    param.parent = &parent;
    param.extParams.insert(QStringLiteral("scene"), QStringLiteral("save"));
    Received<ShowDialogResult> received;

    EXPECT_TRUE(controller->invoke(param, received.callback()));
    const QList<platform::testing::StrategyCall> calls = platform::testing::operationStrategyCalls();
    ASSERT_EQ(calls.size(), 1);
    const platform::testing::StrategyCall& call = calls[0];
    EXPECT_EQ(call.type, 522);
    // Five arguments are in use and the other five slots stay empty. Calls by name match parameter
    // types by their text, so even a change from a QPointer to a plain pointer would show here.
    EXPECT_EQ(call.argumentNames, (QStringList{"QPointer<QWidget>", "const QString&", "QPointer<QObject>",
                                               "const QString&", "const QVariantMap&", "", "", "", "", ""}));
    EXPECT_EQ(call.parent.data(), &parent);
    EXPECT_EQ(call.key, QStringLiteral("AMBRDLG001"));
    // The host finds the slot by this text, so renaming the slot would still compile and yet lose
    // the answer.
    EXPECT_EQ(call.method, QStringLiteral("onOperationDialogFinish"));
    EXPECT_EQ(call.extParams, param.extParams);
    // The answer comes later than the call, so the executor has to be alive after invoke has
    // returned.
    ASSERT_TRUE(call.receiver);
    EXPECT_STREQ(call.receiver->metaObject()->className(), "KAppOpShowPanelOverseaExecutor");

    // The host answers by name, as it would.
    ASSERT_TRUE(QMetaObject::invokeMethod(call.receiver.data(), "onOperationDialogFinish", Q_ARG(int, 7)));
    ASSERT_TRUE(waitUntil([&] { return !received.results.isEmpty(); }));
    EXPECT_EQ(received.results[0].result, 7);
    EXPECT_EQ(received.results[0].errorCode, 0);
    EXPECT_TRUE(received.results[0].message.isEmpty());
}

// All three failures end alike for the caller: false from invoke, then result 3 with error code
// -1000, unlike the code 0 of an unknown kind. Only a strategy that was reached and declined adds
// a message.
TEST_F(OperationExecutors, OverseaExecutorThatCannotReachTheHostEndsTheCall)
{
    platform::testing::setEditionValue(kEditionGroup, kEditionKey, true);
    auto controller = std::make_shared<KOperationController>();
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"no application", [] { platform::testing::setApplicationAvailable(false); }, ""},
        {"no strategy", [] { platform::testing::setOperationStrategyAvailable(false); }, ""},
        {"strategy declines", [] { platform::testing::setOperationStrategyAccepts(false); },
         "operation strategy did not take the request"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are restored before one is broken. Otherwise the second case would still
        // run without an application and pass for the wrong reason.
        platform::testing::setApplicationAvailable(true);
        platform::testing::resetOperationStrategy();
        c.arrange();
        Received<ShowDialogResult> received;

        // The keys run K1, K2, K3, so no case repeats the key of an earlier one on the shared
        // controller.
        EXPECT_FALSE(controller->invoke(request(QStringLiteral("K%1").arg(++n)), received.callback()));
        ASSERT_TRUE(waitUntil([&] { return !received.results.isEmpty(); }));
        EXPECT_EQ(received.results[0].result, 3);
        EXPECT_EQ(received.results[0].errorCode, -1000);
        EXPECT_EQ(received.results[0].message, QString::fromLatin1(c.message));
    }
}

// The executor is driven directly, without a session. The first answer, 1, is emitted and the
// second, 2, is dropped, so one request cannot finish twice.
TEST_F(OperationExecutors, StrategyAnsweringTwiceIsDeliveredOnce)
{
    KAppOpShowPanelOverseaExecutor executor;
    QList<QVariant> emitted;
    // A lambda connected without a context object runs directly inside the emit, so the list is
    // complete when each call returns and no waiting is needed.
    QObject::connect(&executor, &IAsyncExecutor::finished, [&](const QVariant& v) { emitted.append(v); });
    executor.onOperationDialogFinish(1);
    executor.onOperationDialogFinish(2);
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(dialogOf(emitted[0]).result, 1);
}

// The provider is asked once, with function id, plug-in name and position in that order, and the
// context hands out the very pointer it was given. Without a provider init still succeeds but
// manifests() is null, so users of a context must allow for that.
TEST_F(OperationExecutors, ContextReadsTheRequestAndTheManifestOfItsFunction)
{
    FakeProvider provider;
    KPrivManifests manifests(QStringLiteral("save"), QStringLiteral("top"), nullptr);
    provider.manifests = &manifests;
    KOpParamContextConstructor context;
    ophelper::OpParam param = request();
    param.pluginName = QStringLiteral("plugA");

    EXPECT_TRUE(context.init(QVariant::fromValue(param), &provider));
    EXPECT_EQ(context.request().key, param.key);
    EXPECT_EQ(context.manifests(), &manifests);
    ASSERT_EQ(provider.asked.size(), 1);
    EXPECT_EQ(provider.asked[0], (QStringList{"save", "plugA", "top"}));
    EXPECT_EQ(context.configProvider(), &provider);

    KOpParamContextConstructor withoutProvider;
    EXPECT_TRUE(withoutProvider.init(QVariant::fromValue(param), nullptr));
    EXPECT_EQ(withoutProvider.manifests(), nullptr);
}

// The type is checked before anything else happens: a string in place of the request makes init
// fail, the stored request stays at its defaults and the provider is never asked.
TEST_F(OperationExecutors, ContextRefusesARequestOfAnotherType)
{
    FakeProvider provider;
    KOpParamContextConstructor context;
    EXPECT_FALSE(context.init(QVariant::fromValue(QStringLiteral("AMBRDLG001")), &provider));
    EXPECT_TRUE(context.request().key.isEmpty());
    EXPECT_TRUE(provider.asked.isEmpty());
    EXPECT_TRUE(logHasLine(
        QStringLiteral("[KContextConstructor<struct ophelper::OpParam>::init] paramenter does not match"),
        QStringLiteral("error"), QStringLiteral("fendral")));
}

// The two sources are not mixed: when both hold a filter, the manifest's is taken whole. A
// manifest filter that is not an object counts as absent, so "x" falls back to the params, where a
// JSON object is accepted as well as a map.
TEST_F(OperationExecutors, RequestFilterComesFromTheManifestBeforeTheParams)
{
    const QVariantMap fromParams{{QStringLiteral("scene"), QStringLiteral("params")}};
    struct Case
    {
        const char* name;
        const char* manifest; // operationInfo entry of K, as JSON
        QVariant paramsFilter;
        QVariantMap expected;
        // False for "neither" too: the line reports a filter found in the params, not merely one
        // missing from the manifest.
        bool paramsLine;
    };
    const Case cases[] = {
        {"manifest only", R"({"norvaneFilter": {"scene": "manifest"}})", QVariant(),
         QVariantMap{{"scene", "manifest"}}, false},
        {"params only", "{}", fromParams, fromParams, true},
        {"both: manifest wins", R"({"norvaneFilter": {"scene": "manifest"}})", fromParams,
         QVariantMap{{"scene", "manifest"}}, false},
        {"neither", "{}", QVariant(), QVariantMap(), false},
        {"manifest filter not an object", R"({"norvaneFilter": "x"})", fromParams, fromParams, true},
        {"params filter as JSON", "{}", QVariant(QJsonObject{{"scene", "json"}}),
         QVariantMap{{"scene", "json"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases expect the line to be absent, so one left by an earlier case would fail them.
        clearCapturedLog();
        KPrivManifests manifests(QStringLiteral("save"), QString(), nullptr);
        const QJsonObject entry = QJsonDocument::fromJson(c.manifest).object();
        manifests.merge(QJsonObject{{"operationInfo", QJsonObject{{"K", entry}}}}, false);
        QVariantMap params;
        // An invalid variant leaves the key out altogether, which differs from inserting it with a
        // null value.
        if (c.paramsFilter.isValid())
            params.insert(QStringLiteral("norvaneFilter"), c.paramsFilter);

        EXPECT_EQ(KPrivHelper::getNorvaneFilter(&manifests, params, QStringLiteral("K")), c.expected);
        EXPECT_EQ(
            logHasLine(QStringLiteral("[KPrivHelper::getNorvaneFilter] using norvane filter from params"),
                       QStringLiteral("info"), QStringLiteral("fendral")),
            c.paramsLine);
    }
    // A null manifest is allowed and simply leaves the params as the only source.
    EXPECT_EQ(KPrivHelper::getNorvaneFilter(nullptr, QVariantMap{{"norvaneFilter", fromParams}}, "K"),
              fromParams);
}

} // namespace
