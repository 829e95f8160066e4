/*
 * Fills an id-to-text table from the resource pack during construction and answers lookups from
 * memory afterwards. A missing manager, pack or file leaves the table empty, so getText then warns
 * and returns an empty text for every id.
 */
#include "core/resources/kprivilegetextmgr.h"

#include "core/ambrelmgr.h"
#include "core/logline.h"
#include "core/resources/resourcearrayfile.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The texts are kept in one language, whatever the user's.
const char kTextsFile[] = "mui/zh_CN/texts.json";
const char kIdKey[] = "id";
const char kTextKey[] = "text";

} // namespace

KPrivilegeTextMgr::KPrivilegeTextMgr(AmbrelMgr* mgr)
    : QObject(mgr)
{
    parseTexts(mgr ? mgr->resPackPath() : QString());
}

KPrivilegeTextMgr::~KPrivilegeTextMgr() = default;

QString KPrivilegeTextMgr::getText(const QString& id) const
{
    const auto it = m_texts.constFind(id);
    if (it == m_texts.constEnd()) {
        AMBREL_LOG(Warning, "Privilege text not found!").addPair("id", id);
        return QString();
    }
    return it.value();
}

void KPrivilegeTextMgr::parseTexts(const QString& resPackPath)
{
    const QJsonArray entries = readResourceArrayFile(
        resPackPath, kTextsFile, AMBREL_FUNCTION,
        {"Open texts resource file failed!", "Parse texts resource file failed!", "Get texts array failed!"});
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QString id = entry.value(QLatin1String(kIdKey)).toString();
        // Elements that are not objects, and ids that are missing or not strings, come out empty
        // here and are skipped.
        if (entry.isEmpty() || id.isEmpty())
            continue;
        // A repeated id keeps its last text. An entry without "text" is stored as an empty text,
        // which getText returns without a warning.
        m_texts.insert(id, entry.value(QLatin1String(kTextKey)).toString());
    }
}
