/*
 * Turns JSON answer bodies into channel items, taints, a code and a message, and checks what is
 * left when parts are missing, of the wrong type or out of range. The fixture freezes the clock
 * and gives its parser the request properties before anything is parsed, since expiry times, user
 * and language of the items depend on them. A test then parses a body and compares the output
 * argument, and in places the parser's own result() and items(). Table-driven suites cover
 * rejected bodies, the code, the maximum age and the single fields. Many faults are tolerated with
 * a default, so the log lines are checked as well where they are the sign that a fallback was
 * taken.
 */
#include "opdbtest.h"

#include "opsconfig/norvaneservice/opdataparser.h"
#include "opsconfig/norvaneservice/opdataparserfactory.h"

#include "testing/clocktesting.h"

#include <QJsonDocument>

namespace testsupport {
namespace {

using norvaneservice::ExpirePayload;
using norvaneservice::OpDataParser;
using norvaneservice::ResponseResult;

// The source name under which the tests look up the log lines of parse(). It has to match the
// logged name exactly as the parser writes it.
const char kParse[] = "norvaneservice::OpDataParser::parse";

// The clock is set to this value, so expiry times can be compared exactly: a maximum age of 120
// seconds must give 10:02:00.
QDateTime frozenNow()
{
    return QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0));
}

// These stand for the request an answer belongs to. The body does not carry them, yet each item
// must come out with userId u1 and lang zh-CN.
QVariantMap requestProperties()
{
    return {{QStringLiteral("userId"), QStringLiteral("u1")},
            {QStringLiteral("lang"), QStringLiteral("zh-CN")}};
}

// Comparing parsed objects makes key order and spacing irrelevant. Text that is broken or not an
// object gives an empty object, so a test that expects no text at all must look at the string
// itself.
QJsonObject object(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

class OpDataParserTest : public OpDbTest
{
protected:
    // The clock and the properties have to be in place before the first parse, because both end up
    // in the items.
    void SetUp() override
    {
        OpDbTest::SetUp();
        platform::testing::setCurrentDateTime(frozenNow());
        parser.setRequestProperties(requestProperties());
    }
    // The frozen clock is shared by the whole process, so it is given back before the base fixture
    // ends.
    void TearDown() override
    {
        platform::testing::resetClock();
        OpDbTest::TearDown();
    }

    // Parses a body holding `elements` as its "data" array.
    bool parseData(const QString& elements)
    {
        // The argument is the raw text between the brackets, so it can hold several elements
        // separated by commas, or values that are not objects. The code is 0 and the message "ok"
        // in each of these bodies.
        return parser.parse(QStringLiteral(R"({"code":0,"msg":"ok","data":[%1]})").arg(elements).toUtf8(),
                            out);
    }

    // The parser and the output are reused when a test parses twice, which lets it notice data
    // left over from the first body.
    OpDataParser parser;
    ResponseResult out;
};

TEST_F(OpDataParserTest, FullAnswerGivesItemsWithContentKeysReportFieldsAndTaints)
{
    // The first element fills every field the parser reads except cdn_url, and the second has
    // little more than a channel, a key and cdn_url. Together they show both the copied values and
    // the defaults.
    const QByteArray body = R"({"code": 200, "msg": "ok", "data": [
        {"channel_code": "ch_a", "id": "101", "name": "act-a", "mk_key": "mk_a", "max_age_sec": 120,
         "listen_change": ["sku", "privilege", "weather"], "system_id": "s1", "package_id": "p1", "ab_group": "g1",
         "config": {"material": [{"id": "m1", "style_id": "st1", "element": {"title": "T", "rec_id": "r"}},
                                 {"id": "m2", "element": {"title": "second"}}]},
         "taints": [{"channel_code": "ch_b", "version": 3}]},
        {"channel_code": "ch_c", "mk_key": "mk_c", "cdn_url": "https://cdn.example/ch_c.json",
         "config": {"material": [{"id": "m0", "element": {}}]}}]})";

    ASSERT_TRUE(parser.parse(body, out));

    EXPECT_EQ(out.code, 200);
    EXPECT_EQ(out.message, QStringLiteral("ok"));
    EXPECT_EQ(out.properties, requestProperties());
    ASSERT_EQ(out.items.size(), 2);

    const OpChannelData& a = out.items.at(0);
    EXPECT_EQ(a.channel, QStringLiteral("ch_a"));
    // The response is the element of the first material with the mk_key of the item added. The
    // second material, titled "second", leaves no trace.
    EXPECT_EQ(object(a.response), object(R"({"title":"T","rec_id":"r","mk_key":"mk_a"})"));
    EXPECT_EQ(a.expireAt, frozenNow().addSecs(120));
    EXPECT_EQ(a.mkKey, QStringLiteral("mk_a"));
    EXPECT_EQ(a.userId, QStringLiteral("u1"));
    EXPECT_EQ(a.lang, QStringLiteral("zh-CN"));
    // The list keeps its texts as they came, "weather" included, while the changeTypes checked
    // further down hold just two numbers for these three texts.
    EXPECT_EQ(a.listenChange, QStringList({"sku", "privilege", "weather"}));
    // The report fields are partly renamed: id becomes activity_id, name becomes activity_name,
    // and the id of the first material becomes material_id.
    EXPECT_EQ(a.extraData, object(R"({"channel_code":"ch_a","mk_key":"mk_a","activity_id":"101",
        "activity_name":"act-a","system_id":"s1","package_id":"p1","ab_group":"g1","material_id":"m1",
        "style_id":"st1"})"));
    EXPECT_EQ(a.id, QStringLiteral("101"));
    EXPECT_TRUE(a.cdnUrl.isEmpty());

    const OpChannelData& c = out.items.at(1);
    EXPECT_EQ(c.cdnUrl, QStringLiteral("https://cdn.example/ch_c.json"));
    // An empty element still gives a response, which then holds the key alone.
    EXPECT_EQ(object(c.response), object(R"({"mk_key":"mk_c"})"));
    // Without max_age_sec the default of 600 seconds applies, so this item expires at 10:10:00.
    EXPECT_EQ(c.expireAt, frozenNow().addSecs(OpDataParser::kDefaultMaxAgeSeconds));
    EXPECT_EQ(c.extraData, object(R"({"channel_code":"ch_c","mk_key":"mk_c","material_id":"m0"})"));

    // The taint stands inside the element of ch_a but names ch_b. Taints are gathered for the
    // whole answer and not kept with the item that carried them.
    ASSERT_EQ(out.taints.size(), 1);
    EXPECT_EQ(out.taints.first().channel, QStringLiteral("ch_b"));
    EXPECT_EQ(out.taints.first().version, 3);

    EXPECT_EQ(parser.result().items.size(), 2);
    // A second view of the same result, with the channel as the key. Fresh items are not dirty,
    // and an item without listen_change has no change types.
    const QList<norvaneservice::OpData> items = parser.items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).key, QStringLiteral("ch_a"));
    EXPECT_FALSE(items.at(0).dirty);
    EXPECT_EQ(items.at(0).changeTypes, QList<int>({1, 2}));
    EXPECT_EQ(items.at(1).key, QStringLiteral("ch_c"));
    EXPECT_TRUE(items.at(1).changeTypes.isEmpty());
}

// One body that parse() must turn down, with the log line that tells why.
struct RejectCase
{
    const char* name;
    QByteArray body;
    const char* logMessage;
};

// GoogleTest finds this by argument lookup and prints the name of a failing row, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const RejectCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring that base in a second time.
class OpDataParserRejects : public OpDataParserTest, public ::testing::WithParamInterface<RejectCase>
{
};

TEST_P(OpDataParserRejects, BodyIsNoAnswerAndLeavesADefinedEmptyResult)
{
    // A previous good parse must not leak into the failed one.
    ASSERT_TRUE(parseData(QStringLiteral(R"({"channel_code":"old"})")));

    EXPECT_FALSE(parser.parse(GetParam().body, out));
    EXPECT_TRUE(out.items.isEmpty());
    EXPECT_TRUE(out.taints.isEmpty());
    EXPECT_TRUE(parser.result().items.isEmpty());
    EXPECT_TRUE(parser.items().isEmpty());
    // The request properties are kept even when the body is refused, so a failed answer can still
    // be matched to its user and language.
    EXPECT_EQ(out.properties, requestProperties());
    EXPECT_TRUE(logHas(1, QString::fromLatin1(kParse), QString::fromLatin1(GetParam().logMessage)));
}

// The rows fail at different steps: the text is no JSON, the root is no object, data is missing or
// useless, or a cdn body has no element object. Sizes in the messages are bytes, such as 17 for
// the html text. An absent, null, empty or wrongly typed data array gives the same message, which
// still carries the code, 7 in NoData. The names become test names, so they must be unique and
// purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Bodies, OpDataParserRejects,
    ::testing::Values(
        RejectCase{"Empty", "", "malformed answer: illegal value at 0, size 0"},
        RejectCase{"Truncated", R"({"code":0,"data":[{"channel_code":"a")",
                   "malformed answer: unterminated string at 37, size 37"},
        RejectCase{"NotJson", "<html>busy</html>", "malformed answer: illegal value at 1, size 17"},
        RejectCase{"ArrayRoot", R"([{"channel_code":"a"}])", "answer is not an object, size 22"},
        RejectCase{"NoData", R"({"code":7,"msg":"x"})", "answer without data items, code 7"},
        RejectCase{"DataNotArray", R"({"code":0,"data":{"channel_code":"a"}})",
                   "answer without data items, code 0"},
        RejectCase{"DataEmpty", R"({"code":0,"data":[]})", "answer without data items, code 0"},
        RejectCase{"DataNull", R"({"code":0,"data":null})", "answer without data items, code 0"},
        RejectCase{"CdnWithoutElement", R"({"from_cdn":true,"id":"m9"})",
                   "cdn answer without element object"},
        RejectCase{"CdnElementNotObject", R"({"from_cdn":true,"element":"x"})",
                   "cdn answer without element object"}),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

struct CodeCase
{
    const char* name;
    const char* code; // JSON text of the "code" value, empty: absent
    // What out.code must hold. It is 0 both for an absent code and for an unusable one, and the
    // logged flag tells the two apart.
    qint64 expected;
    bool logged;
};

void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpDataParserCode : public OpDataParserTest, public ::testing::WithParamInterface<CodeCase>
{
};

// A code that cannot be read does not spoil the answer: parse() still succeeds and uses 0.
TEST_P(OpDataParserCode, CodeIsReadAsA64BitIntegerOrZero)
{
    const QString code = QString::fromLatin1(GetParam().code);
    // The code is pasted in as JSON text, so a row can hold a quoted string, null or a fraction.
    // An empty row leaves the whole field out.
    const QString body = code.isEmpty()
                             ? QStringLiteral(R"({"data":[{"channel_code":"a"}]})")
                             : QStringLiteral(R"({"code":%1,"data":[{"channel_code":"a"}]})").arg(code);
    ASSERT_TRUE(parser.parse(body.toUtf8(), out));
    EXPECT_EQ(out.code, GetParam().expected);
    // The cast to bool lets one comparison cover both directions: the line must be there for
    // unusable codes and must be missing for good or absent ones.
    EXPECT_EQ(
        bool(logHas(1, QString::fromLatin1(kParse), QStringLiteral("code not a 64-bit integer, 0 used"))),
        GetParam().logged);
}

// 9007199254740993 is 2 to the power of 53 plus 1, which a double cannot hold; read through a
// double it would end in 2. The text "200" is not converted to a number but counts as unusable.
INSTANTIATE_TEST_SUITE_P(
    Values, OpDataParserCode,
    ::testing::Values(CodeCase{"Plain", "200", 200, false}, CodeCase{"Negative", "-3", -3, false},
                      CodeCase{"BigKeepsEveryDigit", "9007199254740993", 9007199254740993LL, false},
                      CodeCase{"Absent", "", 0, false}, CodeCase{"Text", "\"200\"", 0, true},
                      CodeCase{"Fraction", "1.5", 0, true}, CodeCase{"Huge", "1e30", 0, true},
                      CodeCase{"Null", "null", 0, true}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

struct AgeCase
{
    const char* name;
    const char* maxAge; // JSON text, empty: absent
    // Counted from the frozen time, so a negative number means that the item has expired before it
    // was parsed.
    qint64 expectedSeconds;
    const char* logMessage; // empty: no line
};

void PrintTo(const AgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpDataParserAge : public OpDataParserTest, public ::testing::WithParamInterface<AgeCase>
{
};

// A bad max_age_sec costs neither the item nor the answer. It is replaced by the default or cut to
// the limit, and the log says which.
TEST_P(OpDataParserAge, ExpiryIsNowPlusMaxAgeElseTenMinutes)
{
    const QString age = QString::fromLatin1(GetParam().maxAge);
    ASSERT_TRUE(parseData(age.isEmpty()
                              ? QStringLiteral(R"({"channel_code":"a"})")
                              : QStringLiteral(R"({"channel_code":"a","max_age_sec":%1})").arg(age)));
    ASSERT_EQ(out.items.size(), 1);
    // Adding a huge age could leave the range of valid dates, so validity is checked before the
    // distance is measured.
    ASSERT_TRUE(out.items.first().expireAt.isValid());
    EXPECT_EQ(frozenNow().secsTo(out.items.first().expireAt), GetParam().expectedSeconds);
    // For rows without a message the log must not mention the field at all, which is stricter than
    // looking for one certain line.
    if (*GetParam().logMessage)
        EXPECT_TRUE(logHas(1, QString::fromLatin1(kParse), QString::fromLatin1(GetParam().logMessage)));
    else
        EXPECT_FALSE(logText().contains(QStringLiteral("max_age_sec")));
}

// Zero and small negative ages are taken as given, so -5 expires at 09:59:55. 9000000000000000000
// still fits into 64 bits and is therefore cut to the limit, in either direction. 1e300 does not
// fit, so it counts as no integer and gives 600 seconds.
INSTANTIATE_TEST_SUITE_P(
    Values, OpDataParserAge,
    ::testing::Values(AgeCase{"Given", "3600", 3600, ""}, AgeCase{"ZeroExpiresAtOnce", "0", 0, ""},
                      AgeCase{"NegativeIsAlreadyExpired", "-5", -5, ""}, AgeCase{"Absent", "", 600, ""},
                      AgeCase{"Text", "\"300\"", 600, "max_age_sec not an integer, 600 s used"},
                      AgeCase{"Fraction", "12.5", 600, "max_age_sec not an integer, 600 s used"},
                      AgeCase{"Null", "null", 600, "max_age_sec not an integer, 600 s used"},
                      AgeCase{"BeyondSixtyFourBits", "1e300", 600, "max_age_sec not an integer, 600 s used"},
                      AgeCase{"HugeIsCut", "9000000000000000000", OpDataParser::kMaxAgeLimitSeconds,
                              "max_age_sec 9000000000000000000 out of range, cut"},
                      AgeCase{"HugeNegativeIsCut", "-9000000000000000000", -OpDataParser::kMaxAgeLimitSeconds,
                              "max_age_sec -9000000000000000000 out of range, cut"}),
    [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

// One data element as JSON text and the item expected from it. Its channel_code has to be "a",
// since the test checks that channel for every row.
struct FieldCase
{
    const char* name;
    const char* element;
    const char* response; // expected JSON text, empty: no response
    QStringList listenChange;
    const char* id;
    const char* mkKey;
    const char* cdnUrl;
    const char* extraData;
};

void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpDataParserFields : public OpDataParserTest, public ::testing::WithParamInterface<FieldCase>
{
};

// Apart from its channel, an item needs no field: a wrong type empties that one field and leaves
// the others alone. User and language come from the request, so they are the same in each row.
TEST_P(OpDataParserFields, MissingOrWrongTypedFieldsTakeTheirDefaults)
{
    const FieldCase& c = GetParam();
    ASSERT_TRUE(parseData(QString::fromLatin1(c.element)));
    ASSERT_EQ(out.items.size(), 1);
    const OpChannelData& item = out.items.first();
    EXPECT_EQ(item.channel, QStringLiteral("a"));
    // No response at all differs from an empty object, and object() would turn both into the same
    // value. The row without a response therefore checks the text directly.
    if (*c.response)
        EXPECT_EQ(object(item.response), object(QString::fromLatin1(c.response)))
            << item.response.toStdString();
    else
        EXPECT_TRUE(item.response.isEmpty()) << item.response.toStdString();
    EXPECT_EQ(item.listenChange, c.listenChange);
    EXPECT_EQ(item.id, QString::fromLatin1(c.id));
    EXPECT_EQ(item.mkKey, QString::fromLatin1(c.mkKey));
    EXPECT_EQ(item.cdnUrl, QString::fromLatin1(c.cdnUrl));
    EXPECT_EQ(item.extraData, object(QString::fromLatin1(c.extraData)));
    EXPECT_EQ(item.userId, QStringLiteral("u1"));
    EXPECT_EQ(item.lang, QStringLiteral("zh-CN"));
}

// Report fields are copied with the type they came in: in WrongTypedTexts id and mk_key are empty
// in the item, but extraData holds 5 and ["k"]. Null counts as absent there. The first material
// decides alone: if it is not an object there is no response, even when a good one follows. If it
// is an object without a usable element, the response holds just mk_key, even an empty one. The
// mk_key of the item replaces a key of the same name in the element.
INSTANTIATE_TEST_SUITE_P(
    Elements, OpDataParserFields,
    ::testing::Values(
        FieldCase{"OnlyChannel", R"({"channel_code":"a"})", "", {}, "", "", "", R"({"channel_code":"a"})"},
        FieldCase{"WrongTypedTexts",
                  R"({"channel_code":"a","id":5,"mk_key":["k"],"cdn_url":7})",
                  "",
                  {},
                  "",
                  "",
                  "",
                  R"({"channel_code":"a","mk_key":["k"],"activity_id":5})"},
        FieldCase{"ListenChangeNotArray",
                  R"({"channel_code":"a","listen_change":"sku"})",
                  "",
                  {},
                  "",
                  "",
                  "",
                  R"({"channel_code":"a"})"},
        FieldCase{"ListenChangeKeepsOnlyTexts",
                  R"({"channel_code":"a","listen_change":["sku",3,null,"user"]})",
                  "",
                  {"sku", "user"},
                  "",
                  "",
                  "",
                  R"({"channel_code":"a"})"},
        FieldCase{"ConfigNotObject",
                  R"({"channel_code":"a","config":"x"})",
                  "",
                  {},
                  "",
                  "",
                  "",
                  R"({"channel_code":"a"})"},
        FieldCase{"MaterialNotArray",
                  R"({"channel_code":"a","config":{"material":{"id":"m"}}})",
                  "",
                  {},
                  "",
                  "",
                  "",
                  R"({"channel_code":"a"})"},
        FieldCase{"MaterialEmpty",
                  R"({"channel_code":"a","config":{"material":[]}})",
                  "",
                  {},
                  "",
                  "",
                  "",
                  R"({"channel_code":"a"})"},
        FieldCase{"FirstMaterialNotObject",
                  R"({"channel_code":"a","config":{"material":["m",{"id":"m2"}]}})",
                  "",
                  {},
                  "",
                  "",
                  "",
                  R"({"channel_code":"a"})"},
        FieldCase{"MaterialWithoutElement",
                  R"({"channel_code":"a","mk_key":"k","config":{"material":[{"id":"m"}]}})",
                  R"({"mk_key":"k"})",
                  {},
                  "",
                  "k",
                  "",
                  R"({"channel_code":"a","mk_key":"k","material_id":"m"})"},
        FieldCase{"ElementNotObject",
                  R"({"channel_code":"a","config":{"material":[{"element":[1],"style_id":"s"}]}})",
                  R"({"mk_key":""})",
                  {},
                  "",
                  "",
                  "",
                  R"({"channel_code":"a","style_id":"s"})"},
        FieldCase{
            "ElementKeyReplacedByItemKey",
            R"({"channel_code":"a","mk_key":"item","config":{"material":[{"element":{"mk_key":"own","x":1}}]}})",
            R"({"mk_key":"item","x":1})",
            {},
            "",
            "item",
            "",
            R"({"channel_code":"a","mk_key":"item"})"},
        FieldCase{"NullReportFieldsAreAbsent",
                  R"({"channel_code":"a","name":null,"system_id":null,"ab_group":"g"})",
                  "",
                  {},
                  "",
                  "",
                  "",
                  R"({"channel_code":"a","ab_group":"g"})"}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(OpDataParserTest, ElementsWithoutChannelAreSkippedButTheirTaintsCount)
{
    // Of the five elements, 7 and "x" are no objects, the third has no channel and the fourth an
    // empty one, so four are skipped and "b" remains. The taint of the skipped third element still
    // counts.
    ASSERT_TRUE(parseData(QStringLiteral(
        R"(7, "x", {"mk_key":"k","taints":[{"channel_code":"t","version":1}]}, {"channel_code":""}, {"channel_code":"b"})")));
    ASSERT_EQ(out.items.size(), 1);
    EXPECT_EQ(out.items.first().channel, QStringLiteral("b"));
    ASSERT_EQ(out.taints.size(), 1);
    EXPECT_EQ(out.taints.first().channel, QStringLiteral("t"));
    EXPECT_TRUE(logHas(1, QString::fromLatin1(kParse),
                       QStringLiteral("4 of 5 data elements without channel_code skipped")));
}

TEST_F(OpDataParserTest, AnAnswerWithOnlyUnusableElementsIsParsedWithoutItems)
{
    // The data array holds one value, so it is not empty and the answer is accepted. An array
    // without any value is refused instead.
    ASSERT_TRUE(parseData(QStringLiteral("null")));
    EXPECT_TRUE(out.items.isEmpty());
}

TEST_F(OpDataParserTest, TaintsNeedAChannelAndAPositiveVersionAndCountOncePerAnswer)
{
    // Channel and version together make a taint unique, and case is ignored: t1 with version 2
    // repeats T1 with version 2, while t1 with version 3 is new. The repeat in element "c" is
    // dropped too, because the check spans the whole answer. Versions of 0, -1, "5" and 1.5 are
    // refused, and so is a taints value that is not an array.
    ASSERT_TRUE(parseData(QStringLiteral(R"(
        {"channel_code":"a","taints":[{"channel_code":"T1","version":2},{"channel_code":"t1","version":2},
                                      {"channel_code":"t1","version":3},{"channel_code":"","version":4},
                                      {"version":4},{"channel_code":"z","version":0},{"channel_code":"z","version":-1},
                                      {"channel_code":"z","version":"5"},{"channel_code":"z","version":1.5},
                                      {"channel_code":"big","version":3000000000},{"channel_code":7,"version":1},
                                      "t9", 3]},
        {"channel_code":"b","taints":{"channel_code":"obj","version":1}},
        {"channel_code":"c","taints":[{"channel_code":"t1","version":2},{"channel_code":"t2","version":1}]})")));

    QStringList taints;
    // Written as "channel:version" so that one comparison covers spelling, version and order. The
    // spelling seen first is kept, hence T1:2.
    for (const ExpirePayload& taint : qAsConst(out.taints))
        taints << QStringLiteral("%1:%2").arg(taint.channel).arg(taint.version);
    EXPECT_EQ(taints, QStringList({"T1:2", "t1:3", "t2:1"}));
    // 3000000000 is above 2147483647, the largest 32-bit signed value, so this taint is dropped
    // with a log line and not wrapped into a negative version.
    EXPECT_TRUE(logHas(1, QString::fromLatin1(kParse),
                       QStringLiteral("taint big version 3000000000 out of range, dropped")));
}

TEST_F(OpDataParserTest, CdnBodyIsOneItemWithItsMaterialAndContent)
{
    // With from_cdn set to true the root itself takes the place of a material, with its id, style
    // and element, and the data array next to it is not read.
    ASSERT_TRUE(parser.parse(R"({"from_cdn":true,"id":"m9","style_id":"st9","element":{"title":"from cdn"},
                                 "data":[{"channel_code":"ignored"}]})",
                             out));
    ASSERT_EQ(out.items.size(), 1);
    const OpChannelData& item = out.items.first();
    // No mk_key is added here, unlike for the elements of a data array, where even an empty key
    // ends up in the response.
    EXPECT_EQ(object(item.response), object(R"({"title":"from cdn"})"));
    EXPECT_EQ(item.extraData, object(R"({"material_id":"m9","style_id":"st9"})"));
    // The body does not say which channel it belongs to, so whoever asked for it has to know that
    // from the request.
    EXPECT_TRUE(item.channel.isEmpty());
    EXPECT_EQ(out.code, 0);

    // "from_cdn" must be the flag itself, not something true-ish.
    EXPECT_FALSE(parser.parse(R"({"from_cdn":1,"element":{}})", out));
}

TEST_F(OpDataParserTest, FactoryMakesIndependentParsers)
{
    norvaneservice::OpDataParserFactory factory;
    auto first = factory.create();
    auto second = factory.create();
    ASSERT_TRUE(first && second);
    // Set before parse(), which copies the user into the items. The second parser gets no
    // properties, so anything found in it later would have leaked over from the first.
    first->setRequestProperties({{QStringLiteral("userId"), QStringLiteral("u7")}});
    ResponseResult result;
    ASSERT_TRUE(first->parse(R"({"data":[{"channel_code":"a"}]})", result));
    EXPECT_EQ(result.items.first().userId, QStringLiteral("u7"));
    EXPECT_EQ(first->result().items.size(), 1);
    // The first parser has a full result by now, so empty values here show that the two share no
    // state.
    EXPECT_TRUE(second->result().items.isEmpty());
    EXPECT_TRUE(second->result().properties.isEmpty());
}

TEST_F(OpDataParserTest, LargeAnswerParses)
{
    // The 5000 elements, each with a 200 character text, add up to more than a megabyte. The count
    // alone is checked, so the test guards against a size limit or a cut-off and not against wrong
    // content.
    QStringList elements;
    for (int i = 0; i < 5000; ++i)
        elements << QStringLiteral(R"({"channel_code":"c%1","config":{"material":[{"element":{"t":"%2"}}]}})")
                        .arg(i)
                        .arg(QString(200, QLatin1Char('x')));
    ASSERT_TRUE(parseData(elements.join(QLatin1Char(','))));
    EXPECT_EQ(out.items.size(), 5000);
}

} // namespace
} // namespace testsupport
