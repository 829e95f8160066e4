/*
 * Records events for the lifetime of an EventCapture and helps tests select, compare and print
 * them. EventCapture and NoDataCollection are switches on one shared store: the constructor flips
 * it, the destructor flips it back. Two EventCapture objects must not overlap, since the second
 * empties the store and the first to go turns recording off. eventsFromFile() rebuilds the same
 * event type from a file of JSON lines.
 */
#include "support/eventcapture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace testsupport {

namespace {

platform::testing::EventCaptureStore& store()
{
    return platform::testing::EventCaptureStore::instance();
}

std::string describe(const EventFields& fields)
{
    std::string text;
    for (const auto& field : fields)
        text += "\n    " + field.first.toStdString() + " = \"" + field.second.toStdString() + "\"";
    return text.empty() ? std::string("\n    (none)") : text;
}

} // namespace

EventCapture::EventCapture()
{
    // Emptied before recording starts, so events left by earlier code do not show up in this
    // capture.
    store().clear();
    store().setEnabled(true);
}

EventCapture::~EventCapture()
{
    store().setEnabled(false);
    store().clear();
}

QList<CapturedEvent> EventCapture::events() const
{
    return store().events();
}

QList<CapturedEvent> EventCapture::named(const QString& eventName) const
{
    QList<CapturedEvent> found;
    for (const CapturedEvent& event : events()) {
        if (event.name == eventName)
            found.append(event);
    }
    return found;
}

void EventCapture::clear()
{
    store().clear();
}

NoDataCollection::NoDataCollection()
{
    store().setDataCollectionAvailable(false);
}

NoDataCollection::~NoDataCollection()
{
    store().setDataCollectionAvailable(true);
}

// A key may occur more than once in an event; this returns all its values in order, while
// fieldValue() stops at the first.
QStringList fieldValues(const CapturedEvent& event, const QString& key)
{
    QStringList values;
    for (const auto& field : event.fields) {
        if (field.first == key)
            values.append(field.second);
    }
    return values;
}

QString fieldValue(const CapturedEvent& event, const QString& key)
{
    for (const auto& field : event.fields) {
        if (field.first == key)
            return field.second;
    }
    // A null string stands for a missing key; isEmpty() alone cannot tell it from a field with an
    // empty value.
    return QString();
}

::testing::AssertionResult hasExactFields(const CapturedEvent& event, const EventFields& expected)
{
    // Compares regardless of order but counts duplicates: each expected field strikes one match
    // from a copy of the event's fields. With a=1 expected twice and a=1, b=2 present, one a=1 is
    // missing and b=2 is unexpected.
    EventFields missing;
    EventFields extra = event.fields;
    for (const auto& field : expected) {
        const int at = extra.indexOf(field);
        if (at < 0)
            missing.append(field);
        else
            extra.removeAt(at);
    }
    if (missing.isEmpty() && extra.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "event \"" << event.name.toStdString() << "\" fields differ"
           << "\n  missing:" << describe(missing) << "\n  unexpected:" << describe(extra);
}

QList<CapturedEvent> eventsWith(const QList<CapturedEvent>& events, const QString& eventName,
                                const QString& key, const QString& value)
{
    QList<CapturedEvent> found;
    for (const CapturedEvent& event : events) {
        if (event.name == eventName && fieldValues(event, key).contains(value))
            found.append(event);
    }
    return found;
}

QList<CapturedEvent> eventsFromFile()
{
    QList<CapturedEvent> events;
    QFile file(KDcInfoC::eventsFilePath());
    // A file that cannot be opened gives an empty list, the same result as a file without events.
    if (!file.open(QIODevice::ReadOnly))
        return events;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        // Blank lines and lines that do not parse as an object both come out empty and are
        // skipped.
        if (line.isEmpty())
            continue;
        CapturedEvent event;
        event.name = line.value(QStringLiteral("event")).toString();
        for (const QJsonValue& pair : line.value(QStringLiteral("fields")).toArray()) {
            // Fields are stored as two-element arrays, not as an object, which keeps their order
            // and repeated keys.
            const QJsonArray keyValue = pair.toArray();
            event.fields.append({keyValue.at(0).toString(), keyValue.at(1).toString()});
        }
        event.first = uint(line.value(QStringLiteral("first")).toInt());
        event.second = uint(line.value(QStringLiteral("second")).toInt());
        event.probability = line.value(QStringLiteral("probability")).toDouble();
        event.flag = line.value(QStringLiteral("flag")).toBool();
        events.append(event);
    }
    return events;
}

} // namespace testsupport

namespace platform {
namespace testing {
// GoogleTest finds PrintTo through the argument's namespace, which is why it stands here and not
// in testsupport.
void PrintTo(const CapturedEvent& event, std::ostream* os)
{
    *os << "event \"" << event.name.toStdString() << "\" (" << event.first << ", " << event.second << ", "
        << event.probability << (event.flag ? ", true" : "") << ")" << testsupport::describe(event.fields);
}
} // namespace testing
} // namespace platform
