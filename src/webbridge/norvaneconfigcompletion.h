#pragma once

#include "core/ambreltestexport.h"

#include "vmolite/ijsfunction.h"
#include "win/comptr.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The answer of one page's "getNorVaneConfigAsync": holds one reference to the
// page's function until the page is answered, and answers it once; a second
// answer is dropped with a log line. The page receives
//   {"callstatus": bool, "errormsg": text or empty, "result": first object}.
class AMBREL_TEST_EXPORT NorVaneConfigCompletion
{
public:
    explicit NorVaneConfigCompletion(win::ComPtr<IJSFunction> function);

    // The older client's answer.
    void finish(int status, const QList<QJsonObject>& objects);
    // The client did not take the request.
    void refuse();

private:
    void answer(int status, const QList<QJsonObject>& objects, const QString& refusal);

    win::ComPtr<IJSFunction> m_function;
    bool m_finished = false;
};
