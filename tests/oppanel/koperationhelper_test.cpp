/*
 * Checks the panel helper's lookup tables, placeholder replacement, report parameter merging,
 * extra fields and default dialog contents with plain values and no window. The functions are
 * called without an object, so a test works on what it passes in. Table tests loop over a local
 * case list with non-fatal checks, so one failing row does not hide the rows after it. The two
 * placeholder suites are parameterised instead, which gives each case its own name in the test
 * output.
 */
#include "oppanel/joinreportlist.h"
#include "oppanel/koperationhelper.h"

#include "ambrel/operationbuttonconfig.h"
#include "ambrel/tipinfo.h"
#include "ambrel/tipresult.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSet>

#include <algorithm>

#include <functional>

namespace {

using namespace oppanel;

// Pairs an input with its expected result; both types are parameters because the tests that use it
// look up different kinds of values.
template <typename Key, typename Value> struct LookupCase
{
    Key input;
    Value expected;
};

// The type names of a tip configuration, and the tip types they stand for.
TEST(KOperationHelperTables, TipTypeNamesGiveTheTipTypes)
{
    // The last four rows mark the limits of the match: it is case sensitive, needs the underscore
    // and does not trim blanks. An unknown name gives the same TipTypeNone as an empty one.
    const struct
    {
        const char* name;
        TipType type;
    } cases[] = {{"toast", TipTypeToast}, {"dialog", TipTypeDialog},      {"widget", TipTypeWidget},
                 {"popup", TipTypePopup}, {"text_link", TipTypeTextLink}, {"", TipTypeNone},
                 {"Toast", TipTypeNone},  {"textlink", TipTypeNone},      {" toast", TipTypeNone}};
    for (const auto& c : cases)
        EXPECT_EQ(KOperationHelper::tipType(QString::fromLatin1(c.name)), c.type) << c.name;
}

// The reason sent with "show_failed" for each result a tip can end with.
TEST(KOperationHelperTables, EveryFailedResultHasItsReportedName)
{
    // Three results have names of their own and ten share "Other"; TipResultNotShown alone gives
    // an empty name.
    const struct
    {
        TipResult result;
        const char* name;
    } cases[] = {{TipResultInvalidConfig, "InvalidNorvaneConfig"},
                 {TipResultFrequencyLimited, "LimitedByClient"},
                 {TipResultNetworkError, "NetworkErr"},
                 {TipResultGeneric, "Other"},
                 {TipResultWrapperFailed, "Other"},
                 {TipResultEmptyKey, "Other"},
                 {TipResultNoType, "Other"},
                 {TipResultNoPageUrl, "Other"},
                 {TipResultPageLoadError, "Other"},
                 {TipResultPluginLoadFailed, "Other"},
                 {TipResultNotPrefetched, "Other"},
                 {TipResultNotSupported, "Other"},
                 {TipResultNativeWindow, "Other"},
                 {TipResultNotShown, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(KOperationHelper::failureName(c.result), QString::fromLatin1(c.name)) << c.result;
}

// Window style names survive the trip through their number; the default
// panel's style is the native window.
TEST(KOperationHelperTables, WindowStyleNamesAndNumbersMatch)
{
    const QStringList names{"win_native", "win_native_retain", "win_textpic_right", "win_textpic_center",
                            "win_purepic"};
    QSet<int> numbers;
    for (const QString& name : names) {
        const int style = KOperationHelper::winStyle(name);
        EXPECT_NE(style, 0) << name.toStdString();
        EXPECT_EQ(KOperationHelper::winStyleName(style), name);
        numbers.insert(style);
    }
    EXPECT_EQ(numbers.size(), names.size()) << "two names share a number";
    // This name is accepted but shares the number of win_native, and the way back gives
    // win_native. It would therefore fail the round trip above.
    EXPECT_EQ(KOperationHelper::winStyle(QStringLiteral("win_native_textreplace")),
              KOperationHelper::winStyle(QStringLiteral("win_native")));
    EXPECT_EQ(KOperationHelper::winStyleName(TipDefaultPanel().winStyle), QStringLiteral("win_native"));
    // The match is case sensitive, and win_native_default, which fillDefaultDialogConfig writes as
    // a style name, cannot be read back as one.
    for (const char* unknown : {"WIN_NATIVE", "", "win_native_default"})
        EXPECT_EQ(KOperationHelper::winStyle(QString::fromLatin1(unknown)), 0) << unknown;
    // One past the largest number is worked out from the set, so the probe lies outside the five
    // known numbers whatever they are.
    for (const int unknown : {0, -1, *std::max_element(numbers.cbegin(), numbers.cend()) + 1})
        EXPECT_TRUE(KOperationHelper::winStyleName(unknown).isEmpty()) << unknown;
}

// A button's jump mode: each jump its own number; anything else is the
// button's default, no jump.
TEST(KOperationHelperTables, JumpModesAreDistinctAndUnknownOnesJumpNowhere)
{
    // Taken from a fresh config instead of a literal, so the check is that the helper and the
    // struct agree on what no jump is.
    const int none = OperationButtonConfig().jumpMode;
    QSet<int> modes;
    for (const char* name : {"inner_browser", "outer_browser", "close_win", "presets"}) {
        const int mode = KOperationHelper::jumpMode(QString::fromLatin1(name));
        EXPECT_NE(mode, none) << name;
        modes.insert(mode);
    }
    EXPECT_EQ(modes.size(), 4) << "two jumps share a number";
    // The panel dialog reports right_close for its close button, but as the mode of a configured
    // button it means no jump.
    for (const char* other : {"right_close", "", "PRESETS"})
        EXPECT_EQ(KOperationHelper::jumpMode(QString::fromLatin1(other)), none) << other;
}

// Button styles name theme classes; a style the table does not know gets none.
TEST(KOperationHelperTables, ButtonStylesNameDistinctThemeClasses)
{
    QSet<QString> classes;
    for (const int style : {1, 2, 3}) {
        const QString name = KOperationHelper::buttonStyleName(style);
        EXPECT_FALSE(name.isEmpty()) << style;
        classes.insert(name);
    }
    EXPECT_EQ(classes.size(), 3);
    // The general button is the class the suite's own dialogs give their buttons.
    EXPECT_EQ(KOperationHelper::buttonStyleName(2), QStringLiteral("KLiteButton_General"));
    for (const int unknown : {0, 4, -1})
        EXPECT_TRUE(KOperationHelper::buttonStyleName(unknown).isEmpty()) << unknown;
}

// Puts the map under textReplaceMap, where the helper looks for it. An empty argument still
// creates the key, unlike params that lack it.
QVariantMap withReplaceMap(const QVariantMap& map)
{
    return QVariantMap{{QStringLiteral("textReplaceMap"), map}};
}

struct KeyCheckCase
{
    // Becomes the test name through the lambda below, so it must be unique and hold just letters,
    // digits and underscores.
    const char* name;
    QVariantMap params;
    bool expected;
};

class TextReplaceKeys : public ::testing::TestWithParam<KeyCheckCase>
{
};

// A key passes when it starts with ${, ends with } and has something between, as ${name} does. One
// bad key fails the whole map, while a missing or empty map passes because no key breaks the rule.
TEST_P(TextReplaceKeys, EveryKeyIsANamedPlaceholder)
{
    EXPECT_EQ(KOperationHelper::checkTextReplaceKeys(GetParam().params), GetParam().expected);
}

// In OneBadAmongGood the map sorts its keys as ${a}, ${c}, b, since $ comes before the letters.
// The bad key is reached last, so a check that stopped at the first good key would miss it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextReplaceKeys,
    ::testing::Values(KeyCheckCase{"NoMap", QVariantMap{{"other", 1}}, true},
                      KeyCheckCase{"EmptyMap", withReplaceMap({}), true},
                      KeyCheckCase{"NamedKey", withReplaceMap({{"${name}", "x"}}), true},
                      KeyCheckCase{"EmptyBraces", withReplaceMap({{"${}", "x"}}), false},
                      KeyCheckCase{"NoLeadingDollarBrace", withReplaceMap({{"name}", "x"}}), false},
                      KeyCheckCase{"BlankAfterDollar", withReplaceMap({{"$ {name}", "x"}}), false},
                      KeyCheckCase{"NoClosingBrace", withReplaceMap({{"${name", "x"}}), false},
                      KeyCheckCase{"EmptyKey", withReplaceMap({{"", "x"}}), false},
                      KeyCheckCase{"OneBadAmongGood",
                                   withReplaceMap({{"${a}", "1"}, {"b", "2"}, {"${c}", "3"}}), false}),
    [](const ::testing::TestParamInfo<KeyCheckCase>& info) { return std::string(info.param.name); });

// replaceText edits its text in place and also returns a result. The two are checked apart because
// a text may change and still give false.
struct ReplaceCase
{
    const char* name;
    QVariantMap params;
    const char* funcName;
    QString text;
    QString expectedText;
    // False when a ${...} is left in the text, even with empty braces or line breaks inside them.
    // "$ {x}" does not count as left, because a blank parts the dollar sign from the brace.
    bool expectedResult;
};

class TextReplacement : public ::testing::TestWithParam<ReplaceCase>
{
};

// Keys are applied one after another in the map's sorted order, each to the text the previous ones
// left. A value may bring in a placeholder that a later key fills, but not one whose key has had
// its turn.
TEST_P(TextReplacement, ReplacesKeysInAscendingOrder)
{
    const ReplaceCase& c = GetParam();
    QString text = c.text;
    EXPECT_EQ(KOperationHelper::replaceText(c.params, QString::fromLatin1(c.funcName), text),
              c.expectedResult);
    EXPECT_EQ(text, c.expectedText);
}

// Two cases show the order. With ${A} giving ${B} and ${B} giving b, the text ${A} turns into ${B}
// and then into b. With ${B} giving ${A} and ${A} giving a, the turn of ${A} finds nothing in
// ${B}; the turn of ${B} then writes ${A}, which stays and makes the result false. An empty key
// must be passed over, so ab${x} becomes ab1 with no # in it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextReplacement,
    ::testing::Values(
        ReplaceCase{"EmptyFuncNameGivesTheTranslatedText",
                    {},
                    "",
                    "Use ${TIP_FUNC_NAME} now.",
                    "Use current function now.",
                    true},
        ReplaceCase{"FuncName", {}, "PDF export", "${TIP_FUNC_NAME}", "PDF export", true},
        ReplaceCase{"MapEntryWinsOverFuncName", withReplaceMap({{"${TIP_FUNC_NAME}", "Mapped"}}),
                    "PDF export", "${TIP_FUNC_NAME}!", "Mapped!", true},
        ReplaceCase{"MapEntry", withReplaceMap({{"${name}", "Ann"}}), "f", "Hi ${name}", "Hi Ann", true},
        ReplaceCase{"EveryOccurrence", withReplaceMap({{"${x}", "1"}}), "f", "${x} and ${x}", "1 and 1",
                    true},
        ReplaceCase{"NumberValueAsText", withReplaceMap({{"${n}", 5}}), "f", "${n} days", "5 days", true},
        ReplaceCase{"CaseSensitive", withReplaceMap({{"${name}", "Ann"}}), "f", "Hi ${NAME}", "Hi ${NAME}",
                    false},
        ReplaceCase{"LeftoverPlaceholder", {}, "f", "Hi ${name}", "Hi ${name}", false},
        ReplaceCase{"EmptyBracesLeft", {}, "f", "a ${} b", "a ${} b", false},
        ReplaceCase{"DollarBlankBraceCountsAsReplaced", {}, "f", "costs $ {x}", "costs $ {x}", true},
        ReplaceCase{"PlaceholderAcrossNewline", {}, "f", "${a\nb}", "${a\nb}", false},
        ReplaceCase{"OpenAndCloseOnLaterLines", {}, "f", "price: ${\n\n}", "price: ${\n\n}", false},
        ReplaceCase{"NewlinesAroundReplacedKey", withReplaceMap({{"${x}", "1"}}), "f", "a\n${x}\nb",
                    "a\n1\nb", true},
        ReplaceCase{"EarlierKeyValueReplacedByLaterKey", withReplaceMap({{"${A}", "${B}"}, {"${B}", "b"}}),
                    "f", "${A}", "b", true},
        ReplaceCase{"LaterKeyValueNotReplacedByEarlierKey", withReplaceMap({{"${B}", "${A}"}, {"${A}", "a"}}),
                    "f", "${B}", "${A}", false},
        ReplaceCase{"MapNotAMap", QVariantMap{{"textReplaceMap", "${x}"}}, "f", "${x}", "${x}", false},
        ReplaceCase{"EmptyKeyDoesNotSpreadItsValue", withReplaceMap({{"", "#"}, {"${x}", "1"}}), "f",
                    "ab${x}", "ab1", true}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// Empty entries are dropped before trimming, so an entry of one blank is kept and then trimmed to
// nothing. That gives "" for {" "} and "a,,b" for {"a", " ", "b"}, while a list with nothing left
// after dropping gives "null".
TEST(JoinReportList, DropsEmptiesTrimsAndJoins)
{
    const LookupCase<QStringList, const char*> cases[] = {{{}, "null"},          {{""}, "null"},
                                                          {{"a", ""}, "a"},      {{" "}, ""},
                                                          {{" a ", "b"}, "a,b"}, {{"a", " ", "b"}, "a,,b"}};
    for (const auto& c : cases)
        EXPECT_EQ(joinReportList(c.input), QString::fromLatin1(c.expected))
            << c.input.join('|').toStdString();
}

TEST(KOperationHelperReportParams, EmptyTextsComeFromTheDefaults)
{
    oppanel::TipReportParams params;
    params.position = "own_pos";
    params.payconfig = "";
    oppanel::TipReportParams defaults;
    defaults.position = "def_pos";
    defaults.component = "def_comp";
    defaults.payconfig = "def_pay";
    defaults.csource = "def_src";
    const oppanel::TipReportParams merged = KOperationHelper::mergeReportParams(params, defaults);
    EXPECT_EQ(merged.position, QStringLiteral("own_pos"));
    EXPECT_EQ(merged.component, QStringLiteral("def_comp"));
    EXPECT_EQ(merged.payconfig, QStringLiteral("def_pay"));
    EXPECT_EQ(merged.csource, QStringLiteral("def_src"));
}

// The key's presence decides, not its value: an empty object and even null count. The key is case
// sensitive, so NPS does not.
TEST(KOperationHelperWebPanel, NpsOrVipCollectKeyMakesAWebPanel)
{
    const LookupCase<const char*, bool> cases[] = {{R"({"nps":{}})", true},
                                                   {R"({"vip_collect":null})", true},
                                                   {R"({"win_style":"win_native"})", false},
                                                   {R"({})", false},
                                                   {R"({"NPS":1})", false}};
    for (const auto& c : cases)
        EXPECT_EQ(KOperationHelper::isWebPanelObject(QJsonDocument::fromJson(c.input).object()), c.expected)
            << c.input;
}

// The filter is copied first and extraCollectInfo goes over it, so the shared key from ends as
// "override". Values become text: 3 gives "3" and true gives "true".
TEST(KOperationHelperExtraInfo, FilterThenExtraCollectInfoAsText)
{
    oppanel::TipInfo info;
    info.filter = QVariantMap{{"from", "menu"}, {"count", 3}, {"flag", true}};
    info.params = QVariantMap{{"extraCollectInfo", QVariantMap{{"from", "override"}, {"x", "y"}}}};
    const QMap<QString, QString> expected{{"from", "override"}, {"count", "3"}, {"flag", "true"}, {"x", "y"}};
    EXPECT_EQ(KOperationHelper::extraCollectInfo(info), expected);

    info.params = QVariantMap{{"extraCollectInfo", "not a map"}};
    EXPECT_EQ(KOperationHelper::extraCollectInfo(info).value("from"), QStringLiteral("menu"));
    EXPECT_EQ(KOperationHelper::extraCollectInfo(info).size(), 3);
}

TEST(KOperationHelperDefaultPanel, FilledOnlyWithTitleAndExplanation)
{
    OperationButtonConfig first;
    first.text = "Later";
    first.buttonStyle = 1;
    first.style = "will be replaced";
    OperationButtonConfig second;
    second.text = "Open";
    second.buttonStyle = 3;
    OperationButtonConfig third;
    third.text = "Plain"; // no button style

    oppanel::TipDefaultPanel panel;
    panel.winStyle = 1;
    panel.title = "Title";
    panel.explain = "Explain";
    panel.titleIcon = "icon";
    panel.buttons = {first, second, third};

    OperationDialogConfig config;
    KOperationHelper::fillDefaultDialogConfig(config, panel);
    EXPECT_EQ(config.winStyle, 1);
    EXPECT_EQ(config.winStyleName, QStringLiteral("win_native_default"));
    EXPECT_EQ(config.winTitle, QStringLiteral("Title"));
    EXPECT_EQ(config.winExplain, QStringLiteral("Explain"));
    EXPECT_EQ(config.winTitleIcon, QStringLiteral("icon"));
    ASSERT_EQ(config.buttons.size(), 3);
    EXPECT_EQ(config.buttons.at(0).style, QStringLiteral("KLiteButton_Text_Assist"));
    EXPECT_EQ(config.buttons.at(1).style, QStringLiteral("KOperationButton_BlackGold"));
    EXPECT_EQ(config.buttons.at(1).text, QStringLiteral("Open"));
    EXPECT_TRUE(config.buttons.at(2).style.isEmpty());

    // The style name is built from the number's own name plus _default. 1 gave win_native_default
    // above; 9 has no name, so just the suffix is left.
    panel.winStyle = 9;
    KOperationHelper::fillDefaultDialogConfig(config, panel);
    EXPECT_EQ(config.winStyleName, QStringLiteral("_default"));

    // Either text missing must stop the whole fill. The other fields of the copy stay set, so a
    // partial fill would show below. std::function gives both lambdas one type, which the braced
    // list needs.
    for (auto blank : {std::function<void(oppanel::TipDefaultPanel&)>([](auto& p) { p.title.clear(); }),
                       std::function<void(oppanel::TipDefaultPanel&)>([](auto& p) { p.explain.clear(); })}) {
        oppanel::TipDefaultPanel incomplete = panel;
        blank(incomplete);
        OperationDialogConfig untouched;
        untouched.winTitle = "before";
        KOperationHelper::fillDefaultDialogConfig(untouched, incomplete);
        EXPECT_EQ(untouched.winTitle, QStringLiteral("before"));
        EXPECT_EQ(untouched.winStyle, 0);
        EXPECT_TRUE(untouched.buttons.isEmpty());
    }
}

} // namespace
