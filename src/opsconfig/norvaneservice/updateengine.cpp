#include "opsconfig/norvaneservice/updateengine.h"

#include "core/accounthelpers.h"
#include "core/loglibbinding.h"
#include "core/qualifiedname.h"
#include "opsconfig/norvaneservice/cdnmerge.h"
#include "opsconfig/norvaneservice/configuration.h"
#include "opsconfig/norvaneservice/dataprarserfactory.h"
#include "opsconfig/norvaneservice/db/databaseservice.h"
#include "opsconfig/norvaneservice/infocollector.h"
#include "opsconfig/norvaneservice/netfetcher.h"
#include "opsconfig/norvaneservice/oprequestbuilder.h"
#include "opsconfig/norvaneservice/oprequestenvironment.h"

#include "qlx/i18n.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonParseError>

#include <memory>

namespace norvaneservice {

namespace {

// Origins given with cached rows; a parsed reply gives its code as text instead.
const char kDbOrigin[] = "db_cache";
const char kNetworkFallbackOrigin[] = "network error happened, return db cache";
const char kUserIdProperty[] = "userId";
const char kLangProperty[] = "lang";

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

QString joined(const QStringList& codes, char separator)
{
    return codes.join(QLatin1Char(separator));
}

// A stored response that is not a JSON object would be answered as an empty
// configuration; such a row is no hit, and the code is fetched again.
bool isJsonObject(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

} // namespace

UpdateEngine::UpdateEngine(QObject* parent)
    : QObject(parent)
{}

UpdateEngine::~UpdateEngine() = default;

// When the database has the rows, the completion runs before this returns true. The early returns
// of false do not call it, so the caller must not wait for an answer then.
bool UpdateEngine::update(Configuration* config, const UpdateRequest& request, UpdateCompletion completion)
{
    if (!config)
        return false;

    QElapsedTimer clock;
    clock.start();
    const QList<OpData> rows = getFromDb(config->database(), request.codes, false);
    if (!rows.isEmpty()) {
        if (completion)
            completion(0, QLatin1String(kDbOrigin), rows, {}, 0);
        // The time is in microseconds from the start of the lookup; the completion has already
        // run, so its share is included.
        if (InfoCollector* collector = config->infoCollector())
            collector->dbCacheHit(joined(request.codes, ','), clock.nsecsElapsed() / 1000);
        NORVANE_LOG_INFO(L"%s from DB", wide(joined(request.codes, '-')).c_str());
        return true;
    }

    NetFetcher* fetcher = config->fetcher();
    if (!fetcher)
        return false;
    const QString url = config->url();
    if (url.isEmpty())
        return false;

    // One snapshot feeds both the address and the body, so shared values such as the version
    // agree.
    const OpRequestEnvironment environment = OpRequestEnvironment::current();
    const QString address =
        OpRequestBuilder::address(url, request.codes, environment).toString(QUrl::FullyEncoded);
    const QByteArray body =
        OpRequestBuilder::body(request.codes, request.filters, request.extraParams, environment);
    // Copied for the callback, because `request` is a reference that may be gone when the reply
    // comes.
    const QStringList codes = request.codes;
    return fetcher->PostRequest(
        address, body, config->timeout(),
        [this, codes, completion, config](const NetResponseResult& result, int retrySeconds) {
            OnRequestComplete(codes, completion, config, result, retrySeconds);
        },
        this);
}

QList<OpData> UpdateEngine::getFromDb(DatabaseService* database, const QStringList& codes, bool ignoreExpiry)
{
    if (!database)
        return {};
    QList<OpChannelData> rows;
    if (database->query(codes, &rows, ignoreExpiry)) {
        QList<OpChannelData> readable;
        for (const OpChannelData& row : qAsConst(rows)) {
            if (isJsonObject(row.response))
                readable << row;
            else
                NORVANE_LOG_WARNING(L"stored row of %s is not a json object, dropped",
                                    wide(row.channel).c_str());
        }
        if (readable.size() == codes.size())
            return OpData::fromChannelData(readable);
    }
    NORVANE_LOG_INFO(L"hit %d/%d db cache %s", int(rows.size()), int(codes.size()),
                     wide(joined(codes, ',')).c_str());
    return {};
}

// Each path answers once and then ends. The checks run in order: network error, user, language,
// parser, content; a reply is stored only after it has passed them all.
void UpdateEngine::OnRequestComplete(const QStringList& codes, const UpdateCompletion& completion,
                                     Configuration* config, const NetResponseResult& result, int retrySeconds)
{
    const QString codeList = joined(codes, ',');
    NORVANE_LOG_INFO(L"request complete %s err %d http_status %d from_merge %d elapsed %lld response_size %d "
                     L"retry_seconds %d",
                     wide(config->url()).c_str(), result.error, result.httpStatus, int(result.fromMerge),
                     static_cast<long long>(result.elapsed), int(result.body.size()), retrySeconds);
    InfoCollector* collector = config->infoCollector();
    // Holds the completion by reference, so it may be used only during this call.
    auto answer = [&completion](int status, const QString& origin, const QList<OpData>& items,
                                const QList<ExpirePayload>& taints, int retry) {
        if (completion)
            completion(status, origin, items, taints, retry);
    };

    if (result.fromMerge && collector)
        collector->mergedRequest(codeList, result.elapsed, 0, result.error);

    // Expired rows are preferred to no answer. The status is then 0 and only the origin tells the
    // caller about the failure; the retry delay is passed as 0, so PreRequest schedules no retry,
    // and the collector gets no requestError().
    if (result.error != 0) {
        const QList<OpData> rows = getFromDb(config->database(), codes, true);
        if (!rows.isEmpty()) {
            NORVANE_LOG_INFO(L"network error happened, return db cache");
            answer(0, QLatin1String(kNetworkFallbackOrigin), rows, {}, 0);
            return;
        }
        answer(result.error, QString(), {}, {}, retrySeconds);
        if (collector)
            collector->requestError(codeList, result.elapsed, result.error, result.httpStatus);
        return;
    }

    // The account may change while a request is under way. The reply then belongs to another user,
    // so it is neither stored nor handed to the caller.
    if (result.properties.value(QLatin1String(kUserIdProperty)).toString() != currentUserId()) {
        NORVANE_LOG_ERROR(L"user id mismatch codes %s", wide(codeList).c_str());
        answer(kUserChanged, QString(), {}, {}, retrySeconds);
        return;
    }
    // The same rule for the language, compared in the format that OpRequestEnvironment uses for
    // the request.
    if (result.properties.value(QLatin1String(kLangProperty)).toString() != qlx::i18n::language(2, true)) {
        NORVANE_LOG_ERROR(L"lang mismatch codes %s", wide(codeList).c_str());
        answer(kLanguageChanged, QString(), {}, {}, retrySeconds);
        return;
    }

    DataPrarserFactory* factory = config->parserFactory();
    std::unique_ptr<DataPrarser> parser = factory ? factory->create() : nullptr;
    if (!parser) {
        // Still one answer for the caller, who would otherwise wait for ever.
        NORVANE_LOG_ERROR(L"no parser codes %s", wide(codeList).c_str());
        answer(kInvalidAnswer, QString(), {}, {}, retrySeconds);
        return;
    }
    parser->setRequestProperties(result.properties);
    ResponseResult parsed;
    if (parser->parse(result.body, parsed)) {
        // Stored before the caller hears of it, so a read after the answer
        // finds what the answer said once the writer has run.
        if (DatabaseService* database = config->database())
            database->write(parser->result());
        // The reply's code becomes the origin, so 0 is passed as "0"; PreRequest hands it on to
        // fetchCdnItems() as `responseCode`.
        answer(0, QString::number(parser->result().code), parser->items(), parser->result().taints,
               retrySeconds);
        if (collector)
            collector->networkResult(codeList, int(parser->result().code), result.elapsed);
        return;
    }
    NORVANE_LOG_ERROR(L"parse error codes %s", wide(codeList).c_str());
    // A reply that cannot be parsed leaves the database as it was and is reported to the collector
    // with code 0.
    answer(kInvalidAnswer, QString(), {}, {}, retrySeconds);
    if (collector)
        collector->networkResult(codeList, 0, result.elapsed);
}

// Each download is merged and written by itself, so one that fails does not hold back the others.
// Items without a CDN address are skipped.
void UpdateEngine::fetchCdnItems(Configuration* config, const QString& responseCode,
                                 const QList<OpData>& items)
{
    NetFetcher* fetcher = config ? config->fetcher() : nullptr;
    if (!fetcher)
        return;
    for (const OpData& item : items) {
        if (item.data.cdnUrl.isEmpty())
            continue;
        // The item is copied into the callback, which needs it for the merge when `items` may be
        // gone.
        fetcher->GetRequest(
            item.data.cdnUrl, config->timeout(),
            [this, responseCode, item, config](const NetResponseResult& result, int retrySeconds) {
                OnCdnRequestComplete(responseCode, item, config, result, retrySeconds);
            },
            this);
    }
}

// The retry delay is only logged: a failed download is not repeated here, and nothing is written
// for it.
void UpdateEngine::OnCdnRequestComplete(const QString& responseCode, const OpData& item,
                                        Configuration* config, const NetResponseResult& result,
                                        int retrySeconds)
{
    NORVANE_LOG_INFO(L"cdn request complete url %s err %d http_status %d from_merge %d, norvane_resp_code %s "
                     L"elapsed %lld response_size %d retry_seconds %d",
                     wide(config->url()).c_str(), result.error, result.httpStatus, int(result.fromMerge),
                     wide(responseCode).c_str(), static_cast<long long>(result.elapsed),
                     int(result.body.size()), retrySeconds);
    if (result.error != 0) {
        if (InfoCollector* collector = config->infoCollector())
            collector->requestError(config->url(), result.elapsed, result.error, result.httpStatus);
        return;
    }
    DataPrarserFactory* factory = config->parserFactory();
    std::unique_ptr<DataPrarser> parser = factory ? factory->create() : nullptr;
    ResponseResult parsed;
    if (!parser || !parser->parse(result.body, parsed)) {
        NORVANE_LOG_INFO(L"parse failed.");
        return;
    }
    // Combined with the item from the first reply, so the row is built from both and not from the
    // CDN body alone.
    const ResponseResult merged = mergeCdnResult(responseCode, item.data, parser->result());
    if (DatabaseService* database = config->database())
        database->write(merged);
}

} // namespace norvaneservice
