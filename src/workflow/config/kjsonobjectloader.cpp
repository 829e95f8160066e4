#include "workflow/config/kjsonobjectloader.h"

#include "core/logline.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

bool KJsonObjectLoader::setup(const QString& path)
{
    m_root = QJsonObject();
    if (!QFile::exists(path)) {
        FENDRAL_LOG(Warning, QStringLiteral("[%1] is not exists").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FENDRAL_LOG(Warning, "Open file failed!").addPair("filePath", path);
        return false;
    }
    const QString fileName = QFileInfo(path).fileName();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (document.isNull()) {
        FENDRAL_LOG(Warning, QStringLiteral("Parse %1 json file failed!").arg(fileName))
            .addPair("error", QString::number(error.error))
            .addPair("pos", QString::number(error.offset));
        return false;
    }
    const QJsonObject root = document.object();
    if (root.isEmpty()) {
        FENDRAL_LOG(Warning, QStringLiteral("%1 is not a validate json object file").arg(fileName));
        return false;
    }
    m_root = root;
    return true;
}

QJsonValue KJsonObjectLoader::value(const QString& key) const
{
    return m_root.value(key);
}
