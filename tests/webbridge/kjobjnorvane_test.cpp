#include "support/ambreltest.h"

#include "ambrel/ambrelexports.h"
#include "webbridge/kjobjnorvane.h"

#include "host/jsbinding.h"
#include "host/kjscore.h"
#include "host/kjspagedriver.h"
#include "testing/jscoretesting.h"
#include "testing/oletesting.h"
#include "vmolite/web/ijsextentionobject.h"
#include "vmolite/web/ijsfunction.h"
#include "vmolite/web/ijsonvalue.h"
#include "win/comptr.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

using namespace testsupport;

namespace {

// A page function call as a page sees it: "name [args]".
struct Calls
{
    // One entry per callback run, in call order across all pages, because the fixture gives every
    // page driver a sink on the same Calls. A function named p1 called with 1 and 2 is kept as "p1
    // [1,2]", and with no arguments as "p1 []".
    QStringList seen;
    // The returned function captures this, so the Calls object must stay in place and outlive each
    // driver that holds the sink.
    KJsPageDriver::FunctionSink sink()
    {
        return [this](const QString& name, const QJsonArray& args) {
            seen.append(name + QLatin1Char(' ') +
                        QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
        };
    }
};

// Text that does not parse, or whose top level is not an array, gives an empty array instead of an
// error. A typo in a test's JSON therefore behaves like a call without arguments.
QJsonArray args(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

class JsFrame : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // makeCore is virtual and is called here rather than from a constructor, so a derived
        // fixture can supply its own core. The core has to be installed before load, since the
        // factory registers with whichever core is current.
        core = makeCore();
        platform::testing::setJsCore(core.get());
    }

    void TearDown() override
    {
        // The order matters. Drivers hold a raw pointer to the core and a sink into calls, so they
        // go first; the core is uninstalled before it is destroyed, so nothing can look up a dead
        // one. The live counts are compared last, when everything that held an object, a function
        // or a string has let go.
        pages.clear();
        platform::testing::setJsCore(nullptr);
        core.reset();
        platform::testing::resetJsCore();
        platform::testing::resetOle();
        EXPECT_EQ(platform::testing::liveJsPageObjects(), m_objects);
        EXPECT_EQ(platform::testing::liveJsPageFunctions(), m_functions);
        EXPECT_EQ(platform::testing::liveStringCount(), m_strings);
        AmbrelTest::TearDown();
    }

    virtual std::unique_ptr<KJsCore> makeCore() { return std::make_unique<KJsCore>(); }

    // Runs the factory through the core and returns the registered object. The pointer is
    // borrowed: no reference is added for the caller, so a test releases only what it added
    // itself. A failed load is recorded but does not stop the test, because a fatal assertion
    // cannot be used in a function that returns a value.
    IJSExtentionObject* load()
    {
        EXPECT_EQ(core->loadExtension(GetExtensionJsApiObj()), S_OK);
        return core->extensionObject();
    }

    // Creates the driver for a page number on first use and returns the same one afterwards, so
    // listeners added through page(1) belong to the page that later calls use. Binding is left to
    // the test, which lets it choose the hook in force at that moment.
    KJsPageDriver& page(int number)
    {
        auto& driver = pages[number];
        if (!driver) {
            driver = std::make_unique<KJsPageDriver>(core.get(), number);
            driver->setFunctionSink(calls.sink());
        }
        return *driver;
    }

    // Journal entries after the last clear, without the class-id and manager look-ups.
    QStringList journal() const { return core->journal(); }

    std::unique_ptr<KJsCore> core;
    std::map<int, std::unique_ptr<KJsPageDriver>> pages;
    Calls calls;

private:
    // These baselines are read while the fixture is being constructed, before SetUp creates the
    // core. TearDown expects the same numbers again, so a count left over from elsewhere in the
    // process does not fail a test.
    const int m_objects = platform::testing::liveJsPageObjects();
    const int m_functions = platform::testing::liveJsPageFunctions();
    const int m_strings = platform::testing::liveStringCount();
};

TEST_F(JsFrame, EveryFactoryCallRegistersTheOneObjectWithAReferenceForTheCore)
{
    JsApiObjFactory factory = GetExtensionJsApiObj();
    ASSERT_NE(factory, nullptr);
    int a0 = 0;
    int a1 = 0;
    ASSERT_EQ(factory(&a0, &a1), S_OK);
    IJSExtentionObject* first = core->extensionObject();
    // Clearing the flags between the two factory calls shows that registration sets them again:
    // the second call must bring back 3, although the object itself is the same one.
    first->setFlags(0);
    ASSERT_EQ(factory(&a0, &a1), S_OK);
    EXPECT_EQ(core->registrationCount(), 2);
    EXPECT_EQ(core->extensionObject(), first);
    EXPECT_EQ(journal().count(QStringLiteral("registerObject")), 2);
    std::uint32_t flags = 0;
    first->getFlags(&flags);
    EXPECT_EQ(flags, 3u);
    // A null output pointer must be tolerated; getting past this line is the check.
    first->getFlags(nullptr);
    // The module's own reference and one per registration.
    EXPECT_EQ(first->AddRef(), 4u);
    EXPECT_EQ(first->Release(), 3u);
}

TEST_F(JsFrame, WithoutACoreEveryEntryFails)
{
    IJSExtentionObject* object = load();
    ASSERT_NE(object, nullptr);
    // AddRef returns the count after adding, so one less is the count before it. The Release that
    // follows restores the balance, and the same pair is used below to read the count again.
    const ULONG refs = object->AddRef() - 1;
    object->Release();

    platform::testing::setJsCoreAvailable(false);
    EXPECT_EQ(GetExtensionJsApiObj()(nullptr, nullptr), E_FAIL);
    EXPECT_EQ(object->AddRef() - 1, refs) << "no reference is left for a core that is not there";
    object->Release();
    EXPECT_EQ(object->getClassId(), E_FAIL);
    JsCallerContext context = {1, 0, 1};
    JsBinding binding;
    EXPECT_EQ(object->initialize(&context, &binding), E_FAIL);
    JsArgs none{0, nullptr};
    VARIANT result;
    VariantInit(&result);
    KJSVariant error;
    EXPECT_EQ(object->invokeMethod(&context, u"dispatchEvent", &none, &result, nullptr, &error), E_FAIL);
    EXPECT_EQ(object->getProperty(&context, u"get", nullptr, &result, &error), E_FAIL);
    EXPECT_EQ(object->setProperty(&context, u"get", &none, &error), E_FAIL);
    // Without a core the failure shows in the return code alone: the error variant is still empty
    // and the binding is still unbound.
    EXPECT_EQ(error.vt(), VT_EMPTY);
    EXPECT_FALSE(binding.bound);
}

// One row of the expected class table: the member's name, the type of its result and its
// parameters in order.
struct ExpectedMember
{
    const char16_t* name;
    VARTYPE result;
    std::vector<JsParamRecord> params;
};

// Builds a parameter record that carries a name. The rest parameter is written out separately
// because it has the named flag off and an empty name.
JsParamRecord named(std::uint32_t vt, std::uint32_t kind, const char16_t* name)
{
    return {vt, kind, true, name};
}

const JsParamRecord kRest = {VT_VARIANT, JsParamRest, false, u""};

TEST_F(JsFrame, InitializeRegistersThirteenMembersOnceAndBindsTheSameClassForEveryPage)
{
    load();
    ASSERT_EQ(page(1).bind(), S_OK);
    ASSERT_EQ(page(2).bind(), S_OK);

    const std::vector<ExpectedMember> expected = {
        {u"get", VT_UNKNOWN, {kRest}},
        {u"showCollect", VT_UNKNOWN, {kRest}},
        {u"clickCollect", VT_UNKNOWN, {kRest}},
        {u"getNorVaneConfigAsync", VT_UNKNOWN, {kRest}},
        {u"openNorVaneInfoDialog", VT_UNKNOWN, {kRest}},
        {u"createNorVaneInfoDialog", VT_UNKNOWN, {kRest}},
        {u"getInsufficientNorVaneConfig", VT_UNKNOWN, {kRest, kRest}},
        {u"checkAIPrivilegeForbid", VT_UNKNOWN, {kRest}},
        {u"reportTaskCenterInfo", VT_UNKNOWN, {kRest}},
        {u"addEventListener",
         VT_EMPTY,
         {named(VT_BSTR, JsParamRequired, u"eventName"), named(VT_VARIANT, JsParamRequired, u"callback")}},
        {u"removeEventListener",
         VT_EMPTY,
         {named(VT_BSTR, JsParamRequired, u"eventName"), named(VT_VARIANT, JsParamOptional, u"callback")}},
        {u"dispatchEvent",
         VT_EMPTY,
         {named(VT_BSTR, JsParamRequired, u"eventName"), named(VT_BOOL, JsParamOptional, u"isInsidePlugin"),
          kRest}},
        {u"getAllEventInfo", VT_SAFEARRAY, {}},
    };

    QStringList added;
    for (const QString& entry : journal()) {
        // The prefix with its space is ten characters long, so "addMethod get" leaves "get". The
        // list keeps the order of registration, which is compared as well as the names.
        if (entry.startsWith(QLatin1String("addMethod ")))
            added.append(entry.mid(10));
    }
    QStringList names;
    for (const ExpectedMember& member : expected)
        names.append(QString::fromUtf16(member.name));
    EXPECT_EQ(added, names) << "registered once, in this order";
    EXPECT_EQ(journal().count(QStringLiteral("buildClassInfo")), 1);
    EXPECT_EQ(journal().count(QStringLiteral("bind")), 2);

    const JsClassInfo* info = core->classInfo();
    ASSERT_NE(info, nullptr);
    // Both pages are expected to point at the very same class info, not at equal copies, which
    // goes with buildClassInfo appearing once for two binds.
    EXPECT_EQ(page(1).boundSource(), info);
    EXPECT_EQ(page(2).boundSource(), info);
    EXPECT_EQ(page(2).boundMembers(), names);
    for (const ExpectedMember& member : expected) {
        const auto found = info->members.find(member.name);
        ASSERT_NE(found, info->members.end()) << QString::fromUtf16(member.name).toStdString();
        const JsMemberRecord& record = found->second;
        EXPECT_EQ(record.resultType, member.result) << QString::fromUtf16(member.name).toStdString();
        EXPECT_NE(record.function, nullptr);
        // The sizes must agree before the loop indexes both lists, so a mismatch ends the test
        // here instead of reading past the shorter one.
        ASSERT_EQ(record.params.size(), member.params.size())
            << QString::fromUtf16(member.name).toStdString();
        for (std::size_t i = 0; i < member.params.size(); ++i) {
            EXPECT_EQ(record.params[i].vt, member.params[i].vt);
            EXPECT_EQ(record.params[i].kind, member.params[i].kind);
            EXPECT_EQ(record.params[i].named, member.params[i].named);
            EXPECT_TRUE(record.params[i].name == member.params[i].name);
        }
    }

    // The dialog methods answer through their own checks.
    const KJsPageDriver::Answer answer = page(1).call(QStringLiteral("openNorVaneInfoDialog"), args("[]"));
    EXPECT_EQ(answer.hr, E_FAIL);
    EXPECT_EQ(answer.error, QStringLiteral("empty Json"));
}

// Leaves one member out of what the page may call, and notes what it was asked.
class FilteringHook : public IJsAccessHook
{
public:
    // Returning false means no filtering, and the page is then bound to the core's own class info.
    // Returning true hands over the copy in filtered, from which the member has to vanish twice:
    // from the map used for look-up and from the ordered name list. The second erase needs the
    // name to be in that list, as it is for the class this object registers.
    bool filter(const char16_t* name, const JsCallerContext* context, const JsClassInfo* info,
                JsClassInfo* filtered) override
    {
        names.append(QString::fromUtf16(name));
        if (!answer)
            return false;
        *filtered = *info;
        filtered->members.erase(u"addEventListener");
        filtered->order.erase(std::find(filtered->order.begin(), filtered->order.end(), u"addEventListener"));
        return true;
    }

    void beforeCall(const char16_t* name, const JsCallerContext* context,
                    const JsMemberRecord* member) override
    {
        names.append(QString::fromUtf16(name));
    }

    // Tests switch this between binds. It affects pages bound afterwards, while a page already
    // bound keeps what it was given.
    bool answer = true;
    QStringList names;
};

TEST_F(JsFrame, AFilteringHookDecidesWhatAPageMayCall)
{
    FilteringHook hook;
    platform::testing::setJsAccessHook(&hook);
    load();
    ASSERT_EQ(page(1).bind(), S_OK);
    EXPECT_NE(page(1).boundSource(), core->classInfo());
    EXPECT_FALSE(page(1).boundMembers().contains(QStringLiteral("addEventListener")));
    EXPECT_TRUE(page(1).boundMembers().contains(QStringLiteral("dispatchEvent")));

    // Dropping the entries from load and bind makes the empty journal below meaningful: the
    // refused call ended at the page's side and the object never looked the member up.
    core->clearJournal();
    const KJsPageDriver::Answer refused =
        page(1).call(QStringLiteral("addEventListener"), args(R"(["evt", {"$fn": "f"}])"));
    EXPECT_FALSE(refused.reached);
    EXPECT_EQ(refused.hr, E_FAIL);
    EXPECT_TRUE(journal().isEmpty()) << journal().join(", ").toStdString();

    hook.answer = false;
    ASSERT_EQ(page(2).bind(), S_OK);
    EXPECT_EQ(page(2).boundSource(), core->classInfo());
    EXPECT_TRUE(page(2).call(QStringLiteral("addEventListener"), args(R"(["evt", {"$fn": "f"}])")).reached);
    // The object never tells the hook who it is.
    for (const QString& name : hook.names)
        EXPECT_TRUE(name.isEmpty());
    // Two binds and the one call that reached the object account for at least three names. Without
    // this line the loop above would also pass if the hook had never been asked.
    EXPECT_GE(hook.names.size(), 3);
}

TEST_F(JsFrame, InvokeMethodTellsTheHookRunsTheMemberThenFinishesTheAccess)
{
    FilteringHook hook;
    hook.answer = false;
    platform::testing::setJsAccessHook(&hook);
    load();
    page(1).bind();
    core->clearJournal();
    const KJsPageDriver::Answer added =
        page(1).call(QStringLiteral("addEventListener"), args(R"(["evt", {"$fn": "f"}])"));
    // The journal fixes the whole sequence: the member is found, the hook is told, the listener is
    // added, and the access is finished last. The digit after a looked-up name is the kind asked
    // for: 0 for a method call, 1 for a property read and 2 for a write, as the checks further
    // down show.
    EXPECT_EQ(added.hr, S_OK);
    EXPECT_EQ(journal(),
              (QStringList{"findMember addEventListener 0", "beforeCall addEventListener", "allocClassId",
                           "eventManager 1", "addListener evt", "accessFinished"}));

    // Unknown names reach the object and fail there, with nothing else called.
    core->clearJournal();
    const KJsPageDriver::Answer unknown = page(1).call(QStringLiteral("noSuchMember"), args("[1]"));
    EXPECT_TRUE(unknown.reached);
    EXPECT_EQ(unknown.hr, E_FAIL);
    EXPECT_EQ(journal(), QStringList{"findMember noSuchMember 0"});

    // A method is no property.
    core->clearJournal();
    IJSExtentionObject* object = core->extensionObject();
    VARIANT result;
    VariantInit(&result);
    KJSVariant error;
    EXPECT_EQ(object->getProperty(&page(1).context(), u"get", nullptr, &result, &error), E_FAIL);
    EXPECT_EQ(object->setProperty(&page(1).context(), u"get", nullptr, &error), E_FAIL);
    EXPECT_EQ(journal(), (QStringList{"findMember get 1", "findMember get 2"}));

    // The manager is fetched once.
    page(1).call(QStringLiteral("removeEventListener"), args(R"(["evt"])"));
    // The manager was already fetched by the first addEventListener call, before the last clear,
    // so removing a listener must work without a new look-up.
    EXPECT_EQ(core->journal().filter(QStringLiteral("eventManager")).size(), 0);
}

TEST_F(JsFrame, QueryInterfaceAnswersTheTwoInterfacesOfTheObject)
{
    IJSExtentionObject* object = load();
    const IID other = {0xDEADBEEF, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    struct Row
    {
        const char* name;
        IID iid;
        HRESULT hr;
    };
    const Row rows[] = {{"IUnknown", IID_IUnknown, S_OK},
                        {"IJSExtentionObject", IID_IJSExtentionObject, S_OK},
                        {"IJSFunction", IID_IJSFunction, E_NOINTERFACE},
                        {"IJSONValue", IID_IJSONValue, E_NOINTERFACE},
                        {"other", other, E_NOINTERFACE}};
    for (const Row& row : rows) {
        const ULONG before = object->AddRef() - 1;
        object->Release();
        // Starts as a non-null value so that the failing rows prove the pointer was set to null,
        // not merely left alone.
        void* out = &out;
        EXPECT_EQ(object->QueryInterface(row.iid, &out), row.hr) << row.name;
        if (row.hr == S_OK) {
            EXPECT_EQ(out, object) << row.name;
            // A successful query adds one reference. Releasing it must lead back to the earlier
            // count, which also keeps the rows independent of each other.
            EXPECT_EQ(object->Release(), before) << row.name << ": one reference added";
        } else {
            EXPECT_EQ(out, nullptr) << row.name;
            EXPECT_EQ(object->AddRef() - 1, before) << row.name;
            object->Release();
        }
    }
}

TEST_F(JsFrame, DispatchEventScopeAndArguments)
{
    load();
    struct Row
    {
        const char* args;
        QStringList calls;
    };
    // The second argument picks the scope and everything after it goes to the listeners. With
    // false or 0 the event reaches both pages; when it is missing, true or not a boolean, it stays
    // on page 1. So ["evt", false, 1, 2] calls p1 and then p2 with [1,2], while an event nobody
    // listens to succeeds and calls nothing.
    const Row rows[] = {
        {R"(["evt"])", {"p1 []"}},
        {R"(["evt", false, 1, 2])", {"p1 [1,2]", "p2 [1,2]"}},
        {R"(["evt", true])", {"p1 []"}},
        {R"(["evt", 0, "x", null])", {"p1 [\"x\",null]", "p2 [\"x\",null]"}},
        // A flag that is no boolean keeps the event on the caller's page.
        {R"(["evt", "maybe", 3])", {"p1 [3]"}},
        {R"(["other"])", {}},
    };
    ASSERT_EQ(page(1).call(QStringLiteral("addEventListener"), args(R"(["evt", {"$fn": "p1"}])")).hr, S_OK);
    ASSERT_EQ(page(2).call(QStringLiteral("addEventListener"), args(R"(["evt", {"$fn": "p2"}])")).hr, S_OK);
    for (const Row& row : rows) {
        calls.seen.clear();
        const KJsPageDriver::Answer answer = page(1).call(QStringLiteral("dispatchEvent"), args(row.args));
        EXPECT_EQ(answer.hr, S_OK) << row.args;
        EXPECT_EQ(calls.seen, row.calls) << row.args;
    }

    const KJsPageDriver::Answer all = page(1).call(QStringLiteral("getAllEventInfo"), QJsonArray());
    EXPECT_EQ(all.hr, S_OK);
    // One name is listed per listener, not per distinct event, and page 1 sees page 2's entry too,
    // hence the repeated "evt".
    EXPECT_EQ(all.result, QJsonValue(QJsonArray{"evt", "evt"}));
}

TEST_F(JsFrame, EventMethodsRefuseMissingArgumentsAndNamesThatAreNoStrings)
{
    load();
    struct Row
    {
        const char* method;
        const char* args;
    };
    // Covers a missing callback, a missing name, and names that are an object or null.
    // removeEventListener appears only with an empty list, because its callback is optional and a
    // name alone is a valid call.
    const Row rows[] = {
        {"addEventListener", R"(["evt"])"},
        {"addEventListener", "[]"},
        {"removeEventListener", "[]"},
        {"dispatchEvent", "[]"},
        {"dispatchEvent", R"([{"a": 1}])"},
        {"dispatchEvent", "[null]"},
        {"addEventListener", R"([null, {"$fn": "f"}])"},
    };
    page(1).bind();
    for (const Row& row : rows) {
        core->clearJournal();
        const KJsPageDriver::Answer answer = page(1).call(QString::fromLatin1(row.method), args(row.args));
        EXPECT_EQ(answer.hr, E_FAIL) << row.method << row.args;
        EXPECT_EQ(answer.error, QStringLiteral("invalid params")) << row.method << row.args;
        // A refused call may look the member up and finish the access, but any other entry, such
        // as fetching the manager or adding a listener, means the arguments were checked too late.
        for (const QString& entry : journal())
            EXPECT_TRUE(entry.startsWith(QLatin1String("findMember")) ||
                        entry == QLatin1String("accessFinished"))
                << row.method << row.args << ": " << entry.toStdString();
    }

    // Items beyond a null array are never read.
    IJSExtentionObject* object = core->extensionObject();
    // The count claims two items but there is no array behind it. The call must end in the same
    // refusal as missing arguments, so the count must not be relied on by itself.
    JsArgs broken{2, nullptr};
    VARIANT result;
    VariantInit(&result);
    KJSVariant error;
    EXPECT_EQ(object->invokeMethod(&page(1).context(), u"dispatchEvent", &broken, &result, nullptr, &error),
              E_FAIL);
    EXPECT_EQ(error.text(), QStringLiteral("invalid params"));

    // The core decides what a callback must be.
    const KJsPageDriver::Answer notAFunction =
        page(1).call(QStringLiteral("addEventListener"), args(R"(["evt", 5])"));
    EXPECT_EQ(notAFunction.hr, E_FAIL);
    EXPECT_EQ(notAFunction.error, QStringLiteral("callback is not a function"));
}

TEST_F(JsFrame, RemoveEventListenerWithoutCallbackRemovesThePagesListeners)
{
    load();
    page(1).call(QStringLiteral("addEventListener"), args(R"(["evt", {"$fn": "a"}])"));
    page(1).call(QStringLiteral("addEventListener"), args(R"(["evt", {"$fn": "b"}])"));
    page(2).call(QStringLiteral("addEventListener"), args(R"(["evt", {"$fn": "c"}])"));
    // Taken after three functions were registered, so the drop of two below belongs to a and b
    // alone, and c of page 2 must still be alive.
    const int functions = platform::testing::liveJsPageFunctions();
    core->clearJournal();
    EXPECT_EQ(page(1).call(QStringLiteral("removeEventListener"), args(R"(["evt"])")).hr, S_OK);
    EXPECT_TRUE(journal().contains(QStringLiteral("removeListener evt empty")));
    EXPECT_EQ(platform::testing::liveJsPageFunctions(), functions - 2) << "the core let go of both functions";
    // The flag false sends the event to all pages, so a or b would show up here if either were
    // still registered. With the default scope page 2 would not be reached and the check would say
    // nothing about c.
    page(1).call(QStringLiteral("dispatchEvent"), args(R"(["evt", false])"));
    EXPECT_EQ(calls.seen, QStringList{"c []"});
}

class NegativeFirstCore : public KJsCore
{
public:
    // The base class still runs, but its answer is dropped: the first request gets -1 and later
    // ones get 7.
    std::int32_t allocClassId(std::int32_t hint) override
    {
        KJsCore::allocClassId(hint);
        return ++asked == 1 ? -1 : 7;
    }
    int asked = 0;
};

class JsFrameNegativeClassId : public JsFrame
{
protected:
    std::unique_ptr<KJsCore> makeCore() override { return std::make_unique<NegativeFirstCore>(); }
};

TEST_F(JsFrameNegativeClassId, TheClassIdIsAskedAgainUntilItIsNotNegative)
{
    IJSExtentionObject* object = load();
    auto* negative = static_cast<NegativeFirstCore*>(core.get());
    EXPECT_EQ(object->getClassId(), -1);
    EXPECT_EQ(object->getClassId(), 7);
    EXPECT_EQ(object->getClassId(), 7);
    // Three calls led to two requests: the negative id was returned but not kept, and 7 was kept
    // and reused. The first call seeing -1 also shows that load had not asked for an id before.
    EXPECT_EQ(negative->asked, 2);
}

// Answers made-up property members, and a method without a native function.
class PropertyCore : public KJsCore
{
public:
    PropertyCore()
    {
        property.name = u"prop";
        property.function = &PropertyCore::member;
        bare.name = u"bare";
    }

    // The base look-up runs for its journal entry and its result is ignored. "bare" exists only as
    // a method and "prop" only as a property, so either name asked for with the wrong kind gives
    // null, like an unknown member.
    const JsMemberRecord* findMember(const JsClassInfo* info, const char16_t* identifier, int kind) override
    {
        KJsCore::findMember(info, identifier, kind);
        if (std::u16string(identifier) == u"bare")
            return kind == JsMemberMethod ? &bare : nullptr;
        if (std::u16string(identifier) != u"prop" || kind == JsMemberMethod)
            return nullptr;
        property.kind = kind;
        return &property;
    }

    // Keeps the two pointers so the test can tell which result and which extra argument the object
    // passed on when it finished an access.
    void accessFinished(const JsCallerContext* context, VARIANT* x, void* y) override
    {
        KJsCore::accessFinished(context, x, y);
        finished = {x, y};
    }

    // Returns S_FALSE because it is a success code other than S_OK, so the test can tell that the
    // member's own result came back unchanged.
    static HRESULT member(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                          VARIANT* result, KJSVariant* error)
    {
        seen = {object, args, result, error};
        return S_FALSE;
    }

    struct Seen
    {
        IJSExtentionObject* object;
        JsArgs* args;
        VARIANT* result;
        KJSVariant* error;
    };
    // Static because member is reached through a plain function pointer and has no core instance
    // to write to. It keeps the last call until the next one overwrites it.
    static inline Seen seen = {};
    std::pair<VARIANT*, void*> finished = {nullptr, nullptr};
    JsMemberRecord property;
    JsMemberRecord bare;
};

class JsFrameProperties : public JsFrame
{
protected:
    std::unique_ptr<KJsCore> makeCore() override { return std::make_unique<PropertyCore>(); }
};

TEST_F(JsFrameProperties, PropertiesReachTheirMemberAndAMemberWithoutFunctionFails)
{
    IJSExtentionObject* object = load();
    auto* properties = static_cast<PropertyCore*>(core.get());
    const JsCallerContext context = {4, 0, 4};
    int p3 = 0;
    VARIANT result;
    VariantInit(&result);
    KJSVariant error;

    EXPECT_EQ(object->getProperty(&context, u"prop", &p3, &result, &error), S_FALSE);
    EXPECT_EQ(PropertyCore::seen.object, object);
    // A read passes a result slot and no arguments; the write below is the mirror image, with
    // arguments and no result slot.
    EXPECT_EQ(PropertyCore::seen.args, nullptr);
    EXPECT_EQ(PropertyCore::seen.result, &result);
    EXPECT_EQ(PropertyCore::seen.error, &error);
    EXPECT_EQ(properties->finished, std::make_pair(&result, static_cast<void*>(&p3)));

    KJSVariant written;
    written.setInt(1);
    JsArgs value{1, &written};
    // The read above left its pointers here. They are cleared so that a null afterwards proves the
    // write did not finish an access.
    properties->finished = {nullptr, nullptr};
    EXPECT_EQ(object->setProperty(&context, u"prop", &value, &error), S_FALSE);
    EXPECT_EQ(PropertyCore::seen.args, &value);
    EXPECT_EQ(PropertyCore::seen.result, nullptr);
    EXPECT_EQ(PropertyCore::seen.error, &error);
    EXPECT_EQ(properties->finished.first, nullptr) << "a write finishes nothing";

    FilteringHook hook;
    hook.answer = false;
    platform::testing::setJsAccessHook(&hook);
    core->clearJournal();
    // The member is found but has no native function, so the call must fail before the hook is
    // told and before anything is finished. The single journal entry shows that it stops right
    // after the look-up.
    EXPECT_EQ(object->invokeMethod(&context, u"bare", &value, &result, nullptr, &error), E_FAIL);
    EXPECT_EQ(journal(), QStringList{"findMember bare 0"});
}

} // namespace
