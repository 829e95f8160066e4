#include "core/answeronce.h"

#include "core/logline.h"

#include "tuning/openanswers.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QCoreApplication>

namespace {

bool applicationClosing()
{
    return !QCoreApplication::instance() || QCoreApplication::closingDown();
}

// A delivery on its way to a later turn. When the event that carries it is
// discarded unrun (its receiver died, the application went), the answer still
// ends: dropped.
struct QueuedDelivery
{
    QueuedDelivery(std::shared_ptr<AnswerGate> gate, std::function<void()> delivery)
        : m_gate(std::move(gate))
        , m_delivery(std::move(delivery))
    {}

    std::shared_ptr<AnswerGate> m_gate;
    std::function<void()> m_delivery;
};

} // namespace

AnswerGate::AnswerGate(const char* name, QObject* receiver)
    : m_name(name)
    , m_receiver(receiver)
    , m_guarded(receiver != nullptr)
{
    platform::tuning::answerOpened();
}

AnswerGate::~AnswerGate()
{
    if (m_open)
        platform::tuning::answerEnded();
}

int AnswerGate::openCount()
{
    return platform::tuning::openAnswers();
}

bool AnswerGate::close()
{
    if (closeQuietly())
        return true;
    LogLine(KxLoggerLite::Warning(), AMBREL_TAG, m_name.constData(), "second answer dropped");
    return false;
}

bool AnswerGate::closeQuietly()
{
    if (!m_open)
        return false;
    m_open = false;
    platform::tuning::answerEnded();
    return true;
}

void AnswerGate::dispatch(std::function<void()> delivery, bool later)
{
    if (!later && m_startDepth == 0) {
        deliverNow(delivery);
        return;
    }
    if (applicationClosing()) {
        runEnd();
        return;
    }
    QObject* target = m_guarded ? m_receiver.data() : QCoreApplication::instance();
    if (!target) {
        runEnd();
        return;
    }
    // Shared by the queued call: if Qt discards the call unrun, the last
    // reference ends the answer as dropped.
    auto queued = std::shared_ptr<QueuedDelivery>(
        new QueuedDelivery(shared_from_this(), std::move(delivery)), [](QueuedDelivery* pending) {
            const std::shared_ptr<AnswerGate> gate = std::move(pending->m_gate);
            delete pending;
            if (gate)
                gate->runEnd();
        });
    QMetaObject::invokeMethod(
        target,
        [queued] {
            const std::shared_ptr<AnswerGate> gate = std::move(queued->m_gate);
            const std::function<void()> run = std::move(queued->m_delivery);
            if (gate)
                gate->deliverNow(run);
        },
        Qt::QueuedConnection);
}

void AnswerGate::deliverNow(const std::function<void()>& delivery)
{
    // Held: the delivery may end whoever holds the last handle.
    const std::shared_ptr<AnswerGate> self = shared_from_this();
    const bool receiverGone = m_guarded && !m_receiver;
    if (!receiverGone && !applicationClosing() && delivery)
        delivery();
    runEnd();
}

void AnswerGate::runEnd()
{
    if (m_endRun)
        return;
    m_endRun = true;
    const std::function<void()> handler = std::move(m_endHandler);
    m_endHandler = nullptr;
    if (handler)
        handler();
}

std::function<void()> AnswerGate::deleteLaterFunction(QObject* owner)
{
    return [guarded = QPointer<QObject>(owner)] {
        if (guarded && !QCoreApplication::closingDown())
            guarded->deleteLater();
    };
}

AnswerStartScope::AnswerStartScope(std::shared_ptr<AnswerGate> gate)
    : m_gate(std::move(gate))
{
    if (m_gate)
        ++m_gate->m_startDepth;
}

AnswerStartScope::~AnswerStartScope()
{
    if (m_gate)
        --m_gate->m_startDepth;
}
