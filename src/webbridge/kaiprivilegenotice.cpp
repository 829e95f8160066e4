#include "webbridge/kaiprivilegenotice.h"

#include "core/accounthelpers.h"
#include "core/ambrelmgr.h"
#include "core/answeronce.h"
#include "core/logline.h"
#include "webbridge/kjspageargs.h"
#include "webbridge/norvanewarningdialog.h"

#include "ambrel/norvanerequestinfo.h"
#include "qlx/qlxclock.h"
#include "qlx/tlmpluginssettings.h"
#include "vmolite/logging/kdcinfoc.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/web/jsonhelper.h"
#include "vmolite/widgets/klitebutton.h"
#include "vmolite/widgets/klitecontentdlg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <limits>
#include <memory>

namespace {

const char kNoticeCode[] = "AIQYFJ1001";
const char kDefaultSource[] = "pc_ambrel_app";
const char kDecisionName[] = "KJObjNorVaneHandler::checkAIPrivilegeForbid";
const char kAnswerName[] = "KAIPrivilegeNotice::finish";

const QString kFromKey = QStringLiteral("from");
const QString kNoCacheKey = QStringLiteral("noCache");
const QString kNeedRetryKey = QStringLiteral("needRetry");
const QString kReportInfoKey = QStringLiteral("reportInfo");

const QString kTypeKey = QStringLiteral("type");
const QString kIntervalKey = QStringLiteral("pop_interval");
const QString kTitleKey = QStringLiteral("title");
const QString kContentKey = QStringLiteral("content");
const QString kButtonsKey = QStringLiteral("btns");
const QString kJumpTypeKey = QStringLiteral("jump_type");
const QString kUrlKey = QStringLiteral("url");
const QString kReportNameKey = QStringLiteral("report_btn_name");
const QString kTextKey = QStringLiteral("text");

const char kSettingsRoot[] = "ambrel";
const char kSettingsGroup[] = "kaiprivilegeforbid";
// Holds the time of the last shown warning in seconds since the epoch.
const char kLastWarningKey[] = "LastWarningPopTime";
// Holds a JSON object as text: one day number and, below it, a count for each type name shown that
// day.
const char kPopupNumKey[] = "PopupNumInfo";

const char kShowEvent[] = "ai_blacklist_popup_show";
const char kClickEvent[] = "ai_blacklist_popup_click";

const char kPrimaryButtonTheme[] = "KLiteButton_General";
const char kAssistButtonTheme[] = "KLiteButton_Text_Assist";

constexpr int kWarningType = 0;
constexpr int kOpenUrlJump = 1;
constexpr int kButtonCount = 3;
constexpr qint64 kSecondsPerDay = 86400;

// The warning's pause in whole seconds: 0 when absent or negative, capped where a 64-bit count ends.
qint64 pauseSeconds(const QJsonValue& value)
{
    // Gives 0 for a value that is no number, so a pause sent as the text "60" counts as none.
    const double seconds = value.toDouble(0);
    // The negated test also catches NaN, for which seconds <= 0 would be false.
    if (!(seconds > 0))
        return 0;
    // As a double the 64-bit maximum rounds up to 2^63, which no longer fits. The >= keeps that
    // value from the cast below, where it would be undefined behaviour.
    if (seconds >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(seconds);
}

void logDecision(const QString& text)
{
    LogLine(KxLoggerLite::Info(), AMBREL_TAG, kDecisionName, text);
}

// The per-user group of the notice's settings; an empty user id stays at the notice's group.
void openGroup(TLMPluginsSettings& settings)
{
    // Groups nest, so this expects a settings object with no open group. For the user id "42" the
    // keys then lie in ambrel/kaiprivilegeforbid/42.
    settings.beginGroup(QLatin1String(kSettingsRoot));
    settings.beginGroup(QLatin1String(kSettingsGroup));
    const QString user = currentUserId();
    if (!user.isEmpty())
        settings.beginGroup(user);
}

// Counts days since the epoch in UTC, so the number changes at midnight UTC and not at local
// midnight.
QString dayNumber()
{
    const qint64 now = qlx::currentSecsSinceEpoch();
    // Integer division cuts towards zero, and the correction makes it round down: for now = -1 the
    // quotient 0 becomes -1, while -86400 divides evenly and stays -1.
    qint64 day = now / kSecondsPerDay;
    if (now < 0 && now % kSecondsPerDay != 0)
        --day;
    return QString::number(day);
}

// Today's shows of the type name, this one counted; only today is kept.
int countPopup(const QString& name)
{
    TLMPluginsSettings settings(false);
    openGroup(settings);
    QJsonObject stored =
        JsonHelper::convertStringToQJson(settings.value(QLatin1String(kPopupNumKey)).toString());
    const QString day = dayNumber();
    // Counts of another day are dropped. With {"19000":{"forever":2}} stored, a "forever" show on
    // day 19000 returns 3, and on day 19001 it returns 1.
    if (!stored.contains(day))
        stored = QJsonObject();
    QJsonObject today = stored.value(day).toObject();
    const int count = today.value(name).toInt(0) + 1;
    today.insert(name, count);
    stored = QJsonObject{{day, today}};
    settings.setValue(QLatin1String(kPopupNumKey), JsonHelper::convertQJsonToString(stored), true);
    return count;
}

// Report fields are flat strings, so nested objects and lists are turned into JSON text; other
// values use QVariant's own text form.
QString reportText(const QVariant& value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject())
        return JsonHelper::convertQJsonToString(json.toObject());
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    return value.toString();
}

void report(const char* event, QMap<QString, QString> fixed, const QVariantMap& params)
{
    fixed.insert(QStringLiteral("rp"), QStringLiteral("1"));
    fixed.insert(QStringLiteral("identity"),
                 isCompanyAccount() ? QStringLiteral("company") : QStringLiteral("person"));
    // The caller's fields never replace the notice's own.
    const QVariantMap extra = KJSPageArgs::objectValue(params.value(kReportInfoKey));
    // A reportInfo field named "identity" is skipped, for instance, because that key was set
    // above.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        if (!fixed.contains(it.key()))
            fixed.insert(it.key(), reportText(it.value()));
    }
    if (KDcInfoC* collector = KDcInfoC::instance())
        collector->postGeneralEvent(QLatin1String(event), fixed, 0, 0, 1, true);
}

} // namespace

struct KAIPrivilegeNotice::State
{
    struct Button
    {
        bool opensUrl = false;
        QString url;
        QString reportName;
    };

    // Empty when the caller gave no answer function: then nothing is scheduled or called.
    AnswerOnce<bool> answer;
    QVariantMap params;
    int type = 0;
    QString typeName;
    QList<Button> buttons;
};

QString KAIPrivilegeNotice::typeName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("short_term");
    case 2:
        return QStringLiteral("forever");
    case 3:
        return QStringLiteral("privilege_limit");
    default:
        return QStringLiteral("waring");
    }
}

void KAIPrivilegeNotice::start(QObject* receiver, const QVariantMap& params, Answer answer)
{
    auto state = std::make_shared<State>();
    if (answer) {
        // Given through a zero-delay timer without context, as the host's nested
        // loop expects: after the work queued before it.
        state->answer = AnswerOnce<bool>(kAnswerName, [answer = std::move(answer)](bool bContinue) {
            QTimer::singleShot(0, [answer, bContinue] { answer(bContinue); });
        });
    }
    state->params = params;

    NorVaneRequestInfo request;
    request.code = QLatin1String(kNoticeCode);
    request.source =
        params.contains(kFromKey) ? params.value(kFromKey).toString() : QLatin1String(kDefaultSource);
    request.noCache = params.contains(kNoCacheKey) ? params.value(kNoCacheKey).toBool() : true;
    request.needRetry = params.contains(kNeedRetryKey) ? params.value(kNeedRetryKey).toBool() : false;
    request.receiver = receiver;
    request.callback = [state](NorVaneStatus status, const QList<QJsonObject>& objects) {
        decide(state, status, objects);
    };
    AmbrelMgr* manager = AmbrelMgr::instance();
    if (!manager || !manager->getNorVaneConfigAsync(request))
        finish(state, true);
}

void KAIPrivilegeNotice::decide(const std::shared_ptr<State>& state, NorVaneStatus status,
                                const QList<QJsonObject>& objects)
{
    if (!state->answer.isValid())
        return;
    const QString runParams = JsonHelper::variantMapSerialize(state->params);
    if (int(status) != 0) {
        logDecision(QStringLiteral("norvane network error. runParams : %1.").arg(runParams));
        finish(state, true);
        return;
    }
    if (objects.isEmpty()) {
        logDecision(QStringLiteral("norvane request no activity. runParams : %1.").arg(runParams));
        finish(state, true);
        return;
    }
    const QJsonObject configuration = objects.first();
    state->type = configuration.value(kTypeKey).toInt(0);
    state->typeName = typeName(state->type);
    if (state->type == kWarningType) {
        // A negative pause is none; the difference cannot overflow as a sum would.
        const qint64 interval = pauseSeconds(configuration.value(kIntervalKey));
        const qint64 now = qlx::currentSecsSinceEpoch();
        TLMPluginsSettings settings(false);
        openGroup(settings);
        const qint64 last = settings.value(QLatin1String(kLastWarningKey), 0).toLongLong();
        if (now - last < interval) {
            logDecision(QStringLiteral("warning type dialog no show, pop_interval : %1").arg(interval));
            finish(state, true);
            return;
        }
        settings.setValue(QLatin1String(kLastWarningKey), now, false);
    }
    showDialog(state, configuration);
}

void KAIPrivilegeNotice::showDialog(const std::shared_ptr<State>& state, const QJsonObject& configuration)
{
    QPointer<KLiteContentDlg> dialog = newNorvaneWarningDialog(configuration.value(kTitleKey).toString(),
                                                               configuration.value(kContentKey).toString());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setCloseButtonVisible(false);
    for (int i = 0; i < kButtonCount; ++i)
        dialog->setDlgButtonVisible(i, false);

    // The array fills the buttons from the back; its first element ends as the default.
    const QJsonArray buttons = configuration.value(kButtonsKey).toArray();
    const int count = qMin(kButtonCount, int(buttons.size()));
    for (int i = 0; i < count; ++i) {
        const QJsonObject config = buttons.at(count - 1 - i).toObject();
        State::Button button;
        button.opensUrl = config.value(kJumpTypeKey).toInt(0) == kOpenUrlJump;
        button.url = config.value(kUrlKey).toString();
        button.reportName = config.value(kReportNameKey).toString();
        state->buttons.append(button);
        KLiteButton* widget = dialog->getDlgButton(i);
        widget->setText(dialogText(config.value(kTextKey).toString(), "button"));
        widget->show();
        dialog->setDefaultButton(i);
    }
    // Enter presses the button drawn as primary: the default, whichever slot it took.
    for (int i = 0; i < count; ++i)
        dialog->getDlgButton(i)->applyThemeClass(
            QLatin1String(i == dialog->defaultButton() ? kPrimaryButtonTheme : kAssistButtonTheme));

    const int number = countPopup(state->typeName);
    report(kShowEvent,
           {{QStringLiteral("popup_status"), state->typeName},
            {QStringLiteral("show_result"), QStringLiteral("success")},
            {QStringLiteral("number"), QString::number(number)}},
           state->params);

    QObject::connect(dialog.data(), &QDialog::finished, dialog.data(),
                     [state, dialog](int) { close(state, dialog ? dialog->gainDoneBtnType() : -1); });
    dialog->exec();
    // A dialog destroyed before it finished still closes the notice.
    close(state, -1);
}

void KAIPrivilegeNotice::close(const std::shared_ptr<State>& state, int doneButton)
{
    // Called by the dialog's end and again after its run: the first closes the notice.
    if (!state->answer.isOpen())
        return;
    QString operation = QStringLiteral("esc");
    if (doneButton >= 0 && doneButton < state->buttons.size()) {
        const State::Button& button = state->buttons.at(doneButton);
        if (button.opensUrl)
            openUrlInPageBrowser(button.url);
        operation = button.reportName;
    }
    finish(state, state->type == kWarningType);
    report(kClickEvent,
           {{QStringLiteral("popup_status"), state->typeName}, {QStringLiteral("operation"), operation}},
           state->params);
}

void KAIPrivilegeNotice::finish(const std::shared_ptr<State>& state, bool bContinue)
{
    state->answer.finish(bContinue);
}
