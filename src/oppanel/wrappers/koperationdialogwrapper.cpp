#include "oppanel/wrappers/koperationdialogwrapper.h"

#include "ambrel/tipresult.h"
#include "core/logline.h"
#include "oppanel/config/operationconfigreader.h"
#include "oppanel/joinreportlist.h"
#include "oppanel/koperationhelper.h"
#include "oppanel/widgets/koperationpaneldlg.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>

namespace {

const char kModuleName[] = "tessaro";
const char kJumpModeKey[] = "jump_mode";
const char kRightClose[] = "right_close";
const char kNull[] = "null";

// An empty text is reported as the word "null", so its field still has a visible value in the
// event.
QString orNull(const QString& text)
{
    return text.isEmpty() ? QString::fromLatin1(kNull) : text;
}

} // namespace

class KOperationDialogWrapper::Private
{
public:
    void doDialogFinished(KOperationDialogWrapper* q);

    QPointer<oppanel::KOperationPanelDlg> dialog;
    OperationDialogConfig config;
    // Keeps this generic code until creation fails or the dialog finishes.
    int resultCode = oppanel::TipResultGeneric;
};

void KOperationDialogWrapper::Private::doDialogFinished(KOperationDialogWrapper* q)
{
    // The code can only be read from a living dialog; without one the earlier code stays and
    // nothing is ended.
    if (!dialog)
        return;
    // Stored before the tip ends, so resultCode() already gives the dialog's own code to whatever
    // finishWithResult() runs.
    resultCode = dialog->resultCode();
    q->finishWithResult(resultCode);
    LogLine(KxLoggerLite::Info(), AMBREL_TAG, "KOperationDialogWrapperPrivate::doDialogFinished",
            QStringLiteral("%1, panel finished.").arg(QLatin1String(kModuleName)));
}

KOperationDialogWrapper::KOperationDialogWrapper(const oppanel::TipDataWeakPtr& tipData, QObject* parent)
    : KAppDialogWrapperBase(tipData, parent)
    , d(std::make_unique<Private>())
{}

KOperationDialogWrapper::~KOperationDialogWrapper() = default;

bool KOperationDialogWrapper::isShowing()
{
    return d->dialog && d->dialog->isVisible();
}

bool KOperationDialogWrapper::updateWithConfig(const QJsonObject& config)
{
    OperationConfigReader::readDialog(config, d->config);
    // Missing tip data gives empty params and an empty name here; createWidget() is the step that
    // then refuses.
    const oppanel::TipDataPtr data = tipData();
    const QVariantMap params = data ? data->tipInfo.params : QVariantMap();
    const QString funcName = data ? data->tipInfo.funcName : QString();
    // The chain stops at the first text that fails. With two buttons and a failure on the first,
    // the second is not tried and no dialog is made.
    bool replaced = KOperationHelper::replaceText(params, funcName, d->config.winExplain) &&
                    KOperationHelper::replaceText(params, funcName, d->config.winTitle) &&
                    KOperationHelper::replaceText(params, funcName, d->config.btnExplain);
    for (int i = 0; replaced && i < d->config.buttons.size(); ++i)
        replaced = KOperationHelper::replaceText(params, funcName, d->config.buttons[i].text);
    if (!replaced) {
        finishWithResult(oppanel::TipResultInvalidConfig);
        return false;
    }
    return createWidget();
}

// True means the config is usable, not that a dialog exists. A wrapper with a bad style also
// finishes the tip, while one without tip data only sets its code.
bool KOperationDialogWrapper::createWidget()
{
    const oppanel::TipDataPtr data = tipData();
    if (!data) {
        d->resultCode = oppanel::TipResultWrapperFailed;
        return false;
    }
    // The web tips get no native dialog: d->dialog stays null, so showWidget() on this wrapper
    // returns false.
    if (d->config.nps || d->config.vipCollect)
        return true;
    // Style 2 needs at least one option, and other styles only have to be non-zero. So style 2
    // with no options fails, style 3 with no options passes, and style 0 fails.
    const bool valid = d->config.winStyle == 2 ? !d->config.options.isEmpty() : d->config.winStyle != 0;
    if (!valid) {
        // The tip's key stands in for an empty channel code, so the log line can still be matched
        // to a tip.
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, "KOperationDialogWrapper::createWidget",
                QStringLiteral("%1, create widget failed.").arg(QLatin1String(kModuleName)))
            .addPair("channelCode",
                     data->config.channelCode.isEmpty() ? data->tipInfo.key : data->config.channelCode);
        d->resultCode = oppanel::TipResultWrapperFailed;
        finishWithResult(oppanel::TipResultWrapperFailed);
        return false;
    }
    auto* dialog = new oppanel::KOperationPanelDlg(tipData(), data->tipInfo.parent.data());
    connect(dialog, &oppanel::KOperationPanelDlg::optionClicked, this,
            &KOperationDialogWrapper::onOptionClicked);
    connect(dialog, &oppanel::KOperationPanelDlg::optionSubmit, this,
            &KOperationDialogWrapper::onOptionSumbit);
    connect(dialog, &QDialog::finished, this, &KOperationDialogWrapper::onDialogFinished);
    // Ties the wrapper's life to the dialog's. deleteLater lets the slot or report now running on
    // the wrapper end before it goes.
    connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
    dialog->applyConfig(d->config);
    // Stored after applyConfig(), so dialog() and isShowing() see only a dialog that has its
    // config.
    d->dialog = dialog;
    return true;
}

// The panel's texts skip the replaceText() pass that updateWithConfig() makes.
bool KOperationDialogWrapper::createDefaultWidget(const oppanel::TipDefaultPanel& panel)
{
    KOperationHelper::fillDefaultDialogConfig(d->config, panel);
    return createWidget();
}

// The reason is not reported. A visible dialog sets its result through onDialogFinished(); the
// hidden branch sends none from here, and a call after the dialog is gone does nothing.
void KOperationDialogWrapper::close(const QString& reason)
{
    Q_UNUSED(reason)
    if (!d->dialog)
        return;
    if (d->dialog->isVisible()) {
        d->dialog->close(); // ends in finished
        return;
    }
    // A dialog that never showed cannot finish; it goes, and this wrapper after it.
    d->dialog->deleteLater();
}

int KOperationDialogWrapper::resultCode()
{
    return d->resultCode;
}

void KOperationDialogWrapper::fillCollectInfo(QList<OperationButtonConfig>& buttons,
                                              oppanel::TipReportParams& reportParams,
                                              QMap<QString, QString>& extra)
{
    // The base goes first, so an entry it makes under one of the keys below is replaced by the
    // dialog's own value.
    KAppDialogWrapperBase::fillCollectInfo(buttons, reportParams, extra);
    extra.insert(QStringLiteral("win_style"), orNull(d->config.winStyleName));
    extra.insert(QStringLiteral("win_title"), orNull(d->config.winTitle));
    extra.insert(QStringLiteral("win_explain"), orNull(d->config.winExplain));
    extra.insert(QStringLiteral("btn_explain"), orNull(d->config.btnExplain));
    // Replaces the caller's list instead of adding to it.
    buttons = d->config.buttons;
}

bool KOperationDialogWrapper::showWidget()
{
    if (!d->dialog)
        return false;
    const oppanel::TipDataPtr data = tipData();
    // Without tip data the dialog is shown modal.
    d->dialog->showPanel(data ? data->tipInfo.modal : true);
    return true;
}

oppanel::KOperationPanelDlg* KOperationDialogWrapper::dialog() const
{
    return d->dialog.data();
}

OperationDialogConfig KOperationDialogWrapper::dialogConfig() const
{
    return d->config;
}

void KOperationDialogWrapper::onOptionClicked(const QMap<QString, QString>& fields, qlonglong msSinceEpoch)
{
    Q_UNUSED(msSinceEpoch)
    const auto mode = fields.constFind(QLatin1String(kJumpModeKey));
    // The second report needs a jump_mode other than "right_close", in any letter case. No
    // jump_mode gives false, "Right_Close" gives false, and a present but empty value gives true.
    const bool norvane = mode != fields.constEnd() &&
                         mode.value().compare(QLatin1String(kRightClose), Qt::CaseInsensitive) != 0;
    collectClick(fields, norvane);
}

// Sends the questionnaire without ending the tip. With the tip data gone the record still goes
// out, with a default envelope and empty names.
void KOperationDialogWrapper::onOptionSumbit(const QStringList& reasons, const QString& otherReason,
                                             const QString& timing)
{
    CollectRecord record;
    if (const oppanel::TipDataPtr data = tipData()) {
        record.envelope = data->config;
        record.src = data->tipInfo.src;
        record.appid = data->tipInfo.appid;
        record.funcName = data->tipInfo.funcName;
        record.reportParams = data->tipInfo.reportParams;
    }
    // Must follow the copy of the request's report params, which it receives by reference. The
    // survey fields come after it so that they win over equal keys.
    fillCollectInfo(record.buttons, record.reportParams, record.extra);
    record.extra.insert(QStringLiteral("sumbit_timing"), timing);
    record.extra.insert(QStringLiteral("check_content"), joinReportList(reasons));
    record.extra.insert(QStringLiteral("other_content"), orNull(otherReason));
    // Without options the key is left out, unlike other_content, which is sent as "null" when
    // empty.
    if (!d->config.options.isEmpty())
        record.extra.insert(QStringLiteral("option_content"), joinReportList(d->config.options));
    KOperationHelper::reportSurvey(record);
}

void KOperationDialogWrapper::onDialogFinished()
{
    d->doDialogFinished(this);
}
