/*
 * Carries out the page requests that need the older client or a dialog. Configuration requests go
 * to AmbrelMgr with a callback. For a reminder that callback shows the first configuration
 * returned, or a default one, in a modal dialog, reports its showing and its closing, follows the
 * button's jump when it was accepted and queues the result to the caller's slot. A dialog the page
 * describes itself takes the same path, with the page's object in place of an answer. One handler,
 * created on first use and destroyed when the application quits, is the receiver of these
 * requests.
 */
#include "webbridge/kjobjnorvanehandler.h"

#include "core/accounthelpers.h"
#include "core/ambrelmgr.h"
#include "core/logline.h"
#include "webbridge/kaiprivilegenotice.h"
#include "webbridge/kjspageargs.h"
#include "webbridge/kjspagedialogturn.h"
#include "webbridge/knorvanewebdialog.h"
#include "webbridge/norvaneconfigcompletion.h"
#include "webbridge/norvanewarningdialog.h"

#include "host/kappmgr.h"
#include "host/kcoreapplication.h"
#include "qlx/appname.h"
#include "qlx/kprocess.h"
#include "vmolite/logging/kdcinfoc.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/web/jsonhelper.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitecontentdlg.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace {

const QString kCodeKey = QStringLiteral("adCode");
const QString kSourceKey = QStringLiteral("from");
const QString kFilterKey = QStringLiteral("filter");
const QString kPaySourceKey = QStringLiteral("pay_source");
const QString kNoCacheKey = QStringLiteral("noCache");
const QString kTimeoutKey = QStringLiteral("timeOut");
const QString kNeedRetryKey = QStringLiteral("needRetry");

const char kCreateDlgName[] = "KJObjNorVaneHandler::createNorVaneInfoDlg";
const char kHandleName[] = "KJObjNorVaneHandler::handleInsufficientNorVaneConfig";
const char kAfterClickName[] = "KJObjNorVaneHandler::afterClickNorVaneInfoDialog";

const QString kTitle = QStringLiteral("title");
const QString kDesc = QStringLiteral("desc");
const QString kIconLink = QStringLiteral("icon_link");
const QString kButtonConfig = QStringLiteral("button_config");
const QString kButtonText = QStringLiteral("button_text");
const QString kJumpType = QStringLiteral("jump_type");
const QString kLink = QStringLiteral("link");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");
const QString kExtraData = QStringLiteral("extraData");
const QString kInnerUrl = QStringLiteral("innerurl");
const QString kInBrowser = QStringLiteral("in_browser_mode");
const QString kOutBrowser = QStringLiteral("out_browser_mode");
const QString kCSource = QStringLiteral("csource");
const QString kReportInfo = QStringLiteral("report_info");
const QString kCallBackObject = QStringLiteral("callBackObject");
const QString kCallBackFunc = QStringLiteral("callBackFunc");

// Carries the button's configuration on the dialog: createNorVaneInfoDlg sets it under this name
// and handleInsufficientNorVaneConfig reads it back, so both have to use the same one.
const char kButtonConfigProperty[] = "button_config";
const char kIconKeyPattern[] = "KJObjNorVaneHandler_%1";
const char kWebDialogName[] = "wyvenor_norvane";
const char kRemindEvent[] = "ai_remind";
const char kRemindClickEvent[] = "ai_remindclick";

// Compared with what exec() returns; with another result the button's jump is not followed.
constexpr int kAccepted = 1;
// The web dialog's own bounds; anything else takes its default size (0).
constexpr qint64 kLargestWebDialogLength = 4096;
constexpr int kWebDialogNumber = 10;
// The web dialog shows its address while the page loads; no address a server means is longer.
constexpr int kLongestLink = 8192;

// Null before the first use and again after destroy(); instance() creates a handler whenever it
// finds null here.
KJObjNorVaneHandler* g_instance = nullptr;

void writeInfo(const QString& text)
{
    KxLoggerLite::writeInfo(AMBREL_TAG, text.toStdWString().c_str());
}

QString compact(const QJsonObject& object)
{
    return JsonHelper::convertQJsonToString(object);
}

// A report value as text: scalars as they read, objects and lists as compact JSON.
QString reportText(const QVariant& value)
{
    // The switch runs on the number, because the JSON types among the cases belong to QMetaType
    // and have no name in QVariant's own type enumeration.
    switch (static_cast<int>(value.type())) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonValue: {
        const QJsonValue json = QJsonValue::fromVariant(value);
        if (json.isObject())
            return compact(json.toObject());
        if (json.isArray())
            return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
        // A QJsonValue may also hold a scalar, so the variant's type alone does not settle the
        // form: a JSON value 5 ends here and gives `5`, while an object {"a": 1} has already
        // returned as compact text.
        return json.toVariant().toString();
    }
    default:
        return value.toString();
    }
}

// The pay source, when there is one, is the one field of `from` the request's body carries.
void carryPaySource(const QVariantMap& from, NorVaneRequestInfo* request)
{
    // An empty pay source is left out and not sent as an empty field.
    const QString paySource = KJSPageArgs::string(from, kPaySourceKey);
    if (!paySource.isEmpty())
        request->extra.insert(kPaySourceKey, paySource);
}

QMap<QString, QString> reminderParams(const QJsonObject& configuration, const QVariantMap& extra,
                                      const QString& clickText)
{
    const QJsonObject button = configuration.value(kButtonConfig).toObject();
    const QString jumpType = button.value(kJumpType).toString();
    QMap<QString, QString> table;
    table.insert(QStringLiteral("remind_pop_style"), QStringLiteral("pop-up"));
    table.insert(QStringLiteral("comp"), qlx::appName());
    table.insert(QStringLiteral("rp"), QStringLiteral("1"));
    table.insert(QStringLiteral("platform"), QStringLiteral("pc"));
    table.insert(QStringLiteral("remind_button_jump_type"), jumpType);
    table.insert(QStringLiteral("csource"), extra.value(kCSource).toString());
    // The address sits in different places: for `innerurl` one level deeper, in the object under
    // that key, for `in_browser_mode` directly beside the jump type. Other jump types,
    // `out_browser_mode` among them, report an empty address.
    QString url;
    if (jumpType == kInnerUrl)
        url = button.value(kInnerUrl).toObject().value(kLink).toString();
    else if (jumpType == kInBrowser)
        url = button.value(kLink).toString();
    table.insert(QStringLiteral("remind_url"), url);
    // The text is empty for the event of showing and set for the event of closing, so only the
    // latter carries this key.
    if (!clickText.isEmpty())
        table.insert(QStringLiteral("click_btn"), clickText);
    // Both texts go into one arg() call, so a `%2` inside the title is not taken for a
    // placeholder. The title `Offer` and the description `Ends soon` give `Offer_Ends soon`.
    table.insert(QStringLiteral("remind_content_writing"),
                 QStringLiteral("%1_%2").arg(configuration.value(kTitle).toString(),
                                             configuration.value(kDesc).toString()));
    table.insert(QStringLiteral("remind_button_writing"), button.value(kButtonText).toString());
    // Added last, and a QMap keeps one value per key, so an entry here replaces a field set above:
    // a report_info of {"rp": 2} reports `2` instead of `1`.
    const QVariantMap reportInfo = KJSPageArgs::objectValue(extra.value(kReportInfo));
    for (auto it = reportInfo.cbegin(); it != reportInfo.cend(); ++it)
        table.insert(it.key(), reportText(it.value()));
    return table;
}

void postReport(const char* event, const QMap<QString, QString>& table)
{
    // Without a collector the event is dropped and the dialog goes on as usual.
    if (KDcInfoC* collector = KDcInfoC::instance())
        collector->postGeneralEvent(QLatin1String(event), table, 0, 0, 1, true);
}

QString clickText(int doneButton)
{
    // Gives the `click_btn` value of the closing event; a value that is neither the left nor the
    // right button reads as `close`.
    switch (doneButton) {
    case KLiteContentDlg::ButtonLeft:
        return QStringLiteral("confirm");
    case KLiteContentDlg::ButtonRight:
        return QStringLiteral("cancel");
    default:
        return QStringLiteral("close");
    }
}

// The callback object only when the variant holds a QObject pointer.
QObject* callbackObject(const QVariant& value)
{
    if (!value.isValid())
        return nullptr;
    // The flag says that the variant stores a pointer to a class derived from QObject, so the
    // storage can be read as a QObject pointer without naming that class. Without the test the
    // cast would take unrelated data for a pointer.
    if (QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject)
        return *static_cast<QObject* const*>(value.constData());
    if (value.canConvert<QObject*>())
        return value.value<QObject*>();
    return nullptr;
}

QWidget* hostMainWindow()
{
    KCoreApplication* app = KCoreApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

// A length of the inner web dialog: a text of decimal digits or a number; 0 (the
// dialog's default) when it is none or outside the dialog's bounds.
int webDialogLength(const QJsonValue& value)
{
    // Both 640 and the text "640" give 640. The text "640px" does not parse and gives 0, as do
    // 5000, which is above the bound, and values that are neither text nor number.
    qint64 length = 0;
    if (value.isString()) {
        bool ok = false;
        length = value.toString().toLongLong(&ok);
        if (!ok)
            length = 0;
    } else if (value.isDouble()) {
        const double number = value.toDouble();
        // The range is tested before the conversion, because turning a double that does not fit
        // into an integer is undefined in C++. A fraction is cut: 640.7 gives 640.
        length = number >= 1 && number <= double(kLargestWebDialogLength) ? qint64(number) : 0;
    }
    return length >= 1 && length <= kLargestWebDialogLength ? int(length) : 0;
}

} // namespace

KJObjNorVaneHandler::KJObjNorVaneHandler() = default;

KJObjNorVaneHandler::~KJObjNorVaneHandler()
{
    // Covers a deletion that does not go through destroy(): instance() would otherwise go on
    // returning the dead object.
    if (g_instance == this)
        g_instance = nullptr;
}

KJObjNorVaneHandler* KJObjNorVaneHandler::instance()
{
    if (!g_instance) {
        g_instance = new KJObjNorVaneHandler;
        // Connected once, by the call that creates the handler. If no application object exists at
        // that moment, nothing is connected and the handler is not destroyed at quit.
        if (QCoreApplication* app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, g_instance, &KJObjNorVaneHandler::destroy);
    }
    return g_instance;
}

void KJObjNorVaneHandler::destroy()
{
    // The shared pointer is cleared before the deletion, so code reached while the handler is
    // being destroyed does not get hold of it. A second call deletes null, which does nothing.
    KJObjNorVaneHandler* handler = g_instance;
    g_instance = nullptr;
    delete handler;
}

NorVaneRequestInfo KJObjNorVaneHandler::requestFor(const QVariantMap& params)
{
    NorVaneRequestInfo request;
    request.code = KJSPageArgs::string(params, kCodeKey);
    request.source = KJSPageArgs::string(params, kSourceKey);
    request.filter = KJSPageArgs::object(params, kFilterKey);
    // Nothing else of the page reaches the request's top-level fields.
    carryPaySource(params, &request);
    request.noCache = KJSPageArgs::boolean(params, kNoCacheKey, false);
    int timeout = 0;
    // Copied only after a successful read; otherwise the request keeps the timeout it was
    // constructed with.
    if (KJSPageArgs::wholeNumber(params, kTimeoutKey, &timeout))
        request.timeout = timeout;
    request.needRetry = KJSPageArgs::boolean(params, kNeedRetryKey, true);
    return request;
}

void KJObjNorVaneHandler::getNorVaneConfigAsync(const QVariantMap& params, win::ComPtr<IJSFunction> function)
{
    const NorVaneConfigCompletion completion(std::move(function), this);
    NorVaneRequestInfo request = requestFor(params);
    request.receiver = this;
    // The callback holds a copy of the completion, and with it the page function, so the answer
    // can come after this method has returned.
    request.callback = [completion](NorVaneStatus status, const QList<QJsonObject>& objects) {
        completion.finish(int(status), objects);
    };
    // Kept until the method returns, so it spans the request itself and the refusal at the end.
    const AnswerStartScope starting = completion.startScope();
    if (AmbrelMgr::instance()->getNorVaneConfigAsync(request))
        return;
    AMBREL_LOG(Warning, "the older client refused the request").addPair("code", request.code);
    // The page is told through its function, as the method has no result for the caller to pass
    // on.
    completion.refuse();
}

bool KJObjNorVaneHandler::getInsufficientNorVaneConfig(const QString& code, const QString& source,
                                                       const QVariantMap& extra, bool noCache, int timeout,
                                                       const QVariantMap& filter, bool needRetry)
{
    // For callers that hold no dialog turn: resetting the empty handle after the dialog then does
    // nothing.
    return getInsufficientNorVaneConfig(code, source, extra, noCache, timeout, filter, needRetry, nullptr);
}

bool KJObjNorVaneHandler::getInsufficientNorVaneConfig(const QString& code, const QString& source,
                                                       const QVariantMap& extra, bool noCache, int timeout,
                                                       const QVariantMap& filter, bool needRetry,
                                                       std::shared_ptr<KJSPageDialogTurn> turn)
{
    NorVaneRequestInfo request;
    request.code = code;
    request.source = source;
    request.noCache = noCache;
    request.timeout = timeout;
    request.filter = filter;
    request.needRetry = needRetry;
    // The caller's pointer, slot name and report fields stay here: only the
    // pay source is a field of the request's body.
    carryPaySource(extra, &request);
    request.receiver = this;
    // Held by the callback, which the client may keep after the answer: given back once the dialog ended.
    auto heldTurn = std::make_shared<std::shared_ptr<KJSPageDialogTurn>>(std::move(turn));
    // `extra` is captured by copy, because the callback object, the slot name and the report
    // fields are needed after the answer and the request itself does not carry them.
    request.callback = [this, extra, heldTurn](NorVaneStatus status, const QList<QJsonObject>& objects) {
        handleInsufficientNorVaneConfig(status, objects, extra);
        // Reached once the modal dialog has ended. Copies of the callback share one holder, so
        // this reset frees the turn even if the client still keeps a copy.
        heldTurn->reset();
    };
    // A missing manager counts as a refusal too; telling the page is then left to the caller.
    const bool accepted = AmbrelMgr::instance() && AmbrelMgr::instance()->getNorVaneConfigAsync(request);
    if (!accepted)
        AMBREL_LOG(Warning, "the older client refused the reminder's request").addPair("code", code);
    return accepted;
}

KLiteContentDlg* KJObjNorVaneHandler::createNorVaneInfoDlg(const QJsonObject& configuration)
{
    const QJsonObject button = configuration.value(kButtonConfig).toObject();
    // A missing button configuration is only logged. The dialog is still built, and since its
    // button text is then empty, it shows no buttons.
    if (button.isEmpty())
        writeInfo(QStringLiteral("%1 data has no button_config").arg(QLatin1String(kCreateDlgName)));
    const QString title = configuration.value(kTitle).toString();
    const QString desc = configuration.value(kDesc).toString();
    const QString buttonText = button.value(kButtonText).toString();

    // Ownership passes to the caller, which has to delete the dialog after its run.
    KLiteContentDlg* dialog = newNorvaneWarningDialog(title, desc);
    if (buttonText.isEmpty()) {
        dialog->setDlgButtonVisible(KLiteContentDlg::ButtonLeft, false);
        dialog->setDlgButtonVisible(KLiteContentDlg::ButtonRight, false);
    } else if (KLiteButton* left = dialog->getDlgButton(KLiteContentDlg::ButtonLeft)) {
        // Only the left button, the one that leads to the jump, takes its text from the
        // configuration.
        left->setText(dialogText(buttonText, "button"));
        left->show();
    }

    const QString iconLink = configuration.value(kIconLink).toString();
    KCoreApplication* app = KCoreApplication::instance();
    KAppMgr* appMgr = app ? app->getAppMgr() : nullptr;
    if (!iconLink.isEmpty() && appMgr) {
        // The address comes with the configuration, so it is checked before it is passed on as an
        // icon. A refused link leaves the title icon as it was, and only its scheme is logged.
        if (qlx::brevo::KProcess::checkUrl(iconLink)) {
            // The key is built from the file name without its last suffix: a path ending in
            // `star.v2.png` gives `KJObjNorVaneHandler_star.v2`.
            const QString key = QLatin1String(kIconKeyPattern).arg(QFileInfo(iconLink).completeBaseName());
            appMgr->addIconUrl(key, iconLink);
            dialog->setTitleIcon(appMgr->getIcon(key, false));
        } else {
            AMBREL_LOG(Info, "icon link refused").addPair("scheme", QUrl(iconLink).scheme());
        }
    }
    dialog->setProperty(kButtonConfigProperty, QVariant::fromValue(button));
    return dialog;
}

void KJObjNorVaneHandler::handleInsufficientNorVaneConfig(NorVaneStatus status,
                                                          const QList<QJsonObject>& objects,
                                                          const QVariantMap& extra)
{
    QJsonObject configuration;
    // Data is used only with status 0, and only its first entry is shown. An empty first object
    // counts as no data and leads to the default below.
    if (int(status) == 0 && !objects.isEmpty())
        configuration = objects.first();
    if (configuration.isEmpty()) {
        writeInfo(
            QStringLiteral("%1 norvane data is empty. norvane status : %2. dataList size : %3. dlgData : %4")
                .arg(QLatin1String(kHandleName))
                .arg(int(status))
                .arg(objects.size())
                .arg(compact(configuration)));
        // The default has no button configuration, so its dialog shows no buttons and has no jump
        // to follow.
        configuration = QJsonObject{{kTitle, tr("Insufficient privilege")},
                                    {kDesc, tr("Function unavailable due to insufficient AI privilege.")}};
        writeInfo(QStringLiteral("%1 load default norvane data:%2")
                      .arg(QLatin1String(kHandleName), compact(configuration)));
    }

    // Taken before the modal run: the caller's object may go while the dialog is open.
    QPointer<QObject> receiver = callbackObject(extra.value(kCallBackObject));
    const QString slot = extra.value(kCallBackFunc).toString();

    // exec() runs an event loop of its own, in which the dialog may be deleted. The QPointer then
    // reads null, and the uses after the run test it first.
    QPointer<KLiteContentDlg> dialog = createNorVaneInfoDlg(configuration);
    // Read before the run, so following the jump later does not depend on the dialog's property.
    const QJsonObject button = dialog->property(kButtonConfigProperty).toJsonObject();
    postReport(kRemindEvent, reminderParams(configuration, extra, QString()));

    const int result = dialog->exec();
    // A dialog deleted while it ran counts as closed.
    const int finalResult = dialog ? result : 0;
    if (dialog && result == kAccepted)
        afterClickNorVaneInfoDialog(button, extra);
    // The button is asked for before the dialog is handed to deleteLater; -1 stands in when the
    // dialog is already gone.
    const int doneButton = dialog ? dialog->gainDoneBtnType() : -1;
    if (dialog)
        dialog->deleteLater();
    postReport(kRemindClickEvent, reminderParams(configuration, extra, clickText(doneButton)));

    // Queued, so the slot runs from the receiver's event loop and not inside this method. It is
    // found by name at run time and has to take one int, the dialog's result, which is 0 for a
    // dialog deleted while it ran.
    if (receiver && !slot.isEmpty())
        QMetaObject::invokeMethod(receiver, slot.toUtf8().constData(), Qt::QueuedConnection,
                                  Q_ARG(int, finalResult));
}

void KJObjNorVaneHandler::afterClickNorVaneInfoDialog(const QJsonObject& buttonConfiguration,
                                                      const QVariantMap& /*extra*/)
{
    const QString jumpType = buttonConfiguration.value(kJumpType).toString();
    // Only `innerurl` has an object under its own name. For the two browser modes the link is a
    // text beside the jump type, so they read `buttonConfiguration` and leave `jump` unused. An
    // unknown or empty jump type opens nothing.
    const QJsonObject jump = buttonConfiguration.value(jumpType).toObject();
    if (jumpType == kInnerUrl) {
        const QString link = jump.value(kLink).toString();
        // A cut address would name another page: one too long to show is not opened.
        if (link.size() > kLongestLink) {
            AMBREL_LOG(Info, "inner link too long").addPair("length", QString::number(link.size()));
            return;
        }
        // The page gets the suite's platform calls: only a web address may ask for them.
        if (!qlx::brevo::KProcess::checkUrl(link)) {
            writeInfo(QStringLiteral("%1 inner link refused, scheme: %2")
                          .arg(QLatin1String(kAfterClickName), QUrl(link).scheme()));
            return;
        }
        auto* dialog =
            new KNorvaneWebDialog(hostMainWindow(), webDialogLength(jump.value(kWidth)),
                                  webDialogLength(jump.value(kHeight)), true, false, kWebDialogNumber);
        dialog->init(link, QVariantMap(), QLatin1String(kWebDialogName), true);
        dialog->showWindow();
    } else if (jumpType == kInBrowser) {
        openUrlInPageBrowser(buttonConfiguration.value(kLink).toString());
    } else if (jumpType == kOutBrowser) {
        // The system's browser is started only for a link that passes the address check; another
        // one is dropped.
        const QString link = buttonConfiguration.value(kLink).toString();
        if (qlx::brevo::KProcess::checkUrl(link))
            QDesktopServices::openUrl(QUrl(link));
    }
}

void KJObjNorVaneHandler::createNorVaneInfoDialog(const QJsonObject& configuration)
{
    const QVariantMap extra = configuration.value(kExtraData).toObject().toVariantMap();
    // Status 0 with a list of one makes the page's object look like a successful answer, so an
    // empty object falls back to the default text. The call returns only after the dialog has
    // closed, which the page method relies on to hold the page's turn that long.
    handleInsufficientNorVaneConfig(NorVaneStatus(0), {configuration}, extra);
}

void KJObjNorVaneHandler::checkAIPrivilegeForbid(const QVariantMap& params, std::function<void(bool)> answer)
{
    // The answer moves into the notice; nothing in this method calls it.
    KAIPrivilegeNotice::start(this, params, std::move(answer));
}
