// The page methods of the extension object that read configurations and send
// reports, played by a page of the host core against a fake newer service, the
// real older client and the local configuration server.

#include "support/ambreltest.h"
#include "support/eventcapture.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/refusingport.h"

#include "ambrel/ambrelexports.h"
#include "ambrel/iknorvaneservice.h"
#include "core/ambrelmgr.h"
#include "core/answeronce.h"
#include "webbridge/kjobjnorvane.h"
#include "webbridge/kjobjnorvanehandler.h"
#include "webbridge/kjsonvalue.h"
#include "webbridge/knorvaneinsufficientcallback.h"
#include "webbridge/norvaneconfigcompletion.h"
#include "webbridge/norvaneservicehelper.h"
#include "webbridge/norvanewarningdialog.h"

#include "host/kjscore.h"
#include "host/kjspagedriver.h"
#include "host/kjspagefunction.h"
#include "host/kjspageobject.h"
#include "knorvanedevfixtures.h"
#include "knorvanedevserver.h"
#include "testing/dialogtesting.h"
#include "testing/editiontesting.h"
#include "testing/facadetesting.h"
#include "testing/hosttesting.h"
#include "testing/jscoretesting.h"
#include "testing/plugintesting.h"
#include "testing/webdialogtesting.h"
#include "vmolite/logging/kdcinfoc.h"
#include "vmolite/web/ijsextentionobject.h"
#include "vmolite/web/kxcommonwebwidget.h"
#include "vmolite/widgets/klitecontentdlg.h"
#include "win/comptr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <map>
#include <memory>

using namespace testsupport;
namespace pt = platform::testing;

namespace {

// Text that is no array fails here. It would otherwise turn into an empty list, which several rows
// use on purpose as a call without arguments.
QJsonArray args(const char* json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    EXPECT_TRUE(document.isArray()) << json;
    return document.array();
}

// The text is wrapped in brackets so that a value of any kind can be parsed, since a JSON document
// is expected to be an array or an object at its top.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

// The reverse trick: the value is written inside an array and the outer brackets are cut off, so 5
// becomes "[5]" and then "5".
QString compact(const QJsonValue& value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// A newer service that records what it is asked and answers when the test says.
class FakeService : public IKNorvaneService
{
public:
    // The callback is kept with the request, so a test can answer later, with any status, and more
    // than once.
    struct Request
    {
        QStringList codes;
        QString source;
        NorvaneServiceParams params;
        NorvaneServiceCallback callback;
    };

    QJsonObject GetConfig(const QString&, const QJsonObject& defaultValue) override { return defaultValue; }
    bool GetConfigAsync(const QStringList& codes, const QString& source, const NorvaneServiceParams& params,
                        NorvaneServiceCallback callback) override
    {
        // Recorded before the result is returned, so a request that is refused through `accept`
        // appears in the list too.
        requests.append({codes, source, params, callback});
        return accept;
    }
    void ShowCollect(const QString& code, const QMap<QString, QString>& params) override
    {
        // Without parameters the text ends in the space after the code, as in "show b ". The tests
        // compare that space as well.
        reports.append(QStringLiteral("show %1 %2").arg(code, text(params)));
    }
    void ClickCollect(const QString& code, const QString& buttonName,
                      const QMap<QString, QString>& params) override
    {
        reports.append(QStringLiteral("click %1 %2 %3").arg(code, buttonName, text(params)));
    }

    // Pairs come out sorted by key because a QMap is iterated that way, so the expected texts do
    // not depend on the order in which the page wrote them.
    static QString text(const QMap<QString, QString>& params)
    {
        QStringList items;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            items.append(it.key() + QLatin1Char('=') + it.value());
        return items.join(QLatin1Char('&'));
    }

    // Set to false, the request is turned down and the fake calls nothing back, which leaves the
    // answer to the caller.
    bool accept = true;
    QList<Request> requests;
    QStringList reports;
};

// A call goes from the page driver through the core to the extension object. What page functions
// receive comes back through the sink into `calls`. The newer service is the fake one unless a
// test removes the override, while the older client talks to the local server.
class JsMethods : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        core = std::make_unique<KJsCore>();
        // The core is made known before the extension is loaded into it. TearDown withdraws the
        // pointer before it destroys the core.
        pt::setJsCore(core.get());
        ASSERT_EQ(core->loadExtension(GetExtensionJsApiObj()), S_OK);
        server.setFixturesFolder(KNorvaneDevFixtures::defaultFolder());
        ASSERT_TRUE(server.listen());
        // Configurations and task center reports have separate domains. Both lead to the one
        // server here, so tests that count requests of one kind have to filter by path.
        pt::setDomainUrl(QStringLiteral("norvane"), server.url().toString());
        pt::setDomainUrl(QStringLiteral("personalact"), server.url().toString());
        pt::setNorvaneServiceOverride(&service);
        pt::setModalDialogsDriven(true);
        // The number tells pages of one core apart. The test with two pages creates its second
        // driver with 2.
        driver = std::make_unique<KJsPageDriver>(core.get(), 1);
        driver->setFunctionSink([this](const QString& name, const QJsonArray& values) {
            // All arguments are written as one array, so a page function f called with a single
            // object is recorded as "f [{...}]".
            calls.append(name + QLatin1Char(' ') + compact(values));
        });
    }

    // The order matters: queued work runs while the page still exists, then the driver goes, which
    // was built on the raw core pointer, then the handler, and the core last. The counts are read
    // after that, when nothing should hold an object any more.
    void TearDown() override
    {
        drainPostedEvents();
        driver.reset();
        KJObjNorVaneHandler::instance()->destroy();
        pt::setJsCore(nullptr);
        core.reset();
        // Web windows opened by a test stay until someone deletes them. A window that is already
        // gone leaves a null pointer, and deleting null does nothing.
        for (const auto& record : pt::webWidgets())
            delete record.widget.data();
        // Deleting the windows can queue further work, which has to run before the objects are
        // counted.
        drainPostedEvents();
        EXPECT_EQ(NorvaneServiceHelper::liveCount(), 0);
        EXPECT_EQ(KNorvaneInsufficientCallback::liveCount(), 0);
        // Compared with the number at the start and not with zero, because the counter belongs to
        // the process and may include objects made before this test.
        EXPECT_EQ(KJSONValue::liveCount(), m_jsonValues);
        EXPECT_EQ(pt::liveJsPageObjects(), m_objects);
        EXPECT_EQ(pt::liveJsPageFunctions(), m_functions);
        EXPECT_EQ(AnswerGate::openCount(), openAnswers) << "every accepted call was answered or dropped";
        AmbrelTest::TearDown();
    }

    // The returned answer describes the call itself: its result code, its error text and its
    // direct result. What a page function is told later is found in `calls`.
    KJsPageDriver::Answer call(const QString& method, const QJsonArray& values)
    {
        return driver->call(method, values);
    }

    // Returns as soon as enough calls have come. A test that expects exactly that many has to
    // drain the events afterwards and compare the list again.
    bool waitForCalls(int count)
    {
        return waitUntil([&] { return calls.size() >= count; }, 15000);
    }

    std::unique_ptr<KJsCore> core;
    KNorvaneDevServer server;
    FakeService service;
    std::unique_ptr<KJsPageDriver> driver;
    QStringList calls; // "name [args]" per page-function call
    const int openAnswers = AnswerGate::openCount();

private:
    // These three are read while the fixture is being built, before SetUp creates the core and the
    // page, so whatever those leave behind shows up in TearDown.
    const int m_jsonValues = KJSONValue::liveCount();
    const int m_objects = pt::liveJsPageObjects();
    const int m_functions = pt::liveJsPageFunctions();
};

// ---- checks, in each method's order ----

struct Refusal
{
    // Becomes part of the test's name, so it must be unique in the table and consist of letters,
    // digits and underscores.
    const char* name;
    const char* method;
    // Not owned by the row. The deep texts are passed as c_str() of strings at namespace scope,
    // which live until the program ends.
    const char* args;
    const char* error;
    bool service = true; // whether the newer service can be had
};

// GoogleTest finds this function by the type of its argument and prints the row's name in a
// failure instead of its raw bytes.
void PrintTo(const Refusal& row, std::ostream* os)
{
    *os << row.name;
}

// Adds the row to the page fixture, so every row runs with a core, a server and a fake service of
// its own.
class JsMethodChecks : public JsMethods, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(JsMethodChecks, FailsWithItsTextAndSendsNothing)
{
    const Refusal& row = GetParam();
    // Taking the fake away is not enough, since the real service would then be looked up. Without
    // the plugin manager that search fails too.
    if (!row.service) {
        pt::setNorvaneServiceOverride(nullptr);
        pt::setPluginManagerAvailable(false); // the module cannot be found
    }
    const KJsPageDriver::Answer answer = call(QString::fromLatin1(row.method), args(row.args));
    EXPECT_EQ(answer.hr, E_FAIL);
    EXPECT_TRUE(answer.hasError);
    // The texts are compared word for word, because the page sees them. That includes the odd ones
    // such as "platform token".
    EXPECT_EQ(answer.error, QString::fromLatin1(row.error));
    EXPECT_TRUE(answer.result.isNull()) << "the result stays empty";
    // A refused call must not answer later either, so queued work gets its turn before the absence
    // of calls and requests is checked.
    drainPostedEvents();
    EXPECT_EQ(AnswerGate::openCount(), openAnswers) << "nothing accepted waits for an answer";
    EXPECT_TRUE(service.requests.isEmpty());
    EXPECT_TRUE(service.reports.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(NorvaneServiceHelper::liveCount(), 0);
}

// 40 objects nested in one another.
std::string deepObject()
{
    // The text grows from the inside out: "1", then {"n": 1}, then {"n": {"n": 1}}, until 40
    // objects enclose the number.
    std::string text = "1";
    for (int i = 0; i < 40; ++i)
        text = "{\"n\": " + text + "}";
    return text;
}
// The function follows as second argument, so the depth is the one thing that `get` can object to.
// The shorter text below is for methods that take a single object.
const std::string kDeep = "[" + deepObject() + ", {\"$fn\": \"f\"}]";
const std::string kDeepReport = "[" + deepObject() + "]";

// Rows with two faults at once pin down which check comes first. With an empty code and no
// service, `get` answers "no adCode", so it looks at the code first. With no arguments and no
// service, `showCollect` answers "get norvane service failed", so it looks for the service first.
// Likewise two plain texts give "empty Json" and not "no callback". Reordering the checks in a
// method changes the error that the page sees and fails such a row.
INSTANTIATE_TEST_SUITE_P(
    Table, JsMethodChecks,
    ::testing::Values(
        Refusal{"get_none", "get", "[]", "invalid params"},
        Refusal{"get_one", "get", R"([{"adCode": "a"}])", "invalid params"},
        Refusal{"get_three", "get", R"([{"adCode": "a"}, {"$fn": "f"}, 1])", "invalid params"},
        Refusal{"get_text_then_text", "get", R"(["a", "b"])", "empty Json"},
        Refusal{"get_too_deep", "get", kDeep.c_str(), "empty Json"},
        Refusal{"get_no_function", "get", R"([{}, "f"])", "no callback"},
        Refusal{"get_object_for_function", "get", R"([{"adCode": "a"}, {"adCode": "b"}])", "no callback"},
        Refusal{"get_no_code", "get", R"([{}, {"$fn": "f"}])", "no adCode"},
        Refusal{"get_numeric_code", "get", R"([{"adCode": 5}, {"$fn": "f"}])", "no adCode"},
        Refusal{"get_only_commas", "get", R"([{"adCode": ",,"}, {"$fn": "f"}])", "no adCode"},
        Refusal{"get_code_before_service", "get", R"([{"adCode": ""}, {"$fn": "f"}])", "no adCode", false},
        Refusal{"get_no_service", "get", R"([{"adCode": "a"}, {"$fn": "f"}])", "get norvane service failed",
                false},
        Refusal{"show_service_first", "showCollect", "[]", "get norvane service failed", false},
        Refusal{"show_none", "showCollect", "[]", "invalid params"},
        Refusal{"show_empty_code", "showCollect", R"([""])", "invalid params"},
        Refusal{"click_service_first", "clickCollect", R"(["a"])", "get norvane service failed", false},
        Refusal{"click_none", "clickCollect", "[]", "invalid params"},
        Refusal{"click_empty_code", "clickCollect", R"(["", "ok"])", "invalid params"},
        Refusal{"async_one", "getNorVaneConfigAsync", R"([{"adCode": "a"}])", "invalid params"},
        Refusal{"async_no_object", "getNorVaneConfigAsync", R"([3, {"$fn": "f"}])", "empty Json"},
        Refusal{"async_no_function", "getNorVaneConfigAsync", R"([{"adCode": "a"}, 3])", "no callback"},
        Refusal{"async_only_comma", "getNorVaneConfigAsync", R"([{"adCode": ","}, {"$fn": "f"}])",
                "no adCode"},
        Refusal{"open_none", "openNorVaneInfoDialog", "[]", "empty Json"},
        Refusal{"open_text", "openNorVaneInfoDialog", R"(["innerurl"])", "empty Json"},
        Refusal{"create_none", "createNorVaneInfoDialog", "[]", "empty Json"},
        Refusal{"create_too_deep", "createNorVaneInfoDialog", kDeepReport.c_str(), "empty Json"},
        Refusal{"insufficient_none", "getInsufficientNorVaneConfig", "[]", "invalid params"},
        Refusal{"insufficient_no_object", "getInsufficientNorVaneConfig", R"([3, {"$fn": "f"}])",
                "empty Json"},
        Refusal{"ai_one", "checkAIPrivilegeForbid", R"([{}])", "invalid params"},
        Refusal{"ai_three", "checkAIPrivilegeForbid", R"([{}, {"$fn": "f"}, 1])", "invalid params"},
        Refusal{"ai_no_object", "checkAIPrivilegeForbid", R"(["x", {"$fn": "f"}])", "empty Json"},
        Refusal{"ai_no_function", "checkAIPrivilegeForbid", R"([{}, {"from": "x"}])", "no callback"},
        Refusal{"report_none", "reportTaskCenterInfo", "[]", "invalid params"},
        Refusal{"report_no_object", "reportTaskCenterInfo", R"(["t"])", "empty Json"},
        Refusal{"report_too_deep", "reportTaskCenterInfo", kDeepReport.c_str(), "empty Json"},
        Refusal{"report_no_token", "reportTaskCenterInfo", R"([{"platform": "pc"}])", "empty token"},
        Refusal{"report_numeric_token", "reportTaskCenterInfo", R"([{"token": 7, "platform": "pc"}])",
                "empty token"},
        Refusal{"report_empty_platform", "reportTaskCenterInfo", R"([{"token": "t", "platform": ""}])",
                "platform token"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(JsMethods, AnObjectThatContainsItselfIsNoJson)
{
    // The call below goes to the extension object directly and needs the page's context, so the
    // page is bound here by hand.
    ASSERT_EQ(driver->bind(), S_OK);
    win::ComPtr<KJsPageObject> object = win::ComPtr<KJsPageObject>::adopt(KJsPageObject::create());
    object->setString(QStringLiteral("adCode"), QStringLiteral("a"));
    KJSVariant self;
    self.setDispatch(object.get());
    // The object now holds itself under "inner". JSON text cannot express this, which is why the
    // arguments are built by hand. Reading it without a limit on the depth would never end.
    object->setVariantValue(QStringLiteral("inner"), self);
    std::vector<KJSVariant> items{self, driver->pageValue(json(R"({"$fn": "f"})"))};
    // Points into the vector's storage, so `items` must not grow or go away before the call has
    // returned.
    JsArgs callArgs{items.size(), items.data()};
    VARIANT result;
    // Starts the result as VT_EMPTY, so the later check can tell that the failing call did not
    // touch it.
    VariantInit(&result);
    KJSVariant error;
    EXPECT_EQ(core->extensionObject()->invokeMethod(&driver->context(), u"get", &callArgs, &result, nullptr,
                                                    &error),
              E_FAIL);
    EXPECT_EQ(error.text(), QStringLiteral("empty Json"));
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_TRUE(service.requests.isEmpty());
    // While the object refers to itself its count never reaches zero, and TearDown would find it
    // among the live page objects.
    object->clear(); // breaks the cycle
}

// ---- get ----

TEST_F(JsMethods, GetAsksForTheCodesWithTextFiltersAndAnswersThePageOnce)
{
    const KJsPageDriver::Answer answer =
        call(QStringLiteral("get"),
             args(R"([{"adCode": ",a,,b", "from": "web", "filters": {"x": 1, "r": 2.5, "b": true,
                       "o": {"k": [1, "t"]}, "s": "v"}, "extraParams": {"pay_source": "p", "n": [1]}},
                      {"$fn": "f"}])"));
    ASSERT_EQ(answer.hr, S_OK);
    EXPECT_FALSE(answer.hasError);
    ASSERT_EQ(service.requests.size(), 1);
    const FakeService::Request& request = service.requests.first();
    // The code text ",a,,b" is split at its commas and the empty pieces are dropped, which leaves
    // a and b.
    EXPECT_EQ(request.codes, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(request.source, QStringLiteral("web"));
    // Each value is turned into text: numbers and booleans as they are written, nested values as
    // compact JSON. The pairs are sorted by key, so b comes before o although the page named x
    // first.
    EXPECT_EQ(FakeService::text(request.params.filters),
              QStringLiteral(R"(b=true&o={"k":[1,"t"]}&r=2.5&s=v&x=1)"));
    EXPECT_EQ(FakeService::text(request.params.extraParams), QStringLiteral("n=[1]&pay_source=p"));
    // The helper stays alive between the accepted call and the service's answer, because it holds
    // the way back to the page.
    EXPECT_EQ(NorvaneServiceHelper::liveCount(), 1);
    EXPECT_TRUE(calls.isEmpty());

    const QMap<QString, QJsonObject> data{
        {QStringLiteral("a"), json(R"({"k": "v", "m": {"z": [2]}})").toObject()}};
    // A status other than 0 gives success false, but the data and the origin are still handed to
    // the page.
    request.callback(-4, QStringLiteral("o"), data);
    request.callback(0, QStringLiteral("again"), {}); // a second answer is dropped
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first(),
              QStringLiteral(R"(f [{"data":{"a":{"k":"v","m":{"z":[2]}}},"origin":"o","success":false}])"));
    EXPECT_TRUE(logContains(QStringLiteral("second answer dropped")));
    // The helper does not go inside the callback but on a later turn, so the count is read after
    // draining.
    drainPostedEvents();
    EXPECT_EQ(NorvaneServiceHelper::liveCount(), 0);
}

TEST_F(JsMethods, GetTheServiceRefusesIsAnsweredOnALaterTurnWithAFailure)
{
    service.accept = false;
    // The call itself succeeds although the service turned the request down. The page learns of
    // the failure through its function alone.
    ASSERT_EQ(call(QStringLiteral("get"), args(R"([{"adCode": "a"}, {"$fn": "f"}])")).hr, S_OK);
    EXPECT_TRUE(calls.isEmpty()) << "never inside the call";
    drainPostedEvents();
    EXPECT_EQ(calls, QStringList({QStringLiteral(R"(f [{"data":{},"origin":"","success":false}])")}));
    EXPECT_EQ(NorvaneServiceHelper::liveCount(), 0);
}

TEST_F(JsMethods, WrongTypedMapsCountAsEmpty)
{
    // A text for filters and an array for extraParams do not fail the call. It goes on as if both
    // had been left out.
    ASSERT_EQ(call(QStringLiteral("get"), args(R"([{"adCode": "a", "filters": "x=1", "extraParams": [1]},
                                                  {"$fn": "f"}])"))
                  .hr,
              S_OK);
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_TRUE(service.requests.first().params.filters.isEmpty());
    EXPECT_TRUE(service.requests.first().params.extraParams.isEmpty());
    // Status 0 is enough for success true, even when no data came with it.
    service.requests.first().callback(0, QStringLiteral("memory_cache"), {});
    EXPECT_EQ(calls,
              QStringList({QStringLiteral(R"(f [{"data":{},"origin":"memory_cache","success":true}])")}));
}

TEST_F(JsMethods, ShowAndClickForwardTheirCodeButtonAndParameters)
{
    EXPECT_EQ(call(QStringLiteral("showCollect"), args(R"(["a", {"k": 1, "o": {"p": true}}])")).hr, S_OK);
    // A second argument that is no object counts as no parameters, so the report is still sent.
    EXPECT_EQ(call(QStringLiteral("showCollect"), args(R"(["b", "not an object"])")).hr, S_OK);
    EXPECT_EQ(call(QStringLiteral("clickCollect"), args(R"(["a", "ok", {"k": "v"}])")).hr, S_OK);
    // Without a button name the click is forwarded with an empty one. That explains the two spaces
    // at the end of the expected text: one after the code, one after the empty name.
    EXPECT_EQ(call(QStringLiteral("clickCollect"), args(R"(["c"])")).hr, S_OK);
    EXPECT_EQ(service.reports,
              QStringList({QStringLiteral(R"(show a k=1&o={"p":true})"), QStringLiteral("show b "),
                           QStringLiteral("click a ok k=v"), QStringLiteral("click c  ")}));
}

// ---- the newer service itself ----

TEST_F(JsMethods, ShowAndClickAfterAGetReachTheServicesReports)
{
    // Removes the fake, so the real module answers from the local server and its own events can be
    // captured.
    pt::setNorvaneServiceOverride(nullptr);
    EventCapture events;
    ASSERT_EQ(call(QStringLiteral("get"), args(R"([{"adCode": "AMBRDLG001"}, {"$fn": "f"}])")).hr, S_OK);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_TRUE(calls.first().contains(QStringLiteral(R"("success":true)"))) << calls.first().toStdString();
    EXPECT_TRUE(calls.first().contains(QStringLiteral(R"("AMBRDLG001":{)"))) << calls.first().toStdString();

    EXPECT_EQ(call(QStringLiteral("showCollect"), args(R"(["AMBRDLG001", {"pos": "top"}])")).hr, S_OK);
    EXPECT_EQ(call(QStringLiteral("clickCollect"), args(R"(["AMBRDLG001", "ok"])")).hr, S_OK);
    // This code was never fetched with `get`, so the service has no configuration to report on.
    // That is why one show event is expected below and not two.
    EXPECT_EQ(call(QStringLiteral("showCollect"), args(R"(["AMBRNEVER01"])")).hr, S_OK);
    drainPostedEvents();
    const QList<CapturedEvent> shows = events.named(QStringLiteral("norvane_show"));
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(fieldValue(shows.first(), QStringLiteral("pos")), QStringLiteral("top"));
    EXPECT_EQ(events.named(QStringLiteral("norvane_click")).size(), 1);
}

// ---- getNorVaneConfigAsync ----

struct CompletionRow
{
    // Names the test case in the same way as the rows of the refusal table, with the same limits
    // on its characters.
    const char* name;
    int status;
    // How many objects are passed along. They are {"n": 0}, {"n": 1} and so on, so the answer
    // shows which of them was taken.
    int objects;
    const char* answer;
};

void PrintTo(const CompletionRow& row, std::ostream* os)
{
    *os << row.name;
}

class JsCompletion : public JsMethods, public ::testing::WithParamInterface<CompletionRow>
{
};

TEST_P(JsCompletion, StatusBecomesTheAnswerWithTheFirstObjectOnly)
{
    const CompletionRow& row = GetParam();
    QList<QJsonObject> objects;
    for (int i = 0; i < row.objects; ++i)
        objects.append(QJsonObject{{QStringLiteral("n"), i}});
    {
        // The page value and the completion both end at the closing brace. The check after it
        // therefore also shows that destroying an answered completion adds no call.
        KJSVariant page = driver->pageValue(json(R"({"$fn": "f"})"));
        NorVaneConfigCompletion completion(
            win::ComPtr<IUnknown>::share(page.asUnknown()).query<IJSFunction>(IID_IJSFunction));
        completion.finish(row.status, objects);
        // The second finish has status 0. If it got through, a further call with callstatus true
        // would appear in the list.
        completion.finish(0, objects);
    }
    EXPECT_EQ(calls, QStringList({QStringLiteral("f ") + QString::fromLatin1(row.answer)}));
    EXPECT_TRUE(logContains(QStringLiteral("NorVane config request finished. status: %1, dataCnt: %2")
                                .arg(row.status)
                                .arg(row.objects)));
}

// Status 0 alone makes callstatus true. 253 to 255 have texts of their own, any other failure such
// as 7 has a null errormsg. The result depends on the objects and not on the status: it is missing
// when there are none and present for 7, which brings one.
INSTANTIATE_TEST_SUITE_P(
    Table, JsCompletion,
    ::testing::Values(
        CompletionRow{"success_two", 0, 2, R"([{"callstatus":true,"errormsg":null,"result":{"n":0}}])"},
        CompletionRow{"invalid", 253, 0,
                      R"([{"callstatus":false,"errormsg":"NorVaneStatus::DataInvalidate"}])"},
        CompletionRow{"network", 254, 0,
                      R"([{"callstatus":false,"errormsg":"NorVaneStatus::NetworkError"}])"},
        CompletionRow{"timeout", 255, 0, R"([{"callstatus":false,"errormsg":"NorVaneStatus::Timeout"}])"},
        CompletionRow{"other", 7, 1, R"([{"callstatus":false,"errormsg":null,"result":{"n":0}}])"}),
    [](const ::testing::TestParamInfo<CompletionRow>& info) { return std::string(info.param.name); });

TEST_F(JsMethods, RequestFieldsTakeOnlyTheirOwnTypes)
{
    NorVaneRequestInfo request = KJObjNorVaneHandler::requestFor(
        json(R"({"adCode": "a,b", "from": "web", "filter": {"k": 1}, "pay_source": "shop", "version": "9"})")
            .toObject()
            .toVariantMap());
    // The code text stays whole here, comma included, unlike in `get`, where the fake service
    // receives a list.
    EXPECT_EQ(request.code, QStringLiteral("a,b"));
    EXPECT_EQ(request.source, QStringLiteral("web"));
    EXPECT_EQ(request.filter, QVariantMap({{QStringLiteral("k"), 1.0}}));
    // Only pay_source is carried into the extra fields. The version that stands beside it in the
    // request is left out.
    EXPECT_EQ(request.extra, QVariantMap({{QStringLiteral("pay_source"), QStringLiteral("shop")}}));
    // Defaults for fields the page did not give: the cache may be used, a retry is allowed, and
    // the timeout is 0.
    EXPECT_FALSE(request.noCache);
    EXPECT_TRUE(request.needRetry);
    EXPECT_EQ(request.timeout, 0);

    request = KJObjNorVaneHandler::requestFor(
        json(R"({"noCache": true, "needRetry": false, "timeOut": 1500, "pay_source": ""})")
            .toObject()
            .toVariantMap());
    EXPECT_TRUE(request.noCache);
    EXPECT_FALSE(request.needRetry);
    EXPECT_EQ(request.timeout, 1500);
    // An empty pay_source is treated as not given and adds no empty field.
    EXPECT_TRUE(request.extra.isEmpty());

    // None of these is a whole number from 0 up to the largest int: one is negative, one has a
    // fraction, 2147483648 is one too large, and the last two are a text and a boolean. The
    // timeout then stays at its default of 0.
    for (const char* timeout : {"-1", "1.5", "2147483648", "\"900\"", "true"}) {
        // The timeout is spliced in as raw text, so that the quoted 900 stays a string and the
        // others stay bare values. The remaining fields have wrong types too: needRetry is the
        // number 0 and not false, so retrying stays on.
        const QByteArray text = QByteArray(R"({"timeOut": )") + timeout + R"(, "noCache": "yes", "filter": 3,
                                "pay_source": 4, "needRetry": 0})";
        request = KJObjNorVaneHandler::requestFor(QJsonDocument::fromJson(text).object().toVariantMap());
        EXPECT_EQ(request.timeout, 0) << timeout;
        EXPECT_FALSE(request.noCache);
        EXPECT_TRUE(request.needRetry);
        EXPECT_TRUE(request.filter.isEmpty());
        EXPECT_TRUE(request.extra.isEmpty());
    }
}

TEST_F(JsMethods, OlderClientAnswersTwoCodesWithTheFirstObject)
{
    ASSERT_EQ(call(QStringLiteral("getNorVaneConfigAsync"),
                   args(R"([{"adCode": "AMBRDLG001,AMBRPNL001", "from": "web", "pay_source": "shop"},
                            {"$fn": "f"}])"))
                  .hr,
              S_OK);
    ASSERT_TRUE(waitForCalls(1));
    drainPostedEvents();
    ASSERT_EQ(calls.size(), 1);
    // The recorded call reads "f [...]". Dropping two characters leaves the argument array, and
    // its first element is the answer object.
    const QJsonObject answer = json(calls.first().mid(2).toUtf8().constData()).toArray().first().toObject();
    EXPECT_TRUE(answer.value(QStringLiteral("callstatus")).toBool()) << calls.first().toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("errormsg")));
    EXPECT_TRUE(answer.value(QStringLiteral("errormsg")).isNull());
    EXPECT_TRUE(answer.value(QStringLiteral("result")).isObject());
    ASSERT_FALSE(server.requests().isEmpty());
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
    // The page's pay_source travels as a field of its own at the top of the request body.
    EXPECT_EQ(body.value(QStringLiteral("pay_source")).toString(), QStringLiteral("shop"));
}

TEST_F(JsMethods, OlderClientWithoutServerAndNoRetryAnswersNetworkError)
{
    // Stands in for a server that cannot be reached. It is kept for the whole test, so its port
    // stays taken while the request runs.
    RefusingPort refused;
    ASSERT_TRUE(refused.isValid());
    pt::setDomainUrl(QStringLiteral("norvane"), refused.url());
    // Without needRetry false the client could try again instead of answering the first failure.
    ASSERT_EQ(call(QStringLiteral("getNorVaneConfigAsync"),
                   args(R"([{"adCode": "AMBRDLG001", "needRetry": false}, {"$fn": "f"}])"))
                  .hr,
              S_OK);
    ASSERT_TRUE(waitForCalls(1));
    drainPostedEvents();
    EXPECT_EQ(calls, QStringList({QStringLiteral(
                         R"(f [{"callstatus":false,"errormsg":"NorVaneStatus::NetworkError"}])")}));
}

TEST_F(JsMethods, OlderClientThatRefusesIsAnsweredOnceWithTheRefusal)
{
    pt::setEditionValue(QStringLiteral("CommercialCategory"), QStringLiteral("isQzVersion"), true);
    // The method has already accepted the call when the client refuses, so it returns S_OK and the
    // refusal goes to the page function.
    ASSERT_EQ(
        call(QStringLiteral("getNorVaneConfigAsync"), args(R"([{"adCode": "AMBRDLG001"}, {"$fn": "f"}])")).hr,
        S_OK);
    EXPECT_TRUE(calls.isEmpty()) << "never inside the call";
    drainPostedEvents();
    // The refusal has to close the gate as well. A gate left open would count as an accepted call
    // that nobody answered.
    EXPECT_EQ(AnswerGate::openCount(), openAnswers) << "the refusal was the answer";
    EXPECT_EQ(calls,
              QStringList({QStringLiteral(R"(f [{"callstatus":false,"errormsg":"request refused"}])")}));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(JsMethods, HandlerIsOneUntilTheApplicationQuits)
{
    // A QPointer turns null when its object is deleted, which lets the test see the end of the
    // handler without touching it.
    QPointer<KJObjNorVaneHandler> handler = KJObjNorVaneHandler::instance();
    EXPECT_EQ(KJObjNorVaneHandler::instance(), handler.data());
    // No parent object deletes the handler, so its life ends with the quit cycle or with
    // destroy().
    EXPECT_EQ(handler->parent(), nullptr);
    runQuitCycle();
    EXPECT_TRUE(handler.isNull());
    // Asking after the quit creates a new handler. TearDown depends on this, since it calls
    // instance() once more to destroy it.
    EXPECT_NE(KJObjNorVaneHandler::instance(), nullptr);
}

// ---- reportTaskCenterInfo ----

TEST_F(JsMethods, TaskCenterReportReachesTheServerWithItsExtraAsIndentedText)
{
    ASSERT_EQ(call(QStringLiteral("reportTaskCenterInfo"),
                   args(R"([{"token": "tk-1", "platform": "pc", "extraJsonData": {"taskId": 7}}])"))
                  .hr,
              S_OK);
    ASSERT_EQ(call(QStringLiteral("reportTaskCenterInfo"),
                   args(R"([{"token": "tk-2", "platform": "pc", "extraJsonData": {}}])"))
                  .hr,
              S_OK);
    const QString path = QString::fromLatin1(KNorvaneDevServer::TaskCenterPath);
    // Picks the task center requests out of everything the server received. It runs again on each
    // turn of the wait, so it sees requests as they arrive.
    auto reports = [&] {
        QList<KNorvaneDevRequest> found;
        for (const KNorvaneDevRequest& request : server.requests()) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    };
    ASSERT_TRUE(waitUntil([&] { return reports().size() == 2; }));
    QStringList extras;
    for (const KNorvaneDevRequest& request : reports()) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // The recorded body holds this mark in place of the value, so the test can tell that the
        // field was sent but not what it contained.
        EXPECT_EQ(body.value(QStringLiteral("token")).toString(), QStringLiteral("[redacted]"));
        EXPECT_EQ(body.value(QStringLiteral("encrypt")).toString(), QStringLiteral("[redacted]"));
        EXPECT_EQ(body.value(QStringLiteral("platform")).toString(), QStringLiteral("pc"));
        extras.append(body.value(QStringLiteral("extraJsonData")).toString());
    }
    // The two reports may arrive in either order. Sorted, the empty text comes first.
    extras.sort();
    // An empty object is sent as empty text and not as "{}". A filled one is sent as indented JSON
    // with a line break at its end.
    EXPECT_EQ(extras, QStringList({QString(), QStringLiteral("{\n    \"taskId\": 7\n}\n")}));
    EXPECT_TRUE(logHasLine(QStringLiteral("KJObjNorVane::reportTaskCenterInfo"), QStringLiteral("info")));
}

TEST_F(JsMethods, TaskCenterReportRefusedFails)
{
    // With no address for the domain the report cannot start, so this failure is known at once and
    // returned by the call itself.
    pt::setDomainUrl(QStringLiteral("personalact"), QString());
    const KJsPageDriver::Answer answer =
        call(QStringLiteral("reportTaskCenterInfo"), args(R"([{"token": "tk", "platform": "pc"}])"));
    EXPECT_EQ(answer.hr, E_FAIL);
    EXPECT_EQ(answer.error, QStringLiteral("report fail"));
}

// ---- the dialog methods ----

TEST_F(JsMethods, InformationDialogAndJumpRunOnALaterTurn)
{
    ASSERT_EQ(
        call(QStringLiteral("openNorVaneInfoDialog"),
             args(R"([{"jump_type": "innerurl", "innerurl": {"link": "https://e.test/p", "width": 320}}])"))
            .hr,
        S_OK);
    ASSERT_EQ(call(QStringLiteral("createNorVaneInfoDialog"),
                   args(R"([{"title": "From the page", "extraData": {"csource": "page"}}])"))
                  .hr,
              S_OK);
    EXPECT_TRUE(pt::webWidgets().isEmpty()) << "queued, never inside the call";
    EXPECT_TRUE(pt::modalDialogRuns().isEmpty());
    // Capturing can begin this late because neither call has shown or reported anything yet. Both
    // are still queued.
    EventCapture events;
    drainPostedEvents();
    ASSERT_EQ(pt::webWidgets().size(), 1);
    EXPECT_EQ(pt::webWidgets()[0].width, 320);
    ASSERT_EQ(pt::modalDialogRuns().size(), 1);
    EXPECT_EQ(pt::modalDialogRuns()[0].title, QStringLiteral("From the page"));
    ASSERT_EQ(events.named("ai_remind").size(), 1);
    // The csource comes from the extraData of the page's configuration and is passed through to
    // the report.
    EXPECT_EQ(fieldValue(events.named("ai_remind").first(), "csource"), QStringLiteral("page"));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(JsMethods, TenMegabyteTextsReachTheInformationDialogCutInOneTurn)
{
    // 10485760 characters, the length that the log line and the report below have to name.
    const QString huge(10 * 1024 * 1024, QLatin1Char('x'));
    const QJsonObject configuration{
        {"title", huge}, {"desc", huge}, {"button_config", QJsonObject{{"button_text", huge}}}};
    EventCapture events;
    ASSERT_EQ(call(QStringLiteral("createNorVaneInfoDialog"), QJsonArray{configuration}).hr, S_OK);
    drainPostedEvents();
    ASSERT_EQ(pt::modalDialogRuns().size(), 1);
    const pt::ModalDialogRun run = pt::modalDialogRuns().first();
    // For the dialog, 4096 characters are kept and an ellipsis is added, which makes 4097.
    const QString cut = huge.left(kLongestDialogText) + QChar(0x2026);
    EXPECT_EQ(run.title, cut);
    EXPECT_EQ(run.content, cut);
    EXPECT_EQ(run.buttonTexts.value(0), cut);
    EXPECT_TRUE(logContains(QStringLiteral("dialog text cut field: content, length: 10485760, kept: 4096")));
    ASSERT_EQ(events.named("ai_remind").size(), 1);
    // The report has its own limit and notes the full length. Since it names 10485760 characters,
    // it was made from the page's text and not from the one already cut for the dialog.
    EXPECT_EQ(fieldValue(events.named("ai_remind").first(), "remind_button_writing"),
              QString(KDcInfoC::LongestValue, QLatin1Char('x')) +
                  QStringLiteral("\u2026 (10485760 characters, cut)"));
}

TEST_F(JsMethods, APageHasOneInformationDialogAtATime)
{
    // A second page on the same core. The limit of one dialog counts per page, so this one is not
    // held up by the first.
    KJsPageDriver other(core.get(), 2);
    other.setFunctionSink([this](const QString& name, const QJsonArray&) { calls.append(name); });
    QList<KJsPageDriver::Answer> whileOpen;
    pt::setModalDialogHook([&](KLiteContentDlg*) {
        // The hook runs for each dialog of this test. The guard lets the nested calls happen in
        // the first one alone, so the later dialogs add no answers.
        if (!whileOpen.isEmpty())
            return;
        whileOpen.append(call(QStringLiteral("createNorVaneInfoDialog"), args(R"([{"title": "nested"}])")));
        // The reminder also ends in an information dialog, so it shares the page's one turn and is
        // refused as well.
        whileOpen.append(call(QStringLiteral("getInsufficientNorVaneConfig"),
                              args(R"([{"adCode": "AMBRNONE01"}, {"$fn": "f"}])")));
    });
    ASSERT_EQ(call(QStringLiteral("createNorVaneInfoDialog"), args(R"([{"title": "first"}])")).hr, S_OK);
    // Nothing has been shown at this point. The turn is taken when the call is accepted and not
    // when the dialog opens.
    const KJsPageDriver::Answer queued =
        call(QStringLiteral("createNorVaneInfoDialog"), args(R"([{"title": "second"}])"));
    EXPECT_EQ(queued.hr, E_FAIL) << "the first is still on its way";
    EXPECT_EQ(queued.error, QStringLiteral("request refused"));
    ASSERT_EQ(other.call(QStringLiteral("createNorVaneInfoDialog"), args(R"([{"title": "other page"}])")).hr,
              S_OK);
    drainPostedEvents();

    ASSERT_EQ(whileOpen.size(), 2);
    for (const KJsPageDriver::Answer& answer : whileOpen) {
        EXPECT_EQ(answer.hr, E_FAIL);
        EXPECT_EQ(answer.error, QStringLiteral("request refused"));
    }
    QStringList titles;
    for (const pt::ModalDialogRun& run : pt::modalDialogRuns())
        titles.append(run.title);
    // Neither "second" nor "nested" appears: a refused request is dropped and not kept for later.
    EXPECT_EQ(titles, (QStringList{"first", "other page"}));
    EXPECT_TRUE(calls.isEmpty()) << "a refused call calls no function";
    EXPECT_TRUE(server.requests().isEmpty());

    // Closed, the page may ask again.
    ASSERT_EQ(call(QStringLiteral("createNorVaneInfoDialog"), args(R"([{"title": "again"}])")).hr, S_OK);
    drainPostedEvents();
    // The three runs are "first", "other page" and "again".
    EXPECT_EQ(pt::modalDialogRuns().size(), 3);
}

TEST_F(JsMethods, APageWaitingForItsReminderHasNoOtherInformationDialog)
{
    QList<KJsPageDriver::Answer> whileOpen;
    pt::setModalDialogHook([&](KLiteContentDlg*) {
        whileOpen.append(call(QStringLiteral("createNorVaneInfoDialog"), args(R"([{"title": "nested"}])")));
    });
    ASSERT_EQ(call(QStringLiteral("getInsufficientNorVaneConfig"),
                   args(R"([{"adCode": "AMBRNONE01", "needRetry": false}, {"$fn": "f"}])"))
                  .hr,
              S_OK);
    // The reminder is still waiting for the server's configuration, and the page's turn is already
    // taken.
    const KJsPageDriver::Answer waiting =
        call(QStringLiteral("createNorVaneInfoDialog"), args(R"([{"title": "meanwhile"}])"));
    EXPECT_EQ(waiting.error, QStringLiteral("request refused")) << "the reminder's answer is on its way";
    ASSERT_TRUE(waitForCalls(1));
    drainPostedEvents();
    ASSERT_EQ(whileOpen.size(), 1);
    EXPECT_EQ(whileOpen.first().error, QStringLiteral("request refused"));
    // Removed before the next dialog, which would otherwise run the hook again and add another
    // nested call.
    pt::setModalDialogHook(nullptr);
    EXPECT_EQ(call(QStringLiteral("createNorVaneInfoDialog"), args(R"([{"title": "after"}])")).hr, S_OK);
    drainPostedEvents();
    // The reminder and "after". The two refused requests left no run.
    EXPECT_EQ(pt::modalDialogRuns().size(), 2);
}

TEST_F(JsMethods, ReminderAnswersThePageFunctionThroughTheCoreOnce)
{
    pt::queueDialogPress(pt::kDialogPressEsc);
    ASSERT_EQ(call(QStringLiteral("getInsufficientNorVaneConfig"),
                   args(R"([{"adCode": "AMBRNONE01", "needRetry": false,
                             "extraData": {"callBackObject": "x", "callBackFunc": "destroy"}}, {"$fn": "f"}])"))
                  .hr,
              S_OK);
    // The object that will answer the page exists as soon as the call is accepted and stays until
    // it has answered.
    EXPECT_EQ(KNorvaneInsufficientCallback::liveCount(), 1);
    ASSERT_TRUE(waitForCalls(1));
    drainPostedEvents();
    // Closed with Esc, the reminder answers with result 0, and code true says that the request
    // itself went through.
    EXPECT_EQ(calls, QStringList({QStringLiteral(R"(f [{"code":true,"errormsg":"","result":0}])")}));
    EXPECT_EQ(pt::modalDialogRuns().size(), 1);
    EXPECT_TRUE(logContains(QStringLiteral("KJObjNorVane::getInsufficientNorVaneConfig")));
    ASSERT_FALSE(server.requests().isEmpty());
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
    // The page's extraData named these two fields itself. They must not end up in the request sent
    // to the server.
    EXPECT_FALSE(body.contains(QStringLiteral("callBackObject")));
    EXPECT_FALSE(body.contains(QStringLiteral("callBackFunc")));
}

TEST_F(JsMethods, ReminderCallbackAnswersThePageOnceWhoeverCallsItAgain)
{
    // The callback is created without a page call here, so the page has to be bound before its
    // context can be used.
    ASSERT_EQ(driver->bind(), S_OK);
    // The callback deletes itself after its answer, so the test holds a QPointer and does not
    // delete it.
    QPointer<KNorvaneInsufficientCallback> callback =
        new KNorvaneInsufficientCallback(driver->context(), driver->pageValue(json(R"({"$fn": "f"})")));
    callback->jsCallback(1);
    // Neither a second result nor a refusal may follow the first answer. The page gets the 1 and
    // nothing else.
    callback->jsCallback(2);
    callback->refuse();
    ASSERT_TRUE(waitUntil([&] { return callback.isNull(); })) << "it goes once it answered";
    drainPostedEvents();
    EXPECT_EQ(calls, QStringList({QStringLiteral(R"(f [{"code":true,"errormsg":"","result":1}])")}));
    EXPECT_TRUE(logContains(QStringLiteral("[KNorvaneInsufficientCallback::finish] second answer dropped")));
}

TEST_F(JsMethods, ReminderWithoutAFunctionShowsAndCallsNothing)
{
    ASSERT_EQ(call(QStringLiteral("getInsufficientNorVaneConfig"), args(R"([{"adCode": "AMBRNONE01"}])")).hr,
              S_OK);
    // Without a function there is nobody to answer, so no callback object is made. The reminder
    // itself is still fetched and shown.
    EXPECT_EQ(KNorvaneInsufficientCallback::liveCount(), 0);
    // There is no page call to wait for in this test, so the dialog's run is the sign that the
    // reminder is through.
    ASSERT_TRUE(waitUntil([] { return !pt::modalDialogRuns().isEmpty(); }, 15000));
    drainPostedEvents();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(JsMethods, RefusedReminderStillAnswersThePageOnceOnALaterTurn)
{
    pt::setEditionValue(QStringLiteral("CommercialCategory"), QStringLiteral("isQzVersion"), true);
    ASSERT_EQ(call(QStringLiteral("getInsufficientNorVaneConfig"),
                   args(R"([{"adCode": "AMBRDLG001"}, {"$fn": "f"}])"))
                  .hr,
              S_OK);
    EXPECT_TRUE(calls.isEmpty());
    drainPostedEvents();
    // Same form as a normal answer, but code is false and errormsg has the reason. The result
    // stays 0, so the page has to look at code to tell this from Esc.
    EXPECT_EQ(calls,
              QStringList({QStringLiteral(R"(f [{"code":false,"errormsg":"request refused","result":0}])")}));
    EXPECT_TRUE(pt::modalDialogRuns().isEmpty());
    EXPECT_EQ(call(QStringLiteral("createNorVaneInfoDialog"), args(R"([{"title": "t"}])")).hr, S_OK)
        << "a request not taken gives the page's turn back";
}

TEST_F(JsMethods, AINoticeAnswersThePageWithContinue)
{
    // The bundled notice stops the function; Esc closes it.
    ASSERT_EQ(
        call(QStringLiteral("checkAIPrivilegeForbid"), args(R"([{"needRetry": false}, {"$fn": "f"}])")).hr,
        S_OK);
    ASSERT_TRUE(waitForCalls(1));
    drainPostedEvents();
    EXPECT_EQ(calls, QStringList({QStringLiteral(R"(f [{"continue":false}])")}));
    EXPECT_EQ(pt::modalDialogRuns().size(), 1);
    EXPECT_TRUE(logContains(QStringLiteral("KJObjNorVane::checkAIPrivilegeForbid")));

    // Cleared so that the second answer is compared alone. The second call also names another
    // function, g, which shows that the answer went to the right one.
    calls.clear();
    pt::setEditionValue(QStringLiteral("CommercialCategory"), QStringLiteral("isQzVersion"), true);
    ASSERT_EQ(call(QStringLiteral("checkAIPrivilegeForbid"), args(R"([{}, {"$fn": "g"}])")).hr, S_OK);
    EXPECT_TRUE(calls.isEmpty()) << "never inside the call";
    drainPostedEvents();
    // A refused check tells the page to go on, just as the handler answers true when its request
    // is not taken.
    EXPECT_EQ(calls, QStringList({QStringLiteral(R"(g [{"continue":true}])")}));
}

} // namespace
