// The suite library's bridge between JSON value objects and Qt maps.

#include "support/ambreltest.h"

#include "webbridge/kjsonvalue.h"

#include "host/kjspagedriver.h"
#include "testing/jscoretesting.h"
#include "vmolite/web/kjsapiutil.h"
#include "win/comptr.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace testsupport;

namespace {

// Compares the live counts of JSON values and page objects with those from construction, so a
// conversion that keeps or drops a reference too many fails the test that made it.
class JsApiUtil : public AmbrelTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(KJSONValue::liveCount(), m_values);
        EXPECT_EQ(platform::testing::liveJsPageObjects(), m_objects);
        AmbrelTest::TearDown();
    }

private:
    const int m_values = KJSONValue::liveCount();
    const int m_objects = platform::testing::liveJsPageObjects();
};

TEST_F(JsApiUtil, AnyJsonValueIsReadThroughItsInterfaceNestedObjectsIncluded)
{
    win::ComPtr<IJSONValue> outer;
    win::ComPtr<IJSONValue> inner;
    ASSERT_EQ(KJSONValue::create(outer.put()), S_OK);
    ASSERT_EQ(KJSONValue::create(inner.put()), S_OK);
    // 1 << 40 does not fit in 32 bits, so any narrowing on the way would change it.
    inner->setInt64(QStringLiteral("big"), 1LL << 40);
    inner->setBool(QStringLiteral("flag"), false);
    KJSVariant held;
    held.setUnknown(inner.get());
    outer->setVariantValue(QStringLiteral("inner"), held);
    outer->setString(QStringLiteral("text"), QStringLiteral("t"));
    outer->setDouble(QStringLiteral("ratio"), 0.5);
    // An empty value must keep its key and come out as a null entry, which is why both contains()
    // and isNull() are checked below.
    outer->setVariantValue(QStringLiteral("none"), KJSVariant());

    bool ok = false;
    const QVariantMap map = KJSApiUtil::v8JsonValueToQVariantMap(outer.get(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(map.value(QStringLiteral("text")), QVariant(QStringLiteral("t")));
    EXPECT_EQ(map.value(QStringLiteral("ratio")), QVariant(0.5));
    EXPECT_TRUE(map.contains(QStringLiteral("none")));
    EXPECT_TRUE(map.value(QStringLiteral("none")).isNull());
    const QVariantMap nested = map.value(QStringLiteral("inner")).toMap();
    EXPECT_EQ(nested.value(QStringLiteral("big")), QVariant(qlonglong(1LL << 40)));
    EXPECT_EQ(nested.value(QStringLiteral("flag")), QVariant(false));

    // ok is still true from the conversion above, so the false checked next must have been written
    // for the null input.
    EXPECT_TRUE(KJSApiUtil::v8JsonValueToQVariantMap(nullptr, &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST_F(JsApiUtil, MapsBecomeCoreObjectsAndTheAnswerCarriesSuccessOriginAndData)
{
    const QVariantMap map =
        QJsonDocument::fromJson(R"({"a": {"b": [1, "x", {"c": true}]}, "n": null, "d": 2.25})")
            .object()
            .toVariantMap();
    // adopt() takes over the reference the conversion returns without adding another, so the
    // pointer's release is the last one.
    const win::ComPtr<IJSONValue> value =
        win::ComPtr<IJSONValue>::adopt(KJSApiUtil::variantMapToV8JsonValue(map));
    ASSERT_TRUE(value);
    bool ok = false;
    // Both sides go through QJsonObject because a number may come back in another QVariant type;
    // this way they compare as JSON values.
    EXPECT_EQ(QJsonObject::fromVariantMap(KJSApiUtil::v8JsonValueToQVariantMap(value.get(), &ok)),
              QJsonObject::fromVariantMap(map));
    EXPECT_TRUE(ok);

    KJSVariant result;
    KJSApiUtil::setRetVal(result, VARIANT_TRUE, QStringLiteral("db_cache"), value.get());
    // QJsonObject keeps its keys sorted, so the text is stable whatever order the members were set
    // in.
    EXPECT_EQ(
        QJsonDocument(KJsPageDriver::readValue(result.variant()).toObject()).toJson(QJsonDocument::Compact),
        QByteArray(
            R"({"data":{"a":{"b":[1,"x",{"c":true}]},"d":2.25,"n":null},"origin":"db_cache","success":true})"));
    // Reuses the filled result, which must be replaced as a whole: null data leaves out the "data"
    // key, and a null origin string becomes "".
    KJSApiUtil::setRetVal(result, VARIANT_FALSE, QString(), nullptr);
    EXPECT_EQ(
        QJsonDocument(KJsPageDriver::readValue(result.variant()).toObject()).toJson(QJsonDocument::Compact),
        QByteArray(R"({"origin":"","success":false})"));
}

// How a number of a map reaches the page: whole ones within 32 bits as
// integers, everything else as a double, out-of-range values never cast.
struct NumberRow
{
    const char* name;
    double number;
    VARTYPE vt;
};

void PrintTo(const NumberRow& row, std::ostream* os)
{
    *os << row.name;
}

class JsApiUtilNumbers : public JsApiUtil, public ::testing::WithParamInterface<NumberRow>
{
};

TEST_P(JsApiUtilNumbers, WholeNumbersReachThePageAsIntegers)
{
    const NumberRow& row = GetParam();
    const win::ComPtr<IJSONValue> value = win::ComPtr<IJSONValue>::adopt(
        KJSApiUtil::variantMapToV8JsonValue({{QStringLiteral("n"), QVariant(row.number)}}));
    ASSERT_TRUE(value);
    KJSVariant item;
    ASSERT_EQ(value->getValue(QStringLiteral("n"), &item), S_OK);
    EXPECT_EQ(item.vt(), row.vt);
    if (row.vt == VT_I4)
        EXPECT_EQ(item.variant().lVal, LONG(row.number));
    else if (std::isnan(row.number))
        EXPECT_TRUE(std::isnan(item.variant().dblVal));
    else
        EXPECT_EQ(item.variant().dblVal, row.number);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsApiUtilNumbers,
    ::testing::Values(NumberRow{"five", 5.0, VT_I4}, NumberRow{"minus_three", -3.0, VT_I4},
                      NumberRow{"zero", 0.0, VT_I4}, NumberRow{"largest_int", 2147483647.0, VT_I4},
                      NumberRow{"smallest_int", -2147483648.0, VT_I4},
                      NumberRow{"just_over", 2147483648.0, VT_R8},
                      NumberRow{"just_under", -2147483649.0, VT_R8}, NumberRow{"half", 2.5, VT_R8},
                      NumberRow{"huge", 1e300, VT_R8}, NumberRow{"huge_negative", -1e300, VT_R8},
                      NumberRow{"infinite", std::numeric_limits<double>::infinity(), VT_R8},
                      NumberRow{"not_a_number", std::numeric_limits<double>::quiet_NaN(), VT_R8}),
    [](const ::testing::TestParamInfo<NumberRow>& info) { return std::string(info.param.name); });

} // namespace
