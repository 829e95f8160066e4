#include "core/handlers/kcommonhandler.h"
#include "core/handlers/khandlergetter.h"
#include "core/handlers/knorvanehandler.h"
#include "core/handlers/kprivilegehandler.h"
#include "core/handlers/kpromotionhandler.h"

#include "support/ambreltest.h"

#include <QPointer>

#include <functional>

using namespace testsupport;

namespace {

struct HandlerCase
{
    const char* name;
    std::function<QObject*(KHandlerGetter&)> get;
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
    KHandlerGetter getter;
    QPointer<QObject> first = GetParam().get(getter);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), &getter);
    EXPECT_EQ(GetParam().get(getter), first.data());

    delete first.data();
    ASSERT_TRUE(first.isNull());
    QObject* again = GetParam().get(getter);
    ASSERT_NE(again, nullptr) << "a destroyed handler was handed out";
    EXPECT_EQ(again->parent(), &getter);
    EXPECT_EQ(GetParam().get(getter), again);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, HandlerGetter,
    ::testing::Values(
        HandlerCase{"Norvane", [](KHandlerGetter& g) -> QObject* { return g.norvaneHandler(); }},
        HandlerCase{"Common", [](KHandlerGetter& g) -> QObject* { return g.commonHandler(); }},
        HandlerCase{"Privilege", [](KHandlerGetter& g) -> QObject* { return g.privilegeHandler(); }},
        HandlerCase{"Promotion", [](KHandlerGetter& g) -> QObject* { return g.promotionHandler(); }}),
    [](const ::testing::TestParamInfo<HandlerCase>& info) { return std::string(info.param.name); });

} // namespace
