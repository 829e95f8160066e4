/*
 * Copies known keys of JSON objects into button and dialog records that the caller owns.
 * readDialog first sorts out the two web panel kinds, then takes the texts, the button list, the
 * picture button and the retain options, with readButton serving both kinds of button. Style and
 * jump mode names are stored as given, and KOperationHelper turns them into numbers.
 */
#include "oppanel/config/operationconfigreader.h"

#include "oppanel/koperationhelper.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>

namespace {

// button object
const char kText[] = "text";
const char kJumpMode[] = "jump_mode";
const char kMark[] = "mark";
const char kStyle[] = "style";
const char kLink[] = "link";
const char kOpaction[] = "opaction";

// dialog object
const char kNps[] = "nps";
const char kVipCollect[] = "vip_collect";
const char kWinPosition[] = "win_position";
const char kWinStyle[] = "win_style";
const char kWinTitle[] = "win_title";
const char kWinExplain[] = "win_explain";
const char kWinTitleIcon[] = "win_title_icon";
const char kWinPic[] = "win_pic";
const char kBtnExplain[] = "btn_explain";
const char kButtonList[] = "button_list";
const char kButtonConfig[] = "sub_material_btn_config";
const char kPicButtonConfig[] = "sub_material_pic_btn_config";
const char kPayRetain[] = "pay_retain";
const char kShowOrder[] = "show_order";
const char kOption[] = "option";

// Returns whether the value is a string; an empty string counts and overwrites the member,
// anything else leaves it alone.
bool readText(const QJsonObject& object, const char* key, QString& member)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    member = value.toString();
    return true;
}

// Arrays, objects and null give an empty text, which the options loop then drops.
QString asText(const QJsonValue& value)
{
    return value.toVariant().toString(); // numbers and booleans as their text
}

QList<OperationButtonConfig> readButtonList(const QJsonObject& object)
{
    QList<OperationButtonConfig> buttons;
    const QJsonValue list = object.value(QLatin1String(kButtonList));
    if (!list.isArray())
        return buttons;
    for (const QJsonValue& element : list.toArray()) {
        // Each button sits one level down, as in [{"sub_material_btn_config": {"text": "Buy"}}];
        // elements without that object are skipped, so the result can be shorter than the array.
        const QJsonObject config = element.toObject().value(QLatin1String(kButtonConfig)).toObject();
        if (config.isEmpty())
            continue;
        OperationButtonConfig button;
        // Marks a button from the list; the picture button goes through readButton alone and does
        // not get this mark.
        button.listed = true;
        OperationConfigReader::readButton(config, button);
        buttons.append(button);
    }
    return buttons;
}

void readPayRetain(const QJsonObject& object, OperationDialogConfig& dialog)
{
    // Without a filled array both members keep their values; past this point they are replaced,
    // with empty ones if show_order or the options are missing.
    const QJsonValue payRetain = object.value(QLatin1String(kPayRetain));
    if (!payRetain.isArray() || payRetain.toArray().isEmpty())
        return;
    // Elements after the first are ignored.
    const QJsonObject first = payRetain.toArray().first().toObject();
    QString showOrder;
    QStringList options;
    const QJsonValue option = first.value(QLatin1String(kOption));
    if (first.contains(QLatin1String(kShowOrder)) && option.isArray() && !option.toArray().isEmpty()) {
        showOrder = asText(first.value(QLatin1String(kShowOrder)));
        for (const QJsonValue& element : option.toArray()) {
            // Options [" Too dear ", "", 3] become "Too dear" and "3".
            const QString text = asText(element).trimmed();
            if (!text.isEmpty())
                options.append(text);
        }
    }
    dialog.showOrder = showOrder;
    dialog.options = options;
}

} // namespace

void OperationConfigReader::readButton(const QJsonObject& object, OperationButtonConfig& button)
{
    if (object.isEmpty())
        return;
    readText(object, kText, button.text);
    readText(object, kJumpMode, button.jumpModeName);
    // Worked out from the member, not the key, so the number matches the name even when the object
    // has no jump_mode.
    button.jumpMode = KOperationHelper::jumpMode(button.jumpModeName);
    readText(object, kMark, button.mark);
    readText(object, kStyle, button.style);
    readText(object, kLink, button.link);
    if (object.contains(QLatin1String(kOpaction)))
        button.opaction = object.value(QLatin1String(kOpaction)).toInt(); // 0 when not an integer
}

void OperationConfigReader::readDialog(const QJsonObject& object, OperationDialogConfig& dialog)
{
    if (object.isEmpty())
        return;
    // Presence alone decides, so even "nps": false ends here, and nps wins when both keys are
    // given.
    if (object.contains(QLatin1String(kNps))) {
        dialog.nps = true;
        return;
    }
    if (object.contains(QLatin1String(kVipCollect))) {
        dialog.vipCollect = true;
        return;
    }

    readText(object, kWinPosition, dialog.winPosition);
    if (readText(object, kWinStyle, dialog.winStyleName))
        dialog.winStyle = KOperationHelper::winStyle(dialog.winStyleName);
    readText(object, kWinTitle, dialog.winTitle);
    readText(object, kWinExplain, dialog.winExplain);
    readText(object, kWinTitleIcon, dialog.winTitleIcon);
    readText(object, kWinPic, dialog.winPic);
    readText(object, kBtnExplain, dialog.btnExplain);

    dialog.buttons = readButtonList(object);

    const QJsonObject picButton = object.value(QLatin1String(kPicButtonConfig)).toObject();
    if (!picButton.isEmpty())
        readButton(picButton, dialog.picButton);

    readPayRetain(object, dialog);
}
