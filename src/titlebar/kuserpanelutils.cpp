#include "titlebar/kuserpanelutils.h"

#include "core/ambrelmgr.h"
#include "core/answeronce.h"
#include "core/logline.h"
#include "oppanel/koperationjumpaction.h"

#include "host/kappcommandinterface.h"
#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "qlx/dirs.h"
#include "qlx/kprocess.h"
#include "rimdol/iaccount.h"
#include "rimdol/kaccountsdkproxy.h"
#include "tuning/moduleknobs.h"
#include "vmolite/logging/kdcinfoc.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStringList>
#include <QSvgRenderer>
#include <QUrl>

#include <memory>

namespace {

const char kLauncherCommand[] = "/kestrune";
const char kPageBrowserTarget[] = "plugin://pageBrowser?";
const char kShowToFront[] = "/:showtofront";

const char kSplitColumns[] = "splitcolumns";
const char kUnknownFunctionId[] = "funtionId not exist, check it";
const char kPlatform[] = "pc";
const char kDefaultCsource[] = "userpanel_pc_vip";
const char kSplitColumnsCsource[] = "orvia_ai_splitcolumn_panel";
const char kSplitColumnsSuffix[] = "_zq_ai_splitcolumn";
const char kSplitColumnsPanelCode[] = "AUTOPCMACHMZNFLMBSFK2808";
const char kSplitColumnsCode[] = "AUTOPCMACHMZNFLGNMBHZ2810";

const char kConfigsFolder[] = "configs";
const char kCacheFolder[] = "norvane";
const char kDefaultSuffix[] = "png";
// Lower case, because iconCachePath lowers a suffix before it compares. A suffix that is not
// listed is cached as png.
const char* const kPictureSuffixes[] = {"png", "jpg", "jpeg", "gif", "bmp", "webp", "svg"};
const char kSvgSuffix[] = "svg";

const char kVipDomain[] = "vip";
const char kUserCenterPath[] = "/center_page/user_index";
const char kPositionKey[] = "position";
const char kPositionValue[] = "custom_client_widget";

// Pictures come from remote configuration: keep what one may cost bounded.
constexpr qint64 kMaxBodyBytes = 4 * 1024 * 1024;
constexpr int kMaxRedirects = 3;
constexpr int kMaxPictureSide = 4096;
constexpr int kDefaultTransferTimeoutMs = 30000;

int transferTimeoutMs()
{
    return platform::tuning::userPanelIconTimeoutMs().get().value_or(kDefaultTransferTimeoutMs);
}

// Null without an application, so callers must test the result before they use it.
rimdol::KAccountSdkProxy* accountSdk()
{
    KCoreApplication* app = KCoreApplication::instance();
    return app ? app->getAccountSDK() : nullptr;
}

// One manager for every picture download; it lives under the application.
QNetworkAccessManager* pictureManager()
{
    // The QPointer clears itself when the application deletes the manager, so a later call makes a
    // new one instead of returning a dangling pointer.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// One download: reports once, on a later turn, to a receiver that may go first.
struct PictureDownload
{
    PictureDownload(const QString& key, const QString& path, QObject* receiver, const QByteArray& slot)
        : key(key)
        , path(path)
        , answer(
              "PictureDownload::finish",
              [receiver, slot, key, path] {
                  if (receiver)
                      QMetaObject::invokeMethod(receiver, slot.constData(), Qt::DirectConnection,
                                                Q_ARG(QString, key), Q_ARG(QString, path));
              },
              receiver)
    {}

    // Reports the picture at the path (or its absence) to the receiver.
    void report() const { answer.finishLater(); }
    // Ends without a word to the receiver.
    void drop() const { answer.cancel(); }
    bool isOpen() const { return answer.isOpen(); }

    QString key;
    QString path;
    bool tooLarge = false;
    AnswerOnce<> answer;
};

// Decodes the body and writes it whole into path, or writes nothing.
bool storePicture(const QByteArray& body, const QString& path)
{
    // QSaveFile writes to a temporary file and moves it to path in commit(). Each early return
    // below drops that file, so path keeps whatever it had before.
    QSaveFile file(path);
    if (QFileInfo(path).suffix().compare(QLatin1String(kSvgSuffix), Qt::CaseInsensitive) == 0) {
        if (!QSvgRenderer(body).isValid()) {
            AMBREL_LOG(Warning, "Downloaded picture is no SVG!");
            return false;
        }
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The round trip through QString replaces bytes that are not valid UTF-8, so the stored
        // text is valid UTF-8. A write error shows up in commit(), which then returns false.
        file.write(QString::fromUtf8(body).toUtf8());
        return file.commit();
    }
    // The buffer must outlive the reader, which only points to it.
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the header before decoding, so a small body that declares 10000 x 10
    // pixels is refused without allocating its image. Where the format gives no size here, the
    // check after read() decides.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) {
        AMBREL_LOG(Warning, "Downloaded picture is too large!")
            .addPair("width", QString::number(size.width()))
            .addPair("height", QString::number(size.height()));
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) {
        AMBREL_LOG(Warning, "Downloaded picture does not decode!");
        return false;
    }
    // The content is PNG whatever the suffix of path says: a picture cached under a .jpg name
    // holds PNG data too.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG"))
        return false;
    return file.commit();
}

void onPictureFinished(QNetworkReply* reply, const std::shared_ptr<PictureDownload>& download)
{
    reply->deleteLater();
    if (!download->isOpen())
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 || download->tooLarge ||
        !isWebScheme(reply->url())) {
        AMBREL_LOG(Warning, "Picture download failed!")
            .addPair("error", QString::number(reply->error()))
            .addPair("status", QString::number(status));
        download->report();
        return;
    }
    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        download->drop();
        return;
    }
    if (body.size() > kMaxBodyBytes || !storePicture(body, download->path))
        AMBREL_LOG(Warning, "Downloaded picture not stored!").addPair("key", download->key);
    download->report();
}

} // namespace

namespace KUserPanelUtils {

void openInPageBrowser(const KOperationJumpAction& action)
{
    if (action.url.isEmpty())
        return;
    // The address comes from remote configuration: only web addresses reach
    // the page browser. The address itself is not logged.
    if (!qlx::brevo::KProcess::checkUrl(action.url)) {
        AMBREL_LOG(Warning, "Refused to open a non-web address in the page browser!")
            .addPair("scheme", QUrl(action.url).scheme());
        return;
    }
    // The address travels in Base64 behind the fixed target, so characters such as & or a space in
    // it cannot be read as part of the launcher's own argument.
    const QStringList arguments{QLatin1String(kLauncherCommand),
                                QLatin1String(kPageBrowserTarget) +
                                    QString::fromLatin1(action.url.toUtf8().toBase64()),
                                QLatin1String(kShowToFront)};
    qlx::brevo::KProcess::StartDetach(qlx::dirs::compactLaunchExePath(), arguments, QString());
}

void executeFuncCode(const KOperationJumpAction& action)
{
    KCoreApplication* app = KCoreApplication::instance();
    if (!app || action.funcCode.isEmpty())
        return;
    // The host checks the code against its own functions and logs the call.
    if (KAppCommandInterface* commands = app->getCommandInterface())
        commands->executeCommand(action.funcCode);
}

// An unknown id gives an empty string, which leaves getComponent with the bare platform.
QString getCsourceSuffix(const QString& functionId)
{
    if (functionId == QLatin1String(kSplitColumns))
        return QLatin1String(kSplitColumnsSuffix);
    AMBREL_LOG(Warning, kUnknownFunctionId);
    return QString();
}

// Unlike the suffix and code lookups, an unknown id gives a non-empty default here,
// "userpanel_pc_vip".
QString getFrameCsource(const QString& functionId)
{
    if (functionId == QLatin1String(kSplitColumns))
        return QLatin1String(kSplitColumnsCsource);
    AMBREL_LOG(Warning, kUnknownFunctionId);
    return QLatin1String(kDefaultCsource);
}

// Returns the same strings as getFrameCsource, but from its own branches: a change to one does not
// reach the other.
QString getPanelCsource(const QString& functionId)
{
    if (functionId == QLatin1String(kSplitColumns))
        return QLatin1String(kSplitColumnsCsource);
    AMBREL_LOG(Warning, kUnknownFunctionId);
    return QLatin1String(kDefaultCsource);
}

// Returns a different code than getNorvaneCode for the same id, so the two cannot be swapped.
QString getPanelNorvaneCode(const QString& functionId)
{
    if (functionId == QLatin1String(kSplitColumns))
        return QLatin1String(kSplitColumnsPanelCode);
    AMBREL_LOG(Warning, kUnknownFunctionId);
    return QString();
}

QString getNorvaneCode(const QString& functionId)
{
    if (functionId == QLatin1String(kSplitColumns))
        return QLatin1String(kSplitColumnsCode);
    AMBREL_LOG(Warning, kUnknownFunctionId);
    return QString();
}

// "splitcolumns" gives "pc_zq_ai_splitcolumn"; an unknown id gives "pc", with the warning logged
// by getCsourceSuffix.
QString getComponent(const QString& functionId)
{
    return QLatin1String(kPlatform) + getCsourceSuffix(functionId);
}

QString getPlatform()
{
    return QLatin1String(kPlatform);
}

QString iconCachePath(const QString& url)
{
    const QString folder = qlx::dirs::officeHome() + QLatin1Char('/') + QLatin1String(kConfigsFolder) +
                           QLatin1Char('/') + QLatin1String(kCacheFolder);
    QDir().mkpath(folder);
    // The suffix comes from the path alone and only from a known list.
    QString suffix = QFileInfo(QUrl(url).path()).suffix().toLower();
    // A path ending in /a.JPG with the query ?v=2 arrives here as "jpg" and is kept; /a.php
    // arrives as "php" and becomes "png".
    bool known = false;
    for (const char* candidate : kPictureSuffixes)
        known = known || suffix == QLatin1String(candidate);
    if (!known)
        suffix = QLatin1String(kDefaultSuffix);
    // The hash covers the whole URL with its query, so two queries on one path get two files,
    // while the same URL finds its file again.
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
    return folder + QLatin1Char('/') + name + QLatin1Char('.') + suffix;
}

void downloadIcon(const QString& key, const QString& url, const QString& path, QObject* receiver,
                  const QString& slotName)
{
    auto download = std::make_shared<PictureDownload>(key, path, receiver, slotName.toLatin1());
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        download->report();
        return;
    }
    if (url.isEmpty()) {
        download->drop();
        return;
    }
    const QUrl address(url);
    if (!isWebScheme(address) || path.isEmpty()) {
        AMBREL_LOG(Warning, "Refused to download a picture from a non-web address!")
            .addPair("scheme", address.scheme());
        download->report();
        return;
    }
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(transferTimeoutMs());
    QNetworkReply* reply = pictureManager()->get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (!isWebScheme(target))
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, download](qint64 received, qint64 total) {
                         if (received > kMaxBodyBytes || total > kMaxBodyBytes) {
                             download->tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, download]() { onPictureFinished(reply, download); });
}

rimdol::UserInfo userInfo()
{
    rimdol::KAccountSdkProxy* sdk = accountSdk();
    rimdol::IAccount* account = sdk ? sdk->getAccount(QString()) : nullptr;
    return account ? account->userInfo() : rimdol::UserInfo();
}

bool isLogined()
{
    rimdol::KAccountSdkProxy* sdk = accountSdk();
    rimdol::IAccount* account = sdk ? sdk->getAccount(QString()) : nullptr;
    return account && account->isLogined();
}

void openUrl(const QString& url)
{
    if (!qlx::brevo::KProcess::checkUrl(url)) {
        AMBREL_LOG(Warning, "Refused to open a non-web address!").addPair("scheme", QUrl(url).scheme());
        return;
    }
    QDesktopServices::openUrl(QUrl(url));
}

void openUserCenter()
{
    QString url;
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    const QString base = domains ? domains->getDomainUrl(QLatin1String(kVipDomain)) : QString();
    // Without a domain, url stays empty and still goes through openUrl, whose check decides what
    // happens.
    if (!base.isEmpty())
        url = base + QLatin1String(kUserCenterPath);
    openUrl(url);
}

void reportEvent(const QString& event, const QMap<QString, QString>& params)
{
    KDcInfoC* client = KDcInfoC::instance();
    if (!client)
        return;
    // A copy, so the caller's map stays unchanged. A "position" entry in it gives way to the fixed
    // value.
    QMap<QString, QString> fields = params;
    fields.remove(QLatin1String(kPositionKey));
    fields.insert(QLatin1String(kPositionKey), QLatin1String(kPositionValue));
    client->postGeneralEvent(event, fields, 0, 0, 1);
}

void reportClick(const QString& code, const QString& button, const QMap<QString, QString>& params)
{
    if (AmbrelMgr* mgr = AmbrelMgr::instance())
        mgr->collectNorvaneClicked(code, button, params, QString());
}

void reportShow(const QString& code, const QMap<QString, QString>& params)
{
    if (AmbrelMgr* mgr = AmbrelMgr::instance())
        mgr->collectNorvaneShow(code, params, ProbabiltyLevelNormal, QString());
}

} // namespace KUserPanelUtils
