/*
 * Feeds short JSON texts to OperationConfigReader and compares the filled records member by
 * member. Two tables drive the parameterised tests, one for buttons and one for dialogs, and each
 * row builds its expected record from a default one by setting just the members that should
 * differ. Because the reader fills a record in place, what it leaves alone matters as much as what
 * it writes; button rows can therefore start from a record that already holds values. The last
 * test reads twice into one dialog, and its second reading relies on the state left by the first.
 */
#include "oppanel/config/operationconfigreader.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

QJsonObject parse(const char* json)
{
    QJsonParseError error;
    // Malformed text would give an empty object, which the reader accepts without complaint. The
    // check after it makes sure that a typing error in a table row is reported as such.
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(json), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return object;
}

// Comparing member by member makes a failure name the member that differs. A member added to the
// record goes unchecked until it is listed here.
void expectSameButton(const OperationButtonConfig& got, const OperationButtonConfig& want)
{
    EXPECT_EQ(got.listed, want.listed);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.jumpMode, want.jumpMode);
    EXPECT_EQ(got.jumpModeName, want.jumpModeName);
    EXPECT_EQ(got.mark, want.mark);
    EXPECT_EQ(got.buttonStyle, want.buttonStyle);
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.index, want.index);
    EXPECT_EQ(got.opaction, want.opaction);
    EXPECT_EQ(got.link, want.link);
}

// Lets a table row build its record inside an expression. Members the function does not set keep
// their defaults, so the defaults are part of each expectation.
OperationButtonConfig button(std::function<void(OperationButtonConfig&)> fill)
{
    OperationButtonConfig config;
    fill(config);
    return config;
}

// A record that already holds values, to show what in-place reading keeps.
OperationButtonConfig prefilledButton()
{
    // Apart from `listed`, every member that expectSameButton() compares gets a value here, so one
    // that is wrongly reset by the reader shows up.
    return button([](OperationButtonConfig& b) {
        b.text = "old";
        b.jumpModeName = "close_win";
        b.jumpMode = 4;
        b.mark = "m0";
        b.style = "s0";
        b.index = "2";
        b.opaction = 9;
        b.link = "https://old.example";
        b.buttonStyle = 2;
    });
}

struct ButtonCase
{
    // Becomes the last part of the test's name. gtest accepts only letters, digits and underscores
    // there, and two rows of a table must not share a name.
    const char* name;
    const char* json;
    bool prefilled;
    OperationButtonConfig expected;
};

class ButtonReading : public ::testing::TestWithParam<ButtonCase>
{
};

TEST_P(ButtonReading, MembersFollowTheirKeysAndTypes)
{
    const ButtonCase& c = GetParam();
    OperationButtonConfig got = c.prefilled ? prefilledButton() : OperationButtonConfig();
    OperationConfigReader::readButton(parse(c.json), got);
    expectSameButton(got, c.expected);
}

// An unknown or differently capitalised jump mode keeps its text in `jumpModeName`, while the
// number stays at its default. The keys "btn_index" and "buttonStyle" are not read, although the
// record has members that sound like them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonReading,
    ::testing::Values(
        ButtonCase{"Full",
                   R"({"text":"Buy","jump_mode":"inner_browser","mark":"-50%","style":"KBlue","opaction":7,
                       "link":"https://pay.example/a"})",
                   false, button([](OperationButtonConfig& b) {
                       b.text = "Buy";
                       b.jumpModeName = "inner_browser";
                       // The number is derived from the text: "inner_browser" gives 1, and in the
                       // dialog table "outer_browser" gives 3 and "presets" gives 5.
                       b.jumpMode = 1;
                       b.mark = "-50%";
                       b.style = "KBlue";
                       b.opaction = 7;
                       b.link = "https://pay.example/a";
                   })},
        ButtonCase{"EmptyObjectChangesNothing", "{}", true, prefilledButton()},
        ButtonCase{"MissingKeysKeepValues", R"({"text":"New"})", true, button([](OperationButtonConfig& b) {
                       b = prefilledButton();
                       b.text = "New";
                   })},
        ButtonCase{"UnknownJumpModeKeepsItsName", R"({"jump_mode":"teleport"})", false,
                   button([](OperationButtonConfig& b) { b.jumpModeName = "teleport"; })},
        ButtonCase{"JumpModeIsExact", R"({"jump_mode":"Outer_Browser"})", false,
                   button([](OperationButtonConfig& b) { b.jumpModeName = "Outer_Browser"; })},
        ButtonCase{"OpactionAsStringIsZero", R"({"opaction":"3"})", true,
                   button([](OperationButtonConfig& b) {
                       // Numbers and texts treat a wrong type differently. An "opaction" of "3"
                       // replaces the old 9 with 0, and 3.7 also counts as 0, because
                       // QJsonValue::toInt() falls back to its default for both. A text key of the
                       // wrong type leaves the old value in place.
                       b = prefilledButton();
                       b.opaction = 0;
                   })},
        ButtonCase{"OpactionNotIntegralIsZero", R"({"opaction":3.7})", false, OperationButtonConfig()},
        ButtonCase{"WrongTypedTextsIgnored", R"({"text":5,"mark":[],"style":{},"link":null,"jump_mode":4})",
                   true, prefilledButton()},
        ButtonCase{"ExtraKeysIgnored", R"({"text":"t","btn_index":"1","buttonStyle":3})", false,
                   button([](OperationButtonConfig& b) { b.text = "t"; })}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

OperationDialogConfig dialog(std::function<void(OperationDialogConfig&)> fill)
{
    OperationDialogConfig config;
    fill(config);
    return config;
}

struct DialogCase
{
    const char* name;
    const char* json;
    OperationDialogConfig expected;
};

class DialogReading : public ::testing::TestWithParam<DialogCase>
{
};

TEST_P(DialogReading, MembersFollowTheirKeysAndTypes)
{
    const DialogCase& c = GetParam();
    // Each row starts from a fresh record. What happens to values already present is left to the
    // in-place test at the end.
    OperationDialogConfig got;
    OperationConfigReader::readDialog(parse(c.json), got);
    const OperationDialogConfig& want = c.expected;
    EXPECT_EQ(got.winPosition, want.winPosition);
    EXPECT_EQ(got.winStyleName, want.winStyleName);
    EXPECT_EQ(got.winStyle, want.winStyle);
    EXPECT_EQ(got.winTitle, want.winTitle);
    EXPECT_EQ(got.winExplain, want.winExplain);
    EXPECT_EQ(got.winPic, want.winPic);
    EXPECT_EQ(got.winTitleIcon, want.winTitleIcon);
    EXPECT_EQ(got.btnExplain, want.btnExplain);
    // Has to stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(got.buttons.size(), want.buttons.size());
    for (int i = 0; i < got.buttons.size(); ++i)
        expectSameButton(got.buttons.at(i), want.buttons.at(i));
    expectSameButton(got.picButton, want.picButton);
    EXPECT_EQ(got.showOrder, want.showOrder);
    EXPECT_EQ(got.options, want.options);
    EXPECT_EQ(got.nps, want.nps);
    EXPECT_EQ(got.vipCollect, want.vipCollect);
}

// The "nps" and "vip_collect" rows show that either key ends the reading: its flag is set and the
// title next to it is not taken. An empty "nps" object is enough for that. A style that is unknown
// or in other capitals keeps its name but gets no number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogReading,
    ::testing::Values(
        DialogCase{"Empty", "{}", OperationDialogConfig()},
        DialogCase{
            "Full",
            R"({"win_position":"open","win_style":"win_textpic_right","win_title":"T","win_explain":"E",
                       "win_pic":"https://pic.example/p.png","win_title_icon":"icon_vip","btn_explain":"B",
                       "button_list":[{"sub_material_btn_config":{"text":"A","jump_mode":"presets"}},
                                      {"sub_material_btn_config":{"text":"C"}}],
                       "sub_material_pic_btn_config":{"link":"https://x.example","jump_mode":"outer_browser"},
                       "pay_retain":[{"show_order":"random_show","option":["r1","r2"]}]})",
            dialog([](OperationDialogConfig& d) {
                d.winPosition = "open";
                d.winStyleName = "win_textpic_right";
                d.winStyle = 3;
                d.winTitle = "T";
                d.winExplain = "E";
                d.winPic = "https://pic.example/p.png";
                d.winTitleIcon = "icon_vip";
                d.btnExplain = "B";
                d.buttons = {button([](OperationButtonConfig& b) {
                                 // `listed` is not a JSON key. The reader sets it for buttons that
                                 // come from "button_list", which tells them apart from the
                                 // picture button.
                                 b.listed = true;
                                 b.text = "A";
                                 b.jumpModeName = "presets";
                                 b.jumpMode = 5;
                             }),
                             button([](OperationButtonConfig& b) {
                                 b.listed = true;
                                 b.text = "C";
                             })};
                // The picture button is read with the same keys as the others, but its `listed`
                // stays at the default.
                d.picButton.link = "https://x.example";
                d.picButton.jumpModeName = "outer_browser";
                d.picButton.jumpMode = 3;
                // Both values come from the first element of "pay_retain".
                d.showOrder = "random_show";
                d.options = QStringList{"r1", "r2"};
            })},
        DialogCase{"NpsStopsReading", R"({"nps":{},"win_style":"win_native","win_title":"T"})",
                   dialog([](OperationDialogConfig& d) { d.nps = true; })},
        DialogCase{"VipCollectStopsReading", R"({"vip_collect":1,"win_title":"T"})",
                   dialog([](OperationDialogConfig& d) { d.vipCollect = true; })},
        DialogCase{"TextReplaceStyleIsNative", R"({"win_style":"win_native_textreplace"})",
                   dialog([](OperationDialogConfig& d) {
                       // The name is kept as written while the number is 1, so code that needs to
                       // recognise the text-replacing form has to look at the name.
                       d.winStyleName = "win_native_textreplace";
                       d.winStyle = 1;
                   })},
        DialogCase{"WinStyleIsExact", R"({"win_style":"WIN_NATIVE"})",
                   dialog([](OperationDialogConfig& d) { d.winStyleName = "WIN_NATIVE"; })},
        DialogCase{"WinStyleNotAString", R"({"win_style":1})", OperationDialogConfig()},
        DialogCase{"TitleIconTakenWhateverExplainIs", R"({"win_title_icon":"i","win_explain":7})",
                   dialog([](OperationDialogConfig& d) { d.winTitleIcon = "i"; })},
        DialogCase{"TitleIconAsNumberIgnored", R"({"win_title_icon":3,"win_explain":"E"})",
                   dialog([](OperationDialogConfig& d) { d.winExplain = "E"; })},
        DialogCase{
            "EmptyButtonConfigsSkipped",
            R"({"button_list":[{"sub_material_btn_config":{}},{"sub_material_btn_config":{"text":"Go"}},
                                      {"other":1},"text",{"sub_material_btn_config":"text"}]})",
            dialog([](OperationDialogConfig& d) {
                // Of the five elements only the second yields a button. An empty configuration, an
                // object without the key, a bare text and a configuration that is a text are each
                // skipped without ending the reading, so positions in the result need not match
                // those in the JSON.
                d.buttons = {button([](OperationButtonConfig& b) {
                    b.listed = true;
                    b.text = "Go";
                })};
            })},
        DialogCase{"ButtonListNotAnArray", R"({"button_list":{"sub_material_btn_config":{"text":"Go"}}})",
                   OperationDialogConfig()},
        DialogCase{
            "ButtonListHasNoLengthLimit",
            R"({"button_list":[{"sub_material_btn_config":{"text":"1"}},{"sub_material_btn_config":{"text":"2"}},
                                      {"sub_material_btn_config":{"text":"3"}},{"sub_material_btn_config":{"text":"4"}}]})",
            dialog([](OperationDialogConfig& d) {
                for (const char* text : {"1", "2", "3", "4"})
                    d.buttons.append(button([text](OperationButtonConfig& b) {
                        b.listed = true;
                        b.text = text;
                    }));
            })},
        DialogCase{"PicButtonNotListed", R"({"sub_material_pic_btn_config":{"text":"P","opaction":2}})",
                   dialog([](OperationDialogConfig& d) {
                       d.picButton.text = "P";
                       d.picButton.opaction = 2;
                   })},
        DialogCase{
            "OptionsTrimmedAndEmptiesDropped",
            R"({"pay_retain":[{"show_order":"in_order","option":["  a  ",""," ",5]},{"option":["b"]}]})",
            dialog([](OperationDialogConfig& d) {
                // "  a  " is trimmed to "a", the empty text and the single blank are dropped, and
                // the number 5 is taken as the text "5". The "b" is missing because only the first
                // element is read.
                d.showOrder = "in_order";
                // The order and the options count only together. In the rows that follow, options
                // without an order, or an order with an empty list, leave both members empty.
                d.options = QStringList{"a", "5"};
            })},
        DialogCase{"OptionWithoutShowOrder", R"({"pay_retain":[{"option":["a"]}]})", OperationDialogConfig()},
        DialogCase{"EmptyOptionArray", R"({"pay_retain":[{"show_order":"x","option":[]}]})",
                   OperationDialogConfig()},
        DialogCase{"PayRetainElementNotAnObject", R"({"pay_retain":["x"]})", OperationDialogConfig()},
        DialogCase{"ExtraKeysIgnored", R"({"win_title":"T","unknown":[1,2],"nps_":1})",
                   dialog([](OperationDialogConfig& d) { d.winTitle = "T"; })}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST(DialogReadingInPlace, ButtonsAlwaysReplacedRetainKeptWhenAbsent)
{
    OperationDialogConfig config;
    // These values are written directly and not read from JSON, so whatever survives the first
    // reading was left alone by the reader.
    config.winTitle = QStringLiteral("kept");
    config.winStyleName = QStringLiteral("win_purepic");
    config.winStyle = 5;
    config.buttons.append(OperationButtonConfig());
    config.showOrder = QStringLiteral("random_show");
    config.options = QStringList{QStringLiteral("r")};
    OperationConfigReader::readDialog(parse(R"({"win_explain":"E"})"), config);
    EXPECT_EQ(config.winTitle, QStringLiteral("kept"));
    EXPECT_EQ(config.winStyle, 5); // no "win_style": the number stays
    EXPECT_EQ(config.winExplain, QStringLiteral("E"));
    // The list is rebuilt on each reading, so a missing "button_list" means no buttons, unlike a
    // missing title or style, which leaves the old value.
    EXPECT_TRUE(config.buttons.isEmpty());
    // Without "pay_retain" the old order and options both stay.
    EXPECT_EQ(config.showOrder, QStringLiteral("random_show"));
    EXPECT_EQ(config.options, QStringList{QStringLiteral("r")});

    // A first element that does not count clears both.
    OperationConfigReader::readDialog(parse(R"({"pay_retain":[{"show_order":"x"}]})"), config);
    // The key is present this time, but its element has no options. The old values are cleared and
    // the new order "x" is not stored either, so the two members are again set or empty together.
    EXPECT_TRUE(config.showOrder.isEmpty());
    EXPECT_TRUE(config.options.isEmpty());
}

} // namespace
