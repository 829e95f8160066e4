#pragma once

#include "testing/eventcapturestore.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>

namespace testsupport {

using platform::testing::CapturedEvent;
using EventFields = KDcInfoC::Fields;

// Captures the data-collection events posted while it lives; starts empty.
class EventCapture
{
public:
    EventCapture();
    ~EventCapture();

    EventCapture(const EventCapture&) = delete;
    EventCapture& operator=(const EventCapture&) = delete;

    QList<CapturedEvent> events() const;
    QList<CapturedEvent> named(const QString& eventName) const;
    void clear();
};

// Switches KDcInfoC::instance() off while it lives.
class NoDataCollection
{
public:
    NoDataCollection();
    ~NoDataCollection();
};

// Every value of `key` in the event, in order; empty when the key is absent.
QStringList fieldValues(const CapturedEvent& event, const QString& key);
// The first value of `key`, a null text when absent.
QString fieldValue(const CapturedEvent& event, const QString& key);

// The event's fields equal `expected` as a multi-set: order is ignored, a repeated
// key must occur as often as expected. The failure lists what is missing and extra.
::testing::AssertionResult hasExactFields(const CapturedEvent& event, const EventFields& expected);

// The events of `events` named `eventName` whose field `key` has the value `value`.
QList<CapturedEvent> eventsWith(const QList<CapturedEvent>& events, const QString& eventName,
                                const QString& key, const QString& value);

// The events written to the events file of the current home folder.
QList<CapturedEvent> eventsFromFile();

} // namespace testsupport

namespace platform {
namespace testing {
void PrintTo(const CapturedEvent& event, std::ostream* os);
}
} // namespace platform
