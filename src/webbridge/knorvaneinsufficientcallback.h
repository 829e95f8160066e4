#pragma once

#include "core/answeronce.h"

#include "vmolite/web/jscoretypes.h"
#include "vmolite/web/kjsvariant.h"

#include <QMetaType>
#include <QObject>

// The page's side of one reminder: the caller's context and the page's
// function, answered once through the core's function caller; a second answer
// is dropped with a log line. It deletes itself once its answer has ended.
class KNorvaneInsufficientCallback : public QObject
{
    Q_OBJECT

public:
    KNorvaneInsufficientCallback(const JsCallerContext& context, const KJSVariant& function);
    ~KNorvaneInsufficientCallback() override;

    // Objects alive, for tests that check every callback went.
    static int liveCount();

public Q_SLOTS:
    // {"code": true, "errormsg": "", "result": result} to the page's function.
    void jsCallback(int result);
    // The answer of a request that was not taken, on a later turn: {"code":
    // false, "errormsg": "request refused", "result": 0}.
    void refuse();

private:
    AnswerOnce<bool, QString, int> m_answer;
};

Q_DECLARE_METATYPE(KNorvaneInsufficientCallback*)
