/*
 * Reads the setting afresh on each call and falls back to the built-in bytes when it is blank or
 * malformed, so callers get exactly 32 bytes either way.
 */
#include "opsconfig/norvanecachekey.h"

#include "core/logline.h"

#include "qlx/kpluginssettings.h"
#include "vmolite/logging/kxloggerlite.h"

namespace {

// Not a secret: every installation ships the same value.
const char kShippedKey[] = "ambrel-norvane-cache-obfuscation";
static_assert(sizeof(kShippedKey) - 1 == kNorvaneCacheKeyBytes, "the shipped key must be 32 bytes");

} // namespace

QByteArray defaultNorvaneCacheKey()
{
    return QByteArray(kShippedKey, kNorvaneCacheKeyBytes);
}

QByteArray norvaneCacheKey()
{
    qlx::KPluginsSettings settings;
    settings.beginGroup(QLatin1String(kNorvaneCacheKeyGroup));
    const QString configured = settings.value(QLatin1String(kNorvaneCacheKeyName)).toString().trimmed();
    settings.endGroup();
    if (configured.isEmpty())
        return defaultNorvaneCacheKey();
    const QByteArray key = QByteArray::fromHex(configured.toLatin1());
    // fromHex skips characters that are not hex digits, so the size check alone would let 64
    // digits with a stray colon pass. The round trip through toHex rejects them, and toLower keeps
    // upper-case settings valid.
    if (key.size() != kNorvaneCacheKeyBytes || key.toHex() != configured.toLatin1().toLower()) {
        AMBREL_LOG(Warning, "cache key setting is not 64 hexadecimal digits; the shipped key is used")
            .addPair("setting", QStringLiteral("%1/%2").arg(QLatin1String(kNorvaneCacheKeyGroup),
                                                            QLatin1String(kNorvaneCacheKeyName)));
        return defaultNorvaneCacheKey();
    }
    return key;
}
