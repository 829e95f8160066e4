#pragma once

#include "ambrel/norvanerequestinfo.h"
#include "ambrel/norvanestatus.h"
#include "vmolite/web/ijsfunction.h"
#include "win/comptr.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>

class KJSPageDialogTurn;
class KLiteContentDlg;

// The module's Qt-side partner of the JavaScript extension object: one per
// process, from its first use to the application's aboutToQuit. It runs the
// information and reminder dialogs with their jumps and the AI-usage notice.
class KJObjNorVaneHandler : public QObject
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

    // Asks the older client for a reminder's configuration and shows the
    // reminder with its answer. `extra` stays with the dialog and its callback;
    // of it the request carries only "pay_source". True when the client took
    // the request; otherwise nothing is shown and nobody is called back.
    bool getInsufficientNorVaneConfig(const QString& code, const QString& source, const QVariantMap& extra,
                                      bool noCache, int timeout, const QVariantMap& filter, bool needRetry);
    // The same for a page: `turn` is held until the reminder's dialog has ended
    // (or the request came to nothing).
    bool getInsufficientNorVaneConfig(const QString& code, const QString& source, const QVariantMap& extra,
                                      bool noCache, int timeout, const QVariantMap& filter, bool needRetry,
                                      std::shared_ptr<KJSPageDialogTurn> turn);

    // A new information dialog for the configuration, owned by the caller.
    static KLiteContentDlg* createNorVaneInfoDlg(const QJsonObject& configuration);

public Q_SLOTS:
    void destroy();
    // Shows the reminder for an answer (the default one for an empty answer),
    // reports it, runs the jump when it is accepted and answers the caller's
    // callback object with the dialog's result.
    void handleInsufficientNorVaneConfig(NorVaneStatus status, const QList<QJsonObject>& objects,
                                         const QVariantMap& extra);
    // Runs the jump of a button configuration.
    void afterClickNorVaneInfoDialog(const QJsonObject& buttonConfiguration, const QVariantMap& extra);
    // The reminder for a configuration built by a caller (its "extraData" as extra).
    void createNorVaneInfoDialog(const QJsonObject& configuration);
    // Decides whether a host AI function may go on; `answer` is called exactly
    // once, always on a later turn (an empty answer is never called).
    void checkAIPrivilegeForbid(const QVariantMap& params, std::function<void(bool bContinue)> answer);

private:
    KJObjNorVaneHandler();
    ~KJObjNorVaneHandler() override;
};
