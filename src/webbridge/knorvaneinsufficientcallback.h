#pragma once

#include "core/ambreltestexport.h"

#include "vmolite/jscoretypes.h"
#include "vmolite/kjsvariant.h"

#include <QMetaType>
#include <QObject>

// The page's side of one reminder: the caller's context and the page's
// function, answered once with the reminder's result through the core's
// function caller; it deletes itself after that answer.
class AMBREL_TEST_EXPORT KNorvaneInsufficientCallback : public QObject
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
    // The answer of a request the older client refused: {"code": false,
    // "errormsg": "request refused", "result": 0}.
    void refuse();

private:
    void answer(bool code, const QString& errormsg, int result);

    JsCallerContext m_context;
    KJSVariant m_function;
    bool m_answered = false;
};

Q_DECLARE_METATYPE(KNorvaneInsufficientCallback*)
