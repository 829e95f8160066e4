#pragma once

#include "vmolite/logging/kdcinfoc.h"

#include <QList>
#include <QMutex>
#include <QString>

namespace platform {
namespace testing {

struct CapturedEvent
{
    QString name;
    KDcInfoC::Fields fields;
    uint first = 0;
    uint second = 0;
    double probability = 0;
    bool flag = false;
};

// What KDcInfoC posted while capturing was on, and whether the client exists.
class EventCaptureStore
{
public:
    static EventCaptureStore& instance();

    void setEnabled(bool enabled);
    void append(const CapturedEvent& event);
    QList<CapturedEvent> events() const;
    void clear();

    // Off: KDcInfoC::instance() answers null. On by default.
    void setDataCollectionAvailable(bool available);
    bool dataCollectionAvailable() const;

private:
    EventCaptureStore() = default;

    mutable QMutex m_mutex;
    bool m_enabled = false;
    bool m_available = true;
    QList<CapturedEvent> m_events;
};

} // namespace testing
} // namespace platform
