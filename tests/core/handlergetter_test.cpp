#include "ambrel/ambrelexports.h"
#include "ambrel/ikcommonhander.h"
#include "ambrel/ikhandlergetter.h"
#include "ambrel/iknorvanehandler.h"

#include "support/ambreltest.h"

#include <QObject>
#include <QPointer>

#include <functional>

using namespace testsupport;

namespace {

// The handlers as the host reaches them, through the exported getter; each is
// a Qt object of the getter. (The privilege and promotion interfaces have no
// virtual member to reach their object by; the getter makes all four alike.)
struct HandlerCase
{
    const char* name;
    std::function<QObject*(Ambrel::IKHandlerGetter&)> get;
};

void PrintTo(const HandlerCase& c, std::ostream* os)
{
    *os << c.name;
}

class HandlerGetter : public AmbrelTest, public ::testing::WithParamInterface<HandlerCase>
{
};

TEST_P(HandlerGetter, HandlerIsKeptAndMadeAgainAfterItWasDestroyed)
{
    Ambrel::IKHandlerGetter* getter = createHandlerGetter();
    ASSERT_NE(getter, nullptr);
    QPointer<QObject> first = GetParam().get(*getter);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(GetParam().get(*getter), first.data());

    delete first.data();
    ASSERT_TRUE(first.isNull());
    QPointer<QObject> again = GetParam().get(*getter);
    ASSERT_FALSE(again.isNull()) << "a destroyed handler was handed out";
    EXPECT_EQ(again->parent(), dynamic_cast<QObject*>(getter));
    EXPECT_EQ(GetParam().get(*getter), again.data());
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, HandlerGetter,
    ::testing::Values(
        HandlerCase{"Norvane",
                    [](Ambrel::IKHandlerGetter& g) { return dynamic_cast<QObject*>(g.getNorvaneHandler()); }},
        HandlerCase{"Common",
                    [](Ambrel::IKHandlerGetter& g) { return dynamic_cast<QObject*>(g.getCommonHandler()); }}),
    [](const ::testing::TestParamInfo<HandlerCase>& info) { return std::string(info.param.name); });

} // namespace
