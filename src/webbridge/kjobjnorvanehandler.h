#pragma once

#include "core/ambreltestexport.h"

#include "ambrel/norvanerequestinfo.h"
#include "vmolite/ijsfunction.h"
#include "win/comptr.h"

#include <QObject>
#include <QVariantMap>

// The module's Qt-side partner of the JavaScript extension object: one per
// process, from its first use to the application's aboutToQuit.
class AMBREL_TEST_EXPORT KJObjNorVaneHandler : public QObject
{
    Q_OBJECT

public:
    static KJObjNorVaneHandler* instance();

    // Asks the older client for the channels a page's "getNorVaneConfigAsync"
    // names. The page's function (one reference held until it is answered)
    // hears exactly one answer on a later turn: the client's, or a failure when
    // the client does not take the request.
    void getNorVaneConfigAsync(const QVariantMap& params, win::ComPtr<IJSFunction> function);

    // The older client's request for a page's parameters; receiver and callback unset.
    static NorVaneRequestInfo requestFor(const QVariantMap& params);

public Q_SLOTS:
    void destroy();

private:
    KJObjNorVaneHandler();
    ~KJObjNorVaneHandler() override;
};
