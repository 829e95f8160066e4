#include "support/ambreltest.h"

#include "host/kcoreapplication.h"
#include "host/kjscore.h"
#include "host/kjspagedriver.h"
#include "testing/jscoretesting.h"
#include "testing/oletesting.h"
#include "vmolite/web/ijscore.h"
#include "vmolite/web/ijsfunction.h"
#include "vmolite/web/ijsonvalue.h"
#include "win/comptr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace testsupport;

namespace {

namespace pt = platform::testing;

class JsCoreStandIn : public AmbrelTest
{
protected:
    void TearDown() override
    {
        pt::resetJsCore();
        pt::resetOle();
        EXPECT_EQ(pt::liveJsPageObjects(), m_objects);
        EXPECT_EQ(pt::liveJsPageFunctions(), m_functions);
        EXPECT_EQ(pt::liveStringCount(), m_strings);
        EXPECT_EQ(pt::liveArrayCount(), m_arrays);
        AmbrelTest::TearDown();
    }

    // These are read when the fixture is constructed, before the test body, so the checks compare
    // against a baseline and don't assume zero.
    const int m_objects = pt::liveJsPageObjects();
    const int m_functions = pt::liveJsPageFunctions();
    const int m_strings = pt::liveStringCount();
    const int m_arrays = pt::liveArrayCount();
};

TEST_F(JsCoreStandIn, TheApplicationMakesTheCoreAndTestsSwitchIt)
{
    KJsCore* own = KCoreApplication::instance()->getJsCore();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(vmolite::GetVMOJSCore(), own);
    KJsCore other;
    pt::setJsCore(&other);
    EXPECT_EQ(vmolite::GetVMOJSCore(), &other);
    pt::setJsCoreAvailable(false);
    EXPECT_EQ(vmolite::GetVMOJSCore(), nullptr);
    // The local core must be unset before it goes out of scope, or the application would keep a
    // pointer to a dead object.
    pt::resetJsCore();
    EXPECT_EQ(vmolite::GetVMOJSCore(), own);

    EXPECT_EQ(own->accessHook(), nullptr) << "no access hook unless a test installs one";
    EXPECT_NE(own->functionCaller(), nullptr);
    pt::setJsFunctionCallerAvailable(false);
    EXPECT_EQ(own->functionCaller(), nullptr);
}

TEST_F(JsCoreStandIn, PageValuesReadBackThroughTheJsonInterfaceOnly)
{
    KJsCore core;
    KJsPageDriver page(&core, 3);
    const QJsonObject description = QJsonDocument::fromJson(R"({"s": "t\u00e9xt", "n": 5, "d": 2.5, "b": true,
        "none": null, "list": [1, "two", {"deep": false}], "obj": {"inner": "x"}})")
                                        .object();
    {
        KJSVariant value = page.pageValue(description);
        EXPECT_EQ(value.vt(), VT_DISPATCH);
        win::ComPtr<IJSONValue> object =
            win::ComPtr<IUnknown>::share(value.asUnknown()).query<IJSONValue>(IID_IJSONValue);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->getInt(QStringLiteral("n"), -1), 5);
        // Asking for a number as a string converts it; the fallback is not used.
        EXPECT_EQ(object->getString(QStringLiteral("n"), QString()), QStringLiteral("5"));
        win::ComPtr<IJSONValue> inner;
        ASSERT_EQ(object->getObject(QStringLiteral("obj"), inner.put()), S_OK);
        EXPECT_EQ(inner->getString(QStringLiteral("inner"), QString()), QStringLiteral("x"));
        // Reading the whole value back must give the original tree, including the null, the list
        // and the nested objects.
        EXPECT_EQ(KJsPageDriver::readValue(value.variant()), QJsonValue(description));
    }

    // A page function reaches the page's sink with its arguments, through the core's caller.
    QStringList seen;
    page.setFunctionSink([&seen](const QString& name, const QJsonArray& args) {
        seen.append(name + QLatin1Char(' ') +
                    QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
    });
    // An object with the single key "$fn" stands for a page function of the given name.
    KJSVariant function = page.pageValue(QJsonObject{{QStringLiteral("$fn"), QStringLiteral("cb")}});
    KJSVariantList args(2);
    args[0].setInt(1);
    args[1].setString(QStringLiteral("a"));
    EXPECT_EQ(core.call(function, page.context(), args, 1), S_OK);
    EXPECT_EQ(seen, QStringList{"cb [1,\"a\"]"});
    // A plain number can't be called, and the core must answer with a failure code.
    KJSVariant notAFunction;
    notAFunction.setInt(1);
    EXPECT_EQ(core.call(notAFunction, page.context(), args, 1), E_FAIL);
}

TEST_F(JsCoreStandIn, WithoutAnExtensionObjectAPageCallsNothing)
{
    KJsCore core;
    KJsPageDriver page(&core, 1);
    EXPECT_EQ(page.bind(), E_FAIL);
    // "reached" tells a call that got to no extension from one that an extension received and
    // answered with an error.
    const KJsPageDriver::Answer answer = page.call(QStringLiteral("get"), QJsonArray());
    EXPECT_EQ(answer.hr, E_FAIL);
    EXPECT_FALSE(answer.reached);
    EXPECT_EQ(core.loadExtension(nullptr), E_POINTER);
}

} // namespace
