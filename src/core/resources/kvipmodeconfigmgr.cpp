/*
 * Loads the display style of each membership mode into a table during construction, fetching
 * colours and icons along the way. Later calls to config() read that table and add default entries
 * for modes it lacks.
 */
#include "core/resources/kvipmodeconfigmgr.h"

#include "core/ambrelmgr.h"
#include "core/logline.h"
#include "core/resources/resourcearrayfile.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const char kConfigFile[] = "cfgs/vipmodeconfig.json";
const char kVipModeKey[] = "vipMode";
const char kNameKey[] = "name";
const char kTooltipKey[] = "tooltip";
const char kColorKey[] = "color";
const char kBgColorKey[] = "bgColor";
const char kShowIconKey[] = "showIcon";
const char kIconKey[] = "icon";
const char kArrowIconKey[] = "arrowIcon";

// A missing key or an unknown colour name gives an invalid QColor, which callers can detect with
// isValid().
QColor namedColor(const QJsonObject& object, const char* key)
{
    QColor color;
    color.setNamedColor(object.value(QLatin1String(key)).toString());
    return color;
}

} // namespace

KVipModeConfigMgr::KVipModeConfigMgr(AmbrelMgr* mgr)
    : QObject(mgr)
{
    parseConfig(mgr);
}

KVipModeConfigMgr::~KVipModeConfigMgr() = default;

// The result refers to the table's own entry, so a caller's changes are seen by later calls for
// the same mode.
VipModeConfig& KVipModeConfigMgr::config(const QString& mode)
{
    auto it = m_configs.find(mode);
    if (it == m_configs.end()) {
        // The default entry is inserted because a reference to this local would dangle. It carries
        // only the mode name and does not set `valid`, unlike entries read from the file.
        VipModeConfig fallback;
        fallback.vipMode = mode;
        it = m_configs.insert(mode, fallback);
    }
    return it.value();
}

void KVipModeConfigMgr::parseConfig(AmbrelMgr* mgr)
{
    const QJsonArray entries =
        readResourceArrayFile(mgr ? mgr->resPackPath() : QString(), kConfigFile, AMBREL_FUNCTION,
                              {"Open vipmode config file failed!", "Parse vipmode config file failed!",
                               "Get vipmode configs array failed!"});
    // A null mgr gives an empty pack path and therefore no entries, so this return also protects
    // the mgr->getIcon calls below.
    if (entries.isEmpty())
        return;

    QStringList modes; // in the file's order, for the log line
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QString mode = entry.value(QLatin1String(kVipModeKey)).toString();
        if (entry.isEmpty() || mode.isEmpty())
            continue;
        VipModeConfig config;
        config.valid = true;
        config.vipMode = mode;
        config.name = entry.value(QLatin1String(kNameKey)).toString();
        config.tooltip = entry.value(QLatin1String(kTooltipKey)).toString();
        config.color = namedColor(entry, kColorKey);
        config.bgColor = namedColor(entry, kBgColorKey);
        config.showIcon = entry.value(QLatin1String(kShowIconKey)).toBool(false);
        // The icon is requested only when it is to be shown, the arrow icon for every accepted
        // entry. Both calls reach the manager while this object is still being constructed, so the
        // manager must be able to supply icons by then.
        if (config.showIcon)
            config.icon = mgr->getIcon(entry.value(QLatin1String(kIconKey)).toString(), nullptr);
        config.arrowIcon = mgr->getIcon(entry.value(QLatin1String(kArrowIconKey)).toString(), nullptr);
        // For a mode listed twice the later entry replaces the earlier one, while the log line
        // names the mode once.
        m_configs.insert(mode, config);
        if (!modes.contains(mode))
            modes.append(mode);
    }
    AMBREL_LOG(Info, "Parse vipmode config finished.").addPair("vipmode", modes.join(QLatin1Char(',')));
}
