#include "core/resources/kprivilegetextmgr.h"

#include "core/ambrelmgr.h"
#include "core/logline.h"

#include "vmolite/kxloggerlite.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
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
    if (resPackPath.isEmpty()) {
        AMBREL_LOG(Warning, "Res pack path is empty!");
        return;
    }
    const QString filePath = QDir(resPackPath).filePath(QLatin1String(kTextsFile));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        AMBREL_LOG(Warning, "Open texts resource file failed!").addPair("filePath", filePath);
        return;
    }
    const QByteArray content = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (document.isEmpty()) {
        AMBREL_LOG(Warning, "Parse texts resource file failed!")
            .addPair("error", QString::number(error.error));
        return;
    }
    const QJsonArray entries = document.array();
    if (entries.isEmpty()) {
        AMBREL_LOG(Warning, "Get texts array failed!");
        return;
    }
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QString id = entry.value(QLatin1String(kIdKey)).toString();
        if (entry.isEmpty() || id.isEmpty())
            continue;
        m_texts.insert(id, entry.value(QLatin1String(kTextKey)).toString());
    }
}
