#include "vmolite/kdcinfoc.h"

#include "qlx/dirs.h"
#include "testing/eventcapturestore.h"
#include "vmolite/bufferedlinewriter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char kEventsFile[] = "/log/events.jsonl";
// Events are held this long at most before they reach the file.
constexpr int kFlushIntervalMs = 200;

BufferedLineWriter& eventsWriter()
{
    static BufferedLineWriter writer(kFlushIntervalMs);
    return writer;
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

QString filePath()
{
    return qlx::dirs::officeHome() + QLatin1String(kEventsFile);
}

} // namespace

KDcInfoC* KDcInfoC::instance()
{
    if (!platform::testing::EventCaptureStore::instance().dataCollectionAvailable())
        return nullptr;
    static KDcInfoC client;
    return &client;
}

void KDcInfoC::flush()
{
    eventsWriter().flush();
}

int KDcInfoC::flushIntervalMs()
{
    return kFlushIntervalMs;
}

QString KDcInfoC::eventsFilePath()
{
    // Asked for by whoever is about to read the file.
    flush();
    return filePath();
}

void KDcInfoC::postGeneralEvent(const QString& eventName, const Fields& fields, uint first, uint second,
                                double probability, bool flag)
{
    platform::testing::EventCaptureStore::instance().append(
        {eventName, fields, first, second, probability, flag});

    eventsWriter().append(filePath(), eventLine(eventName, fields, first, second, probability, flag));
}

void KDcInfoC::postGeneralEvent(const QString& eventName, const QMap<QString, QString>& fields, uint first,
                                uint second, double probability, bool flag)
{
    Fields ordered;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        ordered.append({it.key(), it.value()});
    postGeneralEvent(eventName, ordered, first, second, probability, flag);
}
