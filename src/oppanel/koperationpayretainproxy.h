#pragma once

#include "oppanel/tipdata.h"

#include <QObject>

#include <memory>

// Starts the reasons questionnaire for a dialog tip the user closed: a second
// tip for the closed tip's "pay_retain_code", whatever its configuration
// shows. The closed tip's result 2 is reported once, after that second tip
// has ended in any way, or when this proxy dies before it did; then the proxy
// deletes itself. A tip this proxy asked for never starts a retain step of
// its own, so a questionnaire naming its own code opens once.
class KOperationPayRetainProxy : public QObject
{
    Q_OBJECT

public:
    explicit KOperationPayRetainProxy(QObject* parent);
    ~KOperationPayRetainProxy() override;

    // True: the questionnaire tip was started and the closed tip is reported
    // later. False: the caller reports now; the proxy deletes itself later.
    bool show(const oppanel::TipDataPtr& tipData);

    // Whether `info` is a questionnaire request of a retain proxy.
    static bool isRetainRequest(const oppanel::TipInfo& info);

private:
    class Data;
    std::unique_ptr<Data> d;
};
