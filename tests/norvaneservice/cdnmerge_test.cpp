/*
 * Checks how mergeCdnResult joins a listed item with the content fetched from its CDN address. Two
 * builders supply the inputs: a listed item with its fields filled, and a fetch result with chosen
 * extra data. The merged row keeps the listed item's identity and takes over the response and the
 * material id, while a fetch without items is passed through. The answer code arrives as text and
 * is turned into a number.
 */
#include "opdbtest.h"

#include "opsconfig/norvaneservice/cdnmerge.h"

namespace testsupport {
namespace {

using norvaneservice::mergeCdnResult;
using norvaneservice::ResponseResult;

// Returns a fresh copy on each call, so a test can pass one to the merge and change another into
// the expected row.
OpChannelData listedItem()
{
    OpChannelData item;
    item.channel = QStringLiteral("ch_c");
    item.response = QStringLiteral(R"({"mk_key":"mk_c"})");
    item.expireAt = QDateTime(QDate(2026, 3, 1), QTime(11, 0));
    item.mkKey = QStringLiteral("mk_c");
    item.userId = QStringLiteral("u1");
    item.lang = QStringLiteral("zh-CN");
    item.listenChange = QStringList({"sku"});
    item.extraData = QJsonObject{{"channel_code", "ch_c"}, {"material_id", "m0"}, {"style_id", "st0"}};
    item.id = QStringLiteral("42");
    item.cdnUrl = QStringLiteral("https://cdn.example/ch_c.json");
    return item;
}

// The content sets only a response and extra data. A merge that took other fields from it would
// lose the listed ones, which the field checks below would show.
ResponseResult fetched(const QJsonObject& extra,
                       const QString& response = QStringLiteral(R"({"title":"cdn"})"))
{
    OpChannelData content;
    content.response = response;
    content.extraData = extra;
    ResponseResult result;
    // Two items on purpose: the merge must still give one row, as the size checks in the tests
    // require.
    result.items = {content, content};
    return result;
}

using MergeTest = OpDbTest;

TEST_F(MergeTest, StoredRowKeepsTheListedItemAndTakesTheCdnContent)
{
    const ResponseResult merged = mergeCdnResult(QStringLiteral("200"), listedItem(),
                                                 fetched({{"material_id", "m9"}, {"style_id", "st9"}}));
    EXPECT_EQ(merged.code, 200);
    ASSERT_EQ(merged.items.size(), 1);
    OpChannelData expected = listedItem();
    // The stored row no longer carries the address that its content was fetched from.
    expected.cdnUrl.clear();
    expected.response = QStringLiteral(R"({"title":"cdn"})");
    // The material id is the only extra field replaced: m0 becomes m9, while st9 is ignored and
    // st0 stays.
    expected.extraData.insert(QStringLiteral("material_id"), QStringLiteral("m9"));
    const OpChannelData& row = merged.items.first();
    EXPECT_EQ(row.channel, expected.channel);
    EXPECT_EQ(row.response, expected.response);
    EXPECT_EQ(row.expireAt, expected.expireAt);
    EXPECT_EQ(row.mkKey, expected.mkKey);
    EXPECT_EQ(row.userId, expected.userId);
    EXPECT_EQ(row.lang, expected.lang);
    EXPECT_EQ(row.listenChange, expected.listenChange);
    EXPECT_EQ(row.extraData, expected.extraData); // style id stays the listed one
    EXPECT_EQ(row.id, expected.id);
    EXPECT_TRUE(row.cdnUrl.isEmpty());
}

// The material id follows the fetched content even when that has none: the listed m0 is removed
// and not kept as a fallback.
TEST_F(MergeTest, CdnContentWithoutMaterialIdDropsTheListedOne)
{
    const ResponseResult merged = mergeCdnResult(QStringLiteral("0"), listedItem(), fetched({}));
    ASSERT_EQ(merged.items.size(), 1);
    EXPECT_FALSE(merged.items.first().extraData.contains(QStringLiteral("material_id")));
    EXPECT_EQ(merged.code, 0);
}

// With no items there is nothing to merge, so the fetch's own code 5 and message survive and the
// answer code "200" is not applied.
TEST_F(MergeTest, EmptyFetchIsHandedBackUnchanged)
{
    ResponseResult empty;
    empty.code = 5;
    empty.message = QStringLiteral("m");
    const ResponseResult merged = mergeCdnResult(QStringLiteral("200"), listedItem(), empty);
    EXPECT_EQ(merged.code, 5);
    EXPECT_TRUE(merged.items.isEmpty());
    EXPECT_EQ(merged.message, QStringLiteral("m"));
}

// The code alone cannot tell this from a real answer of "0", as in the test without a material id,
// so the log line is checked too.
TEST_F(MergeTest, AnswerCodeThatIsNoNumberIsZeroWithALine)
{
    const ResponseResult merged = mergeCdnResult(QStringLiteral("abc"), listedItem(), fetched({}));
    EXPECT_EQ(merged.code, 0);
    EXPECT_TRUE(logHas(1, QStringLiteral("norvaneservice::mergeCdnResult"),
                       QStringLiteral("answer code abc not a number, 0 used")));
}

} // namespace
} // namespace testsupport
