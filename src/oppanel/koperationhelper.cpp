/*
 * Maps configuration names to numbers, fills placeholders in texts, and builds the usage events
 * and the answers of operation tips. Both events share one path: a record is flattened by the
 * small add functions into an ordered list of key and value strings, and post hands that list to
 * the data-collection client. A failed request travels from responseWithResult through failureName
 * and reportShowFailed into the same path. The lookup tables are function-local statics, built at
 * their first use and only read afterwards, so no call here has to come before another.
 */
#include "oppanel/koperationhelper.h"

#include "oppanel/widgets/koperationbuttonprop.h"

#include "core/logline.h"
#include "oppanel/itiprecordtable.h"
#include "oppanel/joinreportlist.h"

#include "vmolite/logging/kdcinfoc.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const char kTextReplaceMap[] = "textReplaceMap";
const char kExtraCollectInfo[] = "extraCollectInfo";
const char kPlaceholderStart[] = "${";
const char kPlaceholderEnd[] = "}";
// Passes both the start and the end check on its own, so checkTextReplaceKeys has to refuse it by
// name.
const char kEmptyPlaceholder[] = "${}";
const char kNull[] = "null";

const char kWinEvent[] = "vas_module_win";
const char kSurveyEvent[] = "vas_module_collect";
const char kShowFailedAction[] = "show_failed";
const char kFailureNameKey[] = "extra1";
const char kDefaultPanelSuffix[] = "_default";

// The data-collection client's numbers for these events.
const uint kEventFirst = 0;
const uint kEventSecond = 0;
const double kEventProbability = 1;

const QHash<QString, int>& tipTypes()
{
    static const QHash<QString, int> table{{QStringLiteral("toast"), 0},
                                           {QStringLiteral("dialog"), 1},
                                           {QStringLiteral("widget"), 2},
                                           {QStringLiteral("popup"), 3},
                                           {QStringLiteral("text_link"), 4}};
    return table;
}

const QHash<QString, int>& jumpModes()
{
    static const QHash<QString, int> table{{QStringLiteral("inner_browser"), 1},
                                           {QStringLiteral("outer_browser"), 3},
                                           {QStringLiteral("close_win"), 4},
                                           {QStringLiteral("presets"), 5}};
    return table;
}

const QHash<QString, int>& winStyles()
{
    // Two names share number 1, so the way back from number to name cannot be had by inverting
    // this table.
    static const QHash<QString, int> table{
        {QStringLiteral("win_native"), 1},         {QStringLiteral("win_native_textreplace"), 1},
        {QStringLiteral("win_native_retain"), 2},  {QStringLiteral("win_textpic_right"), 3},
        {QStringLiteral("win_textpic_center"), 4}, {QStringLiteral("win_purepic"), 5}};
    return table;
}

// The reverse of winStyles with one chosen name per number: "win_native_textreplace" maps to 1,
// and 1 comes back as "win_native".
const QHash<int, QString>& winStyleNames()
{
    static const QHash<int, QString> table{{1, QStringLiteral("win_native")},
                                           {2, QStringLiteral("win_native_retain")},
                                           {3, QStringLiteral("win_textpic_right")},
                                           {4, QStringLiteral("win_textpic_center")},
                                           {5, QStringLiteral("win_purepic")}};
    return table;
}

// The names are theme class names for the button widget, keyed by the number a request's default
// panel gives its buttons.
const QHash<int, QString>& buttonStyleNames()
{
    static const QHash<int, QString> table{{1, QStringLiteral("KLiteButton_Text_Assist")},
                                           {2, QStringLiteral("KLiteButton_General")},
                                           {3, QStringLiteral("KOperationButton_BlackGold")}};
    return table;
}

const QString& funcNamePlaceholder()
{
    static const QString key = QStringLiteral("${TIP_FUNC_NAME}");
    return key;
}

// An empty value is sent as the text "null", so a fixed field never goes out blank.
QString nullIfEmpty(const QString& value)
{
    return value.isEmpty() ? QString::fromLatin1(kNull) : value;
}

void add(KDcInfoC::Fields& fields, const char* key, const QString& value)
{
    fields.append({QString::fromLatin1(key), nullIfEmpty(value)});
}

void addEnvelope(KDcInfoC::Fields& fields, const NorvaneTipConfig& envelope)
{
    add(fields, "mk_key", envelope.mkKey);
    add(fields, "norv_channel", envelope.channelCode);
    add(fields, "rec_id", envelope.recId);
    add(fields, "rec_sign", envelope.recSign);
    add(fields, "win_position", envelope.popupTiming);
}

void addRequest(KDcInfoC::Fields& fields, const CollectRecord& record)
{
    add(fields, "appid", record.appid);
    add(fields, "src", record.src);
    add(fields, "func_name", record.funcName);
}

void addReportParams(KDcInfoC::Fields& fields, const oppanel::TipReportParams& params)
{
    add(fields, "csource", params.csource);
    add(fields, "payconfig", params.payconfig);
    add(fields, "position", params.position);
    add(fields, "component", params.component);
}

// Sends the buttons as four parallel lists. Each button adds one entry to every list, empty ones
// included, so the same position in all four belongs to the same button; skipping an empty text
// would shift the later entries against their marks.
void addButtons(KDcInfoC::Fields& fields, const QList<OperationButtonConfig>& buttons)
{
    QStringList texts, marks, styles, indexes;
    for (const OperationButtonConfig& button : buttons) {
        texts.append(button.text);
        marks.append(button.mark);
        styles.append(button.style);
        indexes.append(button.index);
    }
    add(fields, "btn_config", joinReportList(texts));
    add(fields, "btn_mark", joinReportList(marks));
    add(fields, "btn_style", joinReportList(styles));
    add(fields, "btn_index", joinReportList(indexes));
}

// Extras bypass nullIfEmpty: an empty value stays empty here, while an empty fixed field becomes
// "null". They follow in ascending key order, as QMap iterates.
void addExtra(KDcInfoC::Fields& fields, const QMap<QString, QString>& extra)
{
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        fields.append({it.key(), it.value()});
}

void post(const char* eventName, const KDcInfoC::Fields& fields)
{
    if (KDcInfoC* client = KDcInfoC::instance())
        client->postGeneralEvent(QString::fromLatin1(eventName), fields, kEventFirst, kEventSecond,
                                 kEventProbability);
}

} // namespace

int KOperationHelper::tipType(const QString& name)
{
    // The fallback is -1 because 0 is a real type, the toast. In the jump mode and window style
    // tables 0 is unused and can stand for unknown.
    return tipTypes().value(name, -1);
}

int KOperationHelper::jumpMode(const QString& name)
{
    return jumpModes().value(name, 0);
}

int KOperationHelper::winStyle(const QString& name)
{
    return winStyles().value(name, 0);
}

QString KOperationHelper::winStyleName(int style)
{
    return winStyleNames().value(style);
}

QString KOperationHelper::buttonStyleName(int buttonStyle)
{
    return buttonStyleNames().value(buttonStyle);
}

QString KOperationHelper::failureName(int result)
{
    // The bound matches the one in responseWithResult, which reports a failure for results of 0
    // and below. So 0 gets a name too: it falls to the default branch and gives "Other", as does
    // an unlisted code such as -1000.
    if (result > 0)
        return QString();
    switch (result) {
    case -996:
        return QStringLiteral("InvalidNorvaneConfig");
    case -991:
        return QStringLiteral("LimitedByClient");
    case -990:
        return QStringLiteral("NetworkErr");
    default:
        return QStringLiteral("Other");
    }
}

// Checks the keys before a request is accepted; the values are not looked at. A request without
// the map passes, and so does an entry that is not a map, since toMap then gives an empty one.
bool KOperationHelper::checkTextReplaceKeys(const QVariantMap& params)
{
    if (!params.contains(QLatin1String(kTextReplaceMap)))
        return true;
    const QVariantMap replacements = params.value(QLatin1String(kTextReplaceMap)).toMap();
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it) {
        const QString& key = it.key();
        // A key has to be a whole placeholder with something between the braces: "${NAME}" passes,
        // while "NAME", "${NAME" and "${}" do not. One bad key refuses the entire map.
        if (key.isEmpty() || !key.startsWith(QLatin1String(kPlaceholderStart)) ||
            !key.endsWith(QLatin1String(kPlaceholderEnd)) || key == QLatin1String(kEmptyPlaceholder))
            return false;
    }
    return true;
}

bool KOperationHelper::replaceText(const QVariantMap& params, const QString& funcName, QString& text)
{
    QMap<QString, QString> replacements;
    // Goes in before the request's own map, so an entry for the same key overrides it. With
    // funcName "Export" and a map entry "${TIP_FUNC_NAME}" of "Print", the text shows "Print".
    replacements.insert(funcNamePlaceholder(), funcName.isEmpty() ? tr("current function") : funcName);
    if (params.contains(QLatin1String(kTextReplaceMap))) {
        const QVariantMap map = params.value(QLatin1String(kTextReplaceMap)).toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            replacements.insert(it.key(), it.value().toString());
    }
    // QMap iterates in ascending key order.
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it) {
        // Each pass works on the text left by the one before, so an inserted value can itself be
        // replaced, but only by a later key. With "${A}" giving "${B}" and "${B}" giving "x", the
        // text "${A}" ends as "x". With "${B}" giving "${A}" and "${A}" giving "x", the text
        // "${B}" ends as "${A}" and the result is false.
        if (!it.key().isEmpty()) // an empty key would be inserted between every character
            text.replace(it.key(), it.value(), Qt::CaseSensitive);
    }
    // Text is changed in place also when this gives false; the caller then holds a partly replaced
    // text.
    return isFullyReplaced(text);
}

bool KOperationHelper::isFullyReplaced(const QString& text)
{
    // The lazy match ends at the first closing brace, and the dot also takes line breaks, so a
    // placeholder spread over two lines still counts. "${}" counts as well; "${abc" without a
    // closing brace does not.
    static const QRegularExpression placeholder(QStringLiteral("\\$\\{.*?\\}"),
                                                QRegularExpression::DotMatchesEverythingOption);
    return !placeholder.match(text).hasMatch();
}

void KOperationHelper::report(const QString& action, const CollectRecord& record)
{
    // Saves building the list when there is no client to take it; post checks again for itself.
    if (!KDcInfoC::instance())
        return;
    KDcInfoC::Fields fields{{QStringLiteral("action"), action}};
    addEnvelope(fields, record.envelope);
    addRequest(fields, record);
    addReportParams(fields, record.reportParams);
    addButtons(fields, record.buttons);
    addExtra(fields, record.extra);
    post(kWinEvent, fields);
}

// Merges the request's filter with its "extraCollectInfo" entries. The latter are inserted second
// and win on an equal key: a filter value "1" and an extra value "2" for the same key give "2". A
// value without a text form, such as a nested map, becomes an empty string.
QMap<QString, QString> KOperationHelper::extraCollectInfo(const oppanel::TipInfo& info)
{
    QMap<QString, QString> extra;
    for (auto it = info.filter.cbegin(); it != info.filter.cend(); ++it)
        extra.insert(it.key(), it.value().toString());
    const QVariantMap more = info.params.value(QLatin1String(kExtraCollectInfo)).toMap();
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        extra.insert(it.key(), it.value().toString());
    return extra;
}

void KOperationHelper::reportShowFailed(const QString& failureName, const oppanel::TipInfo& info)
{
    // The record is built from the request alone, because a request can fail before any
    // configuration has arrived. Of the envelope only the channel code is filled in.
    CollectRecord record;
    record.envelope.channelCode = info.key;
    record.src = info.src;
    record.appid = info.appid;
    record.funcName = info.funcName;
    record.reportParams = info.reportParams;
    record.extra = extraCollectInfo(info);
    // Set after the merge, so the failure name replaces an "extra1" that came with the request.
    record.extra.insert(QString::fromLatin1(kFailureNameKey), failureName);
    report(QString::fromLatin1(kShowFailedAction), record);
}

// Unlike report, this sends no action, no buttons and no report parameters, even when the record
// holds them.
void KOperationHelper::reportSurvey(const CollectRecord& record)
{
    if (!KDcInfoC::instance())
        return;
    KDcInfoC::Fields fields;
    // Both answer fields are added empty and therefore go out as "null".
    add(fields, "nps", QString());
    add(fields, "contact_info", QString());
    add(fields, "norv_channel", record.envelope.channelCode);
    add(fields, "win_position", record.envelope.popupTiming);
    addEnvelope(fields, record.envelope);
    addRequest(fields, record);
    addExtra(fields, record.extra);
    post(kSurveyEvent, fields);
}

oppanel::TipReportParams KOperationHelper::mergeReportParams(const oppanel::TipReportParams& params,
                                                             const oppanel::TipReportParams& defaults)
{
    // Each field falls back by itself. With csource "a" and an empty payconfig, the result keeps
    // "a" and takes only payconfig from the defaults.
    oppanel::TipReportParams merged = params;
    if (merged.csource.isEmpty())
        merged.csource = defaults.csource;
    if (merged.payconfig.isEmpty())
        merged.payconfig = defaults.payconfig;
    if (merged.component.isEmpty())
        merged.component = defaults.component;
    if (merged.position.isEmpty())
        merged.position = defaults.position;
    return merged;
}

bool KOperationHelper::isWebPanelObject(const QJsonObject& dialogObject)
{
    // The presence of the key decides, not its value: "nps" set to null still makes a web panel.
    return dialogObject.contains(QLatin1String("nps")) || dialogObject.contains(QLatin1String("vip_collect"));
}

void KOperationHelper::responseWithResult(const oppanel::TipInfo& info, int result, bool duplicate)
{
    LogLine(KxLoggerLite::Info(), AMBREL_TAG, "KOperationHelper::responseWithResult",
            "tessaro, panel responsed.")
        .addPair("channelCode", info.key)
        .addPair("opResult", QString::number(result))
        .addPair("duplicateRequest", duplicate ? QStringLiteral("true") : QStringLiteral("false"));

    // A duplicate's record belongs to the earlier request, which is still running.
    if (!duplicate) {
        // The record goes before the callback runs, so a requester that asks for the same tip
        // again from inside its callback no longer meets the record of the ended one.
        if (oppanel::ITipRecordTable* table = oppanel::ITipRecordTable::current())
            table->removeTipRecord(info);
        // Positive results, such as the 2 of a closed tip, are no failures and send no event. A
        // duplicate sends none either, whatever its result.
        if (result <= 0)
            reportShowFailed(failureName(result), info);
    }

    // Duplicates are answered too, as each request has its own requester. If the receiver has been
    // destroyed, the answer is dropped without a call.
    if (info.receiver && info.callback) {
        // The callback may end the tip that owns info.
        const oppanel::TipInfo::Callback callback = info.callback;
        const QString key = info.key;
        callback(key, result);
    }
}

void KOperationHelper::fillDefaultDialogConfig(OperationDialogConfig& config,
                                               const oppanel::TipDefaultPanel& panel)
{
    // Without both texts the configuration is left exactly as it came in, so a caller can tell
    // from its title whether anything was filled.
    if (panel.title.isEmpty() || panel.explain.isEmpty())
        return;
    config.winStyle = panel.winStyle;
    // The suffix keeps default panels apart from configured ones by name: style 1 gives
    // "win_native_default". A style number outside the table leaves just "_default".
    config.winStyleName = winStyleName(panel.winStyle) + QLatin1String(kDefaultPanelSuffix);
    config.winTitle = panel.title;
    config.winExplain = panel.explain;
    config.winTitleIcon = panel.titleIcon;
    config.buttons = panel.buttons;
    // Works on the copy in config, so the request's panel keeps its buttons as they were. The
    // number is turned into the theme class name: 2 gives "KLiteButton_General", and an unknown
    // number clears the style.
    for (OperationButtonConfig& button : config.buttons)
        button.style = buttonStyleName(button.buttonStyle);
}

oppanel::KOperationButtonProp* KOperationHelper::createButtonProp(QObject* parent, QWidget* tipParent,
                                                                  const OperationButtonConfig& button)
{
    return new oppanel::KOperationButtonProp(parent, tipParent, button);
}
