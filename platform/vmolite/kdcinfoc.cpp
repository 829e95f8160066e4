#include "vmolite/kdcinfoc.h"

#include "qlx/dirs.h"
#include "testing/eventcapturestore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {

const char kEventsFile[] = "/log/events.jsonl";

QMutex& fileMutex()
{
    static QMutex mutex;
    return mutex;
}

QByteArray eventLine(const QString& eventName, const KDcInfoC::Fields& fields, uint first, uint second,
                     double probability, bool flag)
{
    QJsonArray pairs;
    for (const auto& field : fields)
        pairs.append(QJsonArray{field.first, field.second});
    const QJsonObject line{{QStringLiteral("event"), eventName},
                           {QStringLiteral("fields"), pairs},
                           {QStringLiteral("first"), qint64(first)},
                           {QStringLiteral("second"), qint64(second)},
                           {QStringLiteral("probability"), probability},
                           {QStringLiteral("flag"), flag},
                           {QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch()}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

KDcInfoC* KDcInfoC::instance()
{
    if (!platform::testing::EventCaptureStore::instance().dataCollectionAvailable())
        return nullptr;
    static KDcInfoC client;
    return &client;
}

QString KDcInfoC::eventsFilePath()
{
    return qlx::dirs::officeHome() + QLatin1String(kEventsFile);
}

void KDcInfoC::postGeneralEvent(const QString& eventName, const Fields& fields, uint first, uint second,
                                double probability, bool flag)
{
    platform::testing::EventCaptureStore::instance().append(
        {eventName, fields, first, second, probability, flag});

    const QString path = eventsFilePath();
    const QByteArray line = eventLine(eventName, fields, first, second, probability, flag);
    QMutexLocker lock(&fileMutex());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line); // data collection never fails visibly
}

void KDcInfoC::postGeneralEvent(const QString& eventName, const QMap<QString, QString>& fields, uint first,
                                uint second, double probability, bool flag)
{
    Fields ordered;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        ordered.append({it.key(), it.value()});
    postGeneralEvent(eventName, ordered, first, second, probability, flag);
}
