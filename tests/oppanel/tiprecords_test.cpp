/*
 * Checks the plain records that carry tips and their settings: default values, copying, and the
 * reading of a JSON envelope into NorvaneTipConfig. The reading is table driven: an EnvelopeCase
 * pairs JSON text with the expected record, parse() turns the text into an object, fromJson()
 * reads that object, and one test body compares the two records field by field. Expected records
 * are built on a default NorvaneTipConfig, so a case states just the fields its JSON should
 * change. The tests share no state and can run in any order.
 */
#include "ambrel/prequestcachelifepolicy.h"
#include "ambrel/tipinfo.h"
#include "oppanel/norvanetipconfig.h"
#include "oppanel/tipdata.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject parse(const char* json)
{
    // Text that is not JSON, or whose top level is not an object, gives an empty object here, so a
    // mistyped case behaves like the "{}" case rather than failing at this point.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(TipRecords, DefaultTipInfoIsARequestWithoutTypeOrKey)
{
    const oppanel::TipInfo info;
    EXPECT_EQ(info.type, -1);
    EXPECT_TRUE(info.key.isEmpty());
    EXPECT_TRUE(info.modal);
    EXPECT_FALSE(info.noCache);
    EXPECT_EQ(info.requestWhenNoCache, 1);
    EXPECT_EQ(info.defaultPanel.winStyle, 1);
    EXPECT_TRUE(info.defaultPanel.buttons.isEmpty());
    EXPECT_TRUE(info.reportParams.csource.isEmpty());
    EXPECT_TRUE(info.params.isEmpty());
    EXPECT_TRUE(info.parent.isNull());
    EXPECT_TRUE(info.receiver.isNull());
    EXPECT_FALSE(info.callback);
    EXPECT_FALSE(info.propertyGetter);
}

TEST(TipRecords, TipInfoCopiesKeepCallbackAndGuards)
{
    QObject receiver;
    int calls = 0;
    oppanel::TipInfo info;
    info.key = QStringLiteral("k");
    info.receiver = &receiver;
    // The lambda counts through a reference, so a call made through the copy still shows in this
    // test's own counter.
    info.callback = [&calls](const QString&, int) { ++calls; };
    info.propertyGetter = [](const QString& name) { return QVariant(name + QStringLiteral("!")); };
    const oppanel::TipInfo copy = info;
    copy.callback(copy.key, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(copy.receiver.data(), &receiver);
    EXPECT_EQ(copy.propertyGetter(QStringLiteral("hoverTips")).toString(), QStringLiteral("hoverTips!"));
}

TEST(TipRecords, TipDataStartsWithoutConfiguration)
{
    const oppanel::TipData data;
    // The start value is -9999 and not 0, which tells an untouched record from one whose frequency
    // was read as 0, as in the NonNumericDays case.
    EXPECT_EQ(data.config.days, -9999);
    EXPECT_EQ(data.config.times, -9999);
    EXPECT_TRUE(data.config.channelCode.isEmpty());
    EXPECT_TRUE(data.config.config.isEmpty());
    EXPECT_FALSE(data.widgetFunction);
    EXPECT_EQ(data.tipInfo.type, -1);
}

TEST(TipRecords, AnyPolicyOtherThanZeroKeeps)
{
    // The number itself is the contract for the first policy. For the other one the test leaves
    // the value open and asks just that it is not zero.
    EXPECT_EQ(int(oppanel::RemoveAfterFirstUse), 0);
    EXPECT_NE(int(oppanel::KeepUntilReplaced), 0);
}

struct EnvelopeCase
{
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // no spaces or punctuation.
    const char* name;
    const char* json;
    NorvaneTipConfig expected;
};

// Lets a table entry write its expected record inline. What the lambda leaves alone keeps its
// default: DaysWithoutTimes sets days to 7 and so also checks that times was not touched.
NorvaneTipConfig envelope(std::function<void(NorvaneTipConfig&)> fill)
{
    NorvaneTipConfig config;
    fill(config);
    return config;
}

class EnvelopeParsing : public ::testing::TestWithParam<EnvelopeCase>
{
};

TEST_P(EnvelopeParsing, FieldsFollowTheirTypeRules)
{
    const EnvelopeCase& c = GetParam();
    const NorvaneTipConfig got = NorvaneTipConfig::fromJson(parse(c.json));
    const NorvaneTipConfig& want = c.expected;
    EXPECT_EQ(got.channelCode, want.channelCode);
    EXPECT_EQ(got.popupTiming, want.popupTiming);
    EXPECT_EQ(got.payRetainCode, want.payRetainCode);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.days, want.days);
    EXPECT_EQ(got.times, want.times);
    EXPECT_EQ(got.mkKey, want.mkKey);
    EXPECT_EQ(got.recId, want.recId);
    EXPECT_EQ(got.recSign, want.recSign);
    EXPECT_EQ(got.config, want.config);
}

// Wrong types are dropped, not converted. A number, boolean or null in a text field leaves the
// default, and a frequency that is not an object leaves both of its numbers alone. A type of 1 is
// not read as "1", so the object under the key "1" is not picked up either.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeParsing,
    ::testing::Values(
        EnvelopeCase{"Empty", "{}", NorvaneTipConfig()},
        EnvelopeCase{"Full",
                     R"({"channel_code":"c1","popup_timing":"start","pay_retain_code":"r1","type":"toast",
                         "mk_key":"mk","rec_id":"id","rec_sign":"sig",
                         "sub_material_frequency":{"days":3,"times":2},"toast":{"style":"a"}})",
                     envelope([](NorvaneTipConfig& e) {
                         e.channelCode = "c1";
                         e.popupTiming = "start";
                         e.payRetainCode = "r1";
                         e.type = "toast";
                         e.mkKey = "mk";
                         e.recId = "id";
                         e.recSign = "sig";
                         e.days = 3;
                         e.times = 2;
                         // The value of "type" names the key that config is read from: "toast"
                         // selects {"style":"a"}. When that key is missing or holds an array, type
                         // is still set and config stays empty.
                         e.config = QJsonObject{{"style", "a"}};
                     })},
        EnvelopeCase{"TypeWithoutItsObject", R"({"type":"toast","dialog":{"x":1}})",
                     envelope([](NorvaneTipConfig& e) { e.type = "toast"; })},
        EnvelopeCase{"TypeObjectNotAnObject", R"({"type":"dialog","dialog":[1,2]})",
                     envelope([](NorvaneTipConfig& e) { e.type = "dialog"; })},
        EnvelopeCase{"DaysWithoutTimes", R"({"sub_material_frequency":{"days":7}})",
                     envelope([](NorvaneTipConfig& e) { e.days = 7; })},
        EnvelopeCase{"NonNumericDays", R"({"sub_material_frequency":{"days":"x","times":1.5}})",
                     envelope([](NorvaneTipConfig& e) {
                         // Inside a real frequency object a value that is present but no whole
                         // number becomes 0, not the default: both "x" and 1.5 end as 0, as
                         // QJsonValue::toInt() gives for them.
                         e.days = 0;
                         e.times = 0;
                     })},
        EnvelopeCase{"FrequencyNotAnObject", R"({"sub_material_frequency":5})", NorvaneTipConfig()},
        EnvelopeCase{"TextHoldingANumber", R"({"mk_key":5,"channel_code":true,"rec_id":null})",
                     NorvaneTipConfig()},
        EnvelopeCase{"TypeHoldingANumber", R"({"type":1,"1":{"a":1}})", NorvaneTipConfig()},
        EnvelopeCase{"ExtraFieldsIgnored", R"({"channel_code":"c","unknown":{"deep":[1]}})",
                     envelope([](NorvaneTipConfig& e) { e.channelCode = "c"; })}),
    [](const ::testing::TestParamInfo<EnvelopeCase>& info) { return std::string(info.param.name); });

} // namespace
