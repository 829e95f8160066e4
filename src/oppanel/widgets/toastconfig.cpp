/*
 * Turns the JSON style of a toast into plain values and later fills in its text templates.
 * fromJson comes first; replaceTexts then edits the stored button and label texts in place.
 * Reading is lenient, so a value of the wrong type leaves a default, while replacing is strict and
 * stops at the first text that is refused.
 */
#include "oppanel/widgets/toastconfig.h"

#include "oppanel/config/operationconfigreader.h"
#include "oppanel/koperationhelper.h"

#include <QJsonArray>

namespace {

const char kIconKey[] = "icon";
const char kButtonKey[] = "sub_material_btn_config";
const char kContentListKey[] = "content_list";
const char kStyleKey[] = "style";
const char kTextKey[] = "text";
const char kTooltipsKey[] = "tooltips";
const char kHoverImageKey[] = "hoverImage";
const char kWithHoverKey[] = "with_hover";
const char kWithUnderlineKey[] = "with_underline";

void readString(const QJsonObject& object, const char* key, QString& member)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        member = value.toString();
}

// No conversion is made: 1 or "true" for with_hover leaves the member at its default, false.
void readBool(const QJsonObject& object, const char* key, bool& member)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isBool())
        member = value.toBool();
}

} // namespace

ToastConfig ToastConfig::fromJson(const QJsonObject& style, const QString& secondIconKey)
{
    ToastConfig config;
    config.icon = style.value(QLatin1String(kIconKey)).toString();
    config.onlineIcon = style.value(secondIconKey).toString();
    // Read before the list is checked, so a style without labels still gets its button.
    OperationConfigReader::readButton(style.value(QLatin1String(kButtonKey)).toObject(), config.button);
    const QJsonValue list = style.value(QLatin1String(kContentListKey));
    if (!list.isArray())
        return config;
    for (const QJsonValue& element : list.toArray()) {
        const QJsonObject object = element.toObject();
        // A non-empty object with none of the known keys still adds a label, with empty texts.
        if (object.isEmpty())
            continue;
        ToastContentItem item;
        readString(object, kStyleKey, item.style);
        readString(object, kTextKey, item.text);
        readString(object, kTooltipsKey, item.tooltips);
        readString(object, kHoverImageKey, item.hoverImage);
        readBool(object, kWithHoverKey, item.withHover);
        readBool(object, kWithUnderlineKey, item.withUnderline);
        config.items << item;
    }
    return config;
}

bool ToastConfig::replaceTexts(const QVariantMap& params, const QString& funcName)
{
    bool accepted = KOperationHelper::replaceText(params, funcName, button.text);
    // A refused button text skips the loop, and a refused label leaves the later ones untouched,
    // so after false the texts may be partly replaced.
    for (int i = 0; accepted && i < items.size(); ++i) {
        ToastContentItem& item = items[i];
        accepted = KOperationHelper::replaceText(params, funcName, item.text) &&
                   KOperationHelper::replaceText(params, funcName, item.tooltips);
    }
    return accepted;
}
