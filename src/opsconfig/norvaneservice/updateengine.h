#pragma once

#include "opsconfig/norvaneservice/expirepayload.h"
#include "opsconfig/norvaneservice/netresponseresult.h"
#include "opsconfig/norvaneservice/opdata.h"
#include "opsconfig/norvaneservice/retrycontext.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace norvaneservice {

class Configuration;
class DatabaseService;

// Called once per answer of the engine.
using UpdateCompletion = std::function<void(int status, const QString& origin, const QList<OpData>& items,
                                            const QList<ExpirePayload>& taints, int retrySeconds)>;

// Answers what the memory cache could not: from the database when every code
// has a valid row, else by a POST to the service, whose answer is stored in
// the database before it is handed on.
//
// update() answers true when the completion will be called exactly once (at
// once for a database answer, later for a network one), false when nothing
// could be sent; the completion is then dropped. Network answers are dropped
// once the engine has ended.
class UpdateEngine : public QObject
{
    Q_OBJECT

public:
    // Statuses besides 0 and the network plug-in's errors.
    static constexpr int kInvalidAnswer = -2;
    static constexpr int kUserChanged = -4;
    static constexpr int kLanguageChanged = -5;

    explicit UpdateEngine(QObject* parent = nullptr);
    ~UpdateEngine() override;

    bool update(Configuration* config, const UpdateRequest& request, UpdateCompletion completion);
    // The rows of every code, or nothing when one is missing.
    static QList<OpData> getFromDb(DatabaseService* database, const QStringList& codes, bool ignoreExpiry);
    void OnRequestComplete(const QStringList& codes, const UpdateCompletion& completion,
                           Configuration* config, const NetResponseResult& result, int retrySeconds);

    // Fetches the content of the items that name a CDN address and stores each
    // merged into its item, filed under `responseCode`.
    void fetchCdnItems(Configuration* config, const QString& responseCode, const QList<OpData>& items);
    void OnCdnRequestComplete(const QString& responseCode, const OpData& item, Configuration* config,
                              const NetResponseResult& result, int retrySeconds);
};

} // namespace norvaneservice
