#pragma once

#include "core/answeronce.h"

#include "vmolite/web/ijsfunction.h"
#include "win/comptr.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class QObject;

// The answer of one page's "getNorVaneConfigAsync": holds one reference to the
// page's function until the page is answered, and answers it once; a second
// answer is dropped with a log line. Copies are handles to the one answer. The
// page receives
//   {"callstatus": bool, "errormsg": text or empty, "result": first object}.
class NorVaneConfigCompletion
{
public:
    // With a `receiver`, the page is not answered once the receiver has gone.
    explicit NorVaneConfigCompletion(win::ComPtr<IJSFunction> function, QObject* receiver = nullptr);

    // The older client's answer; false when the page had been answered.
    bool finish(int status, const QList<QJsonObject>& objects) const;
    // The client did not take the request: the page hears the refusal on a later turn.
    bool refuse() const;

    // While it lives (the call that sent the request) an answer waits for a later turn.
    AnswerStartScope startScope() const { return m_answer.startScope(); }

private:
    AnswerOnce<int, QList<QJsonObject>, QString> m_answer;
};
