#include "opdbtest.h"

#include "opsconfig/norvaneservice/oprequestbuilder.h"

#include "testing/clocktesting.h"
#include "testing/deviceinfotesting.h"
#include "testing/editiontesting.h"
#include "testing/producttesting.h"

#include "qlx/kcommonsettings.h"
#include "vmolite/logging/kdcinfocdetail.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>

namespace testsupport {
namespace {

using norvaneservice::OpRequestBuilder;
using norvaneservice::OpRequestEnvironment;

const char kBody[] = "norvaneservice::OpRequestBuilder::body";

// One fixed client for the builder tests. The flag switches the commercial edition on; the device
// fields are filled either way, so a test of the default edition also shows that they are left out
// of the request.
OpRequestEnvironment environment(bool commercial = false)
{
    OpRequestEnvironment env;
    env.language = QStringLiteral("zh-CN");
    env.version = QStringLiteral("12.1.0.1000");
    env.hdid = QStringLiteral("hd1");
    env.channelMark = QStringLiteral("00001.00000001");
    env.appName = QStringLiteral("orvia");
    env.commercialEdition = commercial;
    env.deviceUuid = QStringLiteral("uuid-1");
    env.tzoneOffsetMs = 28800000;
    env.installedDays = 12;
    env.now = QDateTime(QDate(2026, 3, 11), QTime(12, 0), Qt::UTC);
    // The latest value decides: 1 March 13:00 against noon on 11 March. Less than ten full days
    // have passed (9 days 23 hours), yet the tests expect 10, because calendar dates are counted.
    env.lastActivityMs = {0, quint64(QDateTime(QDate(2026, 3, 1), QTime(13, 0), Qt::UTC).toMSecsSinceEpoch()),
                          5};
    return env;
}

// Text that is no JSON fails the test with the body in the message, and the caller goes on with an
// empty object.
QJsonObject parsed(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << body.toStdString();
    return document.object();
}

// Expected values are not checked for syntax. A typing error in one gives an empty object, which
// shows up as a failed comparison.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

using RequestBuilderTest = OpDbTest;

TEST_F(RequestBuilderTest, AddressCarriesLanguagePlatformVersionAndCodesInOrder)
{
    const QUrl address = OpRequestBuilder::address(
        QStringLiteral("https://norvane.example/hvk/exec/api/market/activity"), {"a", "b c"}, environment());
    EXPECT_EQ(address.toString(QUrl::FullyEncoded),
              QStringLiteral("https://norvane.example/hvk/exec/api/market/activity"
                             "?lang=zh-CN&platform=8&version=12.1.0.1000&codes=a,b%20c"));
}

// Left unescaped, the ampersand in the first code would add a fifth query item with a second
// platform, and the hash in the second would cut the address off into a fragment. The four items
// are lang, platform, version and codes.
TEST_F(RequestBuilderTest, CodesCannotAddQueryItems)
{
    const QUrl address = OpRequestBuilder::address(QStringLiteral("https://n.example/p"),
                                                   {"a&platform=1", "b=c#d"}, environment());
    const QUrlQuery query(address);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 4);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("platform")), QStringLiteral("8"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("codes"), QUrl::FullyDecoded),
              QStringLiteral("a&platform=1,b=c#d"));
    EXPECT_TRUE(address.fragment().isEmpty());
}

// The comparison covers the whole object, so it also proves that device_id, tzone_offset and the
// day counts are absent even though the environment holds values for them.
TEST_F(RequestBuilderTest, BodyOfTheDefaultEditionHasTheClientFieldsAndFilterChannel)
{
    const QJsonObject body = parsed(OpRequestBuilder::body({"a", "b"}, {}, {}, environment()));
    EXPECT_EQ(body,
              object(R"({"market_version":"new_privilege","platform":8,"hdid":"hd1","version":"12.1.0.1000",
                               "channel_code":"a,b","filter_info":{"channel":"00001.00000001"}})"));
}

TEST_F(RequestBuilderTest, CommercialEditionAddsDeviceZoneAndActivityFilters)
{
    const QJsonObject body = parsed(OpRequestBuilder::body({"a"}, {}, {}, environment(true)));
    EXPECT_EQ(body,
              object(R"({"market_version":"new_privilege","platform":8,"hdid":"hd1","version":"12.1.0.1000",
                               "channel_code":"a","device_id":"uuid-1","tzone_offset":28800000,
                               "filter_info":{"install_days":12,"unactive_days":10,"component_type":"orvia",
                                              "device_type":"desktop","channel":"00001.00000001"}})"));
}

// A caller's filter replaces the client's value of the same name and stays text: install_days
// turns from the number 12 into "99". Names the client does not use, such as vip, are added, and
// untouched ones such as unactive_days keep their number.
TEST_F(RequestBuilderTest, FiltersAreTextsAndReplaceTheClientsFilterValues)
{
    const QJsonObject filter = OpRequestBuilder::filterInfo(
        {{"channel", "mine"}, {"install_days", "99"}, {"vip", "1"}}, environment(true));
    EXPECT_EQ(filter, object(R"({"install_days":"99","unactive_days":10,"component_type":"orvia",
                                 "device_type":"desktop","channel":"mine","vip":"1"})"));
}

// Extra parameters have less power than filters: a name the client sets itself is skipped and
// logged, and an empty name is dropped. Here scene gets through, while filter_info still holds the
// filter passed as the second argument.
TEST_F(RequestBuilderTest, ExtraParametersAddFieldsButNeverRestateTheClientsOwn)
{
    const QMap<QString, QString> extras = {
        {"scene", "home"},        {"", "dropped"},   {"hdid", "spoofed"},        {"channel_code", "other"},
        {"device_id", "spoofed"}, {"platform", "1"}, {"filter_info", "replaced"}};
    const QJsonObject body = parsed(OpRequestBuilder::body({"a"}, {{"k", "v"}}, extras, environment(true)));
    EXPECT_EQ(body.value(QStringLiteral("scene")), QStringLiteral("home"));
    EXPECT_FALSE(body.contains(QString()));
    EXPECT_EQ(body.value(QStringLiteral("hdid")), QStringLiteral("hd1"));
    EXPECT_EQ(body.value(QStringLiteral("channel_code")), QStringLiteral("a"));
    EXPECT_EQ(body.value(QStringLiteral("device_id")), QStringLiteral("uuid-1"));
    EXPECT_EQ(body.value(QStringLiteral("platform")), 8);
    EXPECT_EQ(body.value(QStringLiteral("filter_info")).toObject().value(QStringLiteral("k")),
              QStringLiteral("v"));
    EXPECT_TRUE(logHas(1, QString::fromLatin1(kBody),
                       QStringLiteral("extra parameter hdid ignored: the client sets it")));
    EXPECT_TRUE(logHas(1, QString::fromLatin1(kBody),
                       QStringLiteral("extra parameter device_id ignored: the client sets it")));

    // Without the commercial edition the device id is no client field.
    const QJsonObject plain =
        parsed(OpRequestBuilder::body({"a"}, {}, {{"device_id", "d"}}, environment(false)));
    EXPECT_EQ(plain.value(QStringLiteral("device_id")), QStringLiteral("d"));
}

// One row of the day count table: what is stored on the device, then the two numbers the request
// should carry.
struct DaysCase
{
    const char* name;
    QList<quint64> lastActivityMs;
    int installedDays;
    qint64 unactiveDays;
    // Expected in the filter, where the count is at least 1: a stored 0 or -4 becomes 1, and 3
    // stays 3.
    int installDays;
};

// GoogleTest finds this by argument type and prints the row's name in failures instead of its raw
// bytes.
void PrintTo(const DaysCase& c, std::ostream* os)
{
    *os << c.name;
}

class RequestBuilderDays : public OpDbTest, public ::testing::WithParamInterface<DaysCase>
{
};

TEST_P(RequestBuilderDays, ActivityAndInstallDaysAreDefinedForAnyStoredValue)
{
    OpRequestEnvironment env = environment(true);
    env.lastActivityMs = GetParam().lastActivityMs;
    env.installedDays = GetParam().installedDays;
    EXPECT_EQ(OpRequestBuilder::unactiveDays(env), GetParam().unactiveDays);
    const QJsonObject filter = OpRequestBuilder::filterInfo({}, env);
    // Read as a double because the last row's count is about -107 billion days, far outside the
    // range of toInt, which would return its default of 0.
    EXPECT_EQ(filter.value(QStringLiteral("unactive_days")).toDouble(), double(GetParam().unactiveDays));
    EXPECT_EQ(filter.value(QStringLiteral("install_days")).toInt(), GetParam().installDays);
}

// Against 11 March 2026, an empty or all-zero list counts from 1 January 1970: 20454 days to the
// start of 2026 and 69 more make 20523. Use on 10 March gives 1, and use on 13 March gives -2, so
// a future time is not cut to zero. The largest unsigned value is held to the largest signed one
// rather than wrapping round to a negative time. GoogleTest accepts only letters, digits and
// underscores in the row names.
INSTANTIATE_TEST_SUITE_P(
    Values, RequestBuilderDays,
    ::testing::Values(
        DaysCase{"NothingStoredCountsFrom1970", {}, 0, 20523, 1},
        DaysCase{"AllZero", {0, 0, 0, 0, 0}, -4, 20523, 1},
        DaysCase{"LatestOfTheComponentsWins",
                 {quint64(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()),
                  quint64(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch())},
                 3,
                 1,
                 3},
        DaysCase{"FutureUseIsNegative",
                 {quint64(QDateTime(QDate(2026, 3, 13), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch())},
                 1,
                 -2,
                 1},
        DaysCase{"BeyondSixtyFourBitsIsTheLatestTime",
                 {std::numeric_limits<quint64>::max()},
                 1,
                 QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max(), Qt::UTC)
                     .daysTo(environment().now),
                 1}),
    [](const ::testing::TestParamInfo<DaysCase>& info) { return std::string(info.param.name); });

class RequestEnvironmentTest : public OpDbTest
{
protected:
    // The values set by a test live in the platform layer and not in the fixture, so they would
    // carry over into the next test if they were not put back here.
    void TearDown() override
    {
        platform::testing::resetClock();
        platform::testing::clearEditionValues();
        platform::testing::resetDeviceInfo();
        platform::testing::setInstalledDays(-1);
        OpDbTest::TearDown();
    }
};

TEST_F(RequestEnvironmentTest, CommercialEditionReadsDeviceAgeAndComponentUse)
{
    platform::testing::setDeviceInfo({QStringLiteral("9.9"), QStringLiteral("mc-7"), QStringLiteral("hd-7")});
    platform::testing::setDeviceUuid(QStringLiteral("uu-7"));
    platform::testing::setEditionValue(QStringLiteral("CommercialCategory"), QStringLiteral("isQzVersion"),
                                       true);
    platform::testing::setInstalledDays(40);
    // Local time with no zone given, so the expected offset further down is worked out from this
    // value and the test passes in any time zone. At UTC+8 that is 28800 seconds, or 28800000 ms.
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    platform::testing::setCurrentDateTime(now);
    qlx::KCommonSettings settings(qlx::KCommonSettings::UserScope);
    settings.setValue(QStringLiteral("lastpdfact"), QStringLiteral("1700000000000"));
    settings.setValue(QStringLiteral("lastorviaact"), QStringLiteral("not a number"));
    settings.setValue(QStringLiteral("lastorviaofficeact"), QStringLiteral("1600000000000"));

    const OpRequestEnvironment env = OpRequestEnvironment::current();
    EXPECT_EQ(env.language, QStringLiteral("zh-CN"));
    EXPECT_EQ(env.version, QStringLiteral("9.9"));
    EXPECT_EQ(env.channelMark, QStringLiteral("mc-7"));
    EXPECT_EQ(env.hdid, QStringLiteral("hd-7"));
    EXPECT_TRUE(env.commercialEdition);
    EXPECT_EQ(env.deviceUuid, QStringLiteral("uu-7"));
    EXPECT_EQ(env.installedDays, 40);
    // The list has a fixed place for each component: the pdf time is second and the office time
    // last. Times are stored as text, and a missing key or one that is not a number reads as 0
    // without moving the others.
    EXPECT_EQ(env.lastActivityMs, QList<quint64>({0, 1700000000000ULL, 0, 0, 1600000000000ULL}));
    EXPECT_EQ(env.now, now);
    EXPECT_EQ(env.tzoneOffsetMs, qint64(now.offsetFromUtc()) * 1000);
}

// A device uuid is available here, yet it stays out of the environment, and the list of use times
// is empty rather than five zeros. The version is filled in for either edition.
TEST_F(RequestEnvironmentTest, DefaultEditionReadsNoDeviceDetails)
{
    platform::testing::setDeviceUuid(QStringLiteral("uu-7"));
    const OpRequestEnvironment env = OpRequestEnvironment::current();
    EXPECT_FALSE(env.commercialEdition);
    EXPECT_TRUE(env.deviceUuid.isEmpty());
    EXPECT_TRUE(env.lastActivityMs.isEmpty());
    EXPECT_FALSE(env.version.isEmpty());
}

// No uuid is set by the test, so this asks the machine itself. Two calls must agree, and the value
// must differ from the hardware id.
TEST_F(RequestEnvironmentTest, MachineDeviceUuidIsAStableUuid)
{
    const QString uuid = KDcInfoCDetail::getUuid();
    EXPECT_FALSE(QUuid::fromString(uuid).isNull()) << uuid.toStdString();
    EXPECT_EQ(uuid, KDcInfoCDetail::getUuid());
    EXPECT_NE(uuid, KDcInfoCDetail::getHdid());
}

} // namespace
} // namespace testsupport
