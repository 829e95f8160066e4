/*
 * Reads a whole JSON file from the resource pack and returns its root array, turning each failure
 * into a warning and an empty array. Callers can therefore loop over the result without checking
 * for errors.
 */
#include "core/resources/resourcearrayfile.h"

#include "core/logline.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

QJsonArray readResourceArrayFile(const QString& resPackPath, const char* relativePath, const char* function,
                                 const ResourceArrayFileTexts& texts)
{
    // The caller's function name is passed on so that the warning names the caller, not this
    // helper. The returned LogLine is a temporary, written at the end of the statement that uses
    // it, after any addPair.
    const auto warning = [function](const char* message) {
        return LogLine(KxLoggerLite::Warning(), AMBREL_TAG, function, message);
    };
    if (resPackPath.isEmpty()) {
        warning("Res pack path is empty!");
        return QJsonArray();
    }
    const QString filePath = QDir(resPackPath).filePath(QLatin1String(relativePath));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        warning(texts.openFailed).addPair("filePath", filePath);
        return QJsonArray();
    }
    const QByteArray content = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (document.isEmpty()) {
        warning(texts.parseFailed).addPair("error", QString::number(error.error));
        return QJsonArray();
    }
    // A root that is an object has no array, so it ends in the emptyArray warning too.
    const QJsonArray entries = document.array();
    if (entries.isEmpty())
        warning(texts.emptyArray);
    return entries;
}
