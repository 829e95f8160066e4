#pragma once

#include "core/answeronce.h"

#include "vmolite/web/ijsfunction.h"
#include "win/comptr.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

// Carries one page's "get" to the newer service's answer. Made without parent
// for one call; it holds one reference to the page's function and releases it
// once the page is answered. The page hears exactly one answer: the service's,
// or the refusal's on a later turn; a second is dropped with a log line. The
// helper deletes itself once its answer has ended.
class NorvaneServiceHelper : public QObject
{
    Q_OBJECT

public:
    explicit NorvaneServiceHelper(win::ComPtr<IJSFunction> function);
    ~NorvaneServiceHelper() override;

    // The service did not take the request: the page hears a failure with an
    // empty origin and no channels, on a later turn.
    void refuse();

    // While it lives (the call that sent the request) an answer waits for a later turn.
    AnswerStartScope startScope() const { return m_answer.startScope(); }

    // Helpers alive in the process.
    static int liveCount();

public Q_SLOTS:
    void onNorvaneData(int status, const QString& origin, const QMap<QString, QJsonObject>& data);

private:
    AnswerOnce<int, QString, QMap<QString, QJsonObject>> m_answer;
};
