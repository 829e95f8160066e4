#include "oppanel/wrappers/kappoperationwebpanelwrapper.h"

#include "ambrel/tipresult.h"
#include "core/logline.h"
#include "oppanel/widgets/koperationwebpaneldlg.h"

#include "vmolite/facades/kpluginloader.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/web/kwebviewparams.h"
#include "vmolite/widgets/klitestyle.h"

#include <QDir>
#include <QPointer>
#include <QUrlQuery>

namespace {

const char kPluginName[] = "ostrelda";
const char kPageName[] = "dialog.html";
constexpr int kClosedResult = 2;
// The initial result code; it stays until the panel closes or a step fails.
constexpr int kNotDoneResult = 3;

} // namespace

class KAppOperationWebPanelWrapper::Private
{
public:
    bool loading = false;
    QPointer<KPluginLoader> loader;
    QPointer<oppanel::KOperationWebPanelDlg> webPanel;
    bool firstShow = true;
    int resultCode = kNotDoneResult;
};

KAppOperationWebPanelWrapper::KAppOperationWebPanelWrapper(const oppanel::TipDataWeakPtr& tipData,
                                                           QObject* parent)
    : KAppDialogWrapperBase(tipData, parent)
    , d(std::make_unique<Private>())
{}

KAppOperationWebPanelWrapper::~KAppOperationWebPanelWrapper() = default;

bool KAppOperationWebPanelWrapper::isShowing()
{
    return d->webPanel && d->webPanel->isVisible();
}

// True means only that loading was asked for; the panel comes later or, if a step fails, not at
// all.
bool KAppOperationWebPanelWrapper::show()
{
    loadWebPlugin();
    return true;
}

void KAppOperationWebPanelWrapper::loadWebPlugin()
{
    if (d->loading)
        return;
    d->loading = true;
    d->loader = new KPluginLoader(QLatin1String(kPluginName), QString(), this);
    connect(d->loader, &KPluginLoader::pluginLoadSuccess, this,
            &KAppOperationWebPanelWrapper::onWebPluginLoadSucc);
    connect(d->loader, &KPluginLoader::pluginLoadFailed, this,
            &KAppOperationWebPanelWrapper::onWebPluginLoadFailed);
    d->loader->load(kLoadMode);
}

// Before the panel exists, for example while the plugin loads, this does nothing. The result is
// not set here but in onDialogClose, when the panel signals its closing.
void KAppOperationWebPanelWrapper::close(const QString& reason)
{
    Q_UNUSED(reason)
    if (d->webPanel)
        d->webPanel->close();
}

int KAppOperationWebPanelWrapper::resultCode()
{
    return d->resultCode;
}

bool KAppOperationWebPanelWrapper::showWidget()
{
    // Counted once per wrapper, and before the panel is made, so a show that fails for lack of a
    // page counts too.
    if (d->firstShow) {
        d->firstShow = false;
        recordFrequency();
    }
    createWebPanel();
    if (!d->webPanel)
        return false;
    oppanel::KOperationWebPanelDlg* panel = d->webPanel.data();
    panel->setWindowModality(Qt::NonModal);
    const int raise = KLiteStyle::dpiScaled(kRaise);
    QWidget* parent = panel->parentWidget();
    if (parent) {
        // Centres the panel over the parent in screen coordinates, then lifts it. qMax keeps an
        // oversized panel from starting left of the parent: a parent 1000 wide and a panel of 600
        // give an offset of 200, while a panel of 1200 would give -100 and gets 0.
        const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
        panel->move(origin.x() + qMax((parent->width() - panel->width()) / 2, 0),
                    origin.y() + qMax((parent->height() - panel->height()) / 2, 0) - raise);
    } else {
        panel->move(0, -raise);
    }
    return true;
}

void KAppOperationWebPanelWrapper::createWebPanel()
{
    // A living panel is kept, so another showWidget only places it again.
    if (d->webPanel)
        return;
    const QUrl page = pageUrl();
    if (!page.isValid() || page.isEmpty()) {
        d->resultCode = oppanel::TipResultNoPageUrl;
        return;
    }
    const oppanel::TipDataPtr data = tipData();
    auto* panel = new oppanel::KOperationWebPanelDlg(data ? data->tipInfo.parent.data() : nullptr);
    // Stored and connected before init, so that a signal raised during init finds everything in
    // place.
    d->webPanel = panel;
    panel->setGroupName(QLatin1String(kPluginName));
    connect(panel, &KCefViewWidget::sigClose, this, &KAppOperationWebPanelWrapper::onDialogClose);
    connect(panel, &KCefViewWidget::sigLoadError, this, &KAppOperationWebPanelWrapper::onLoadError);
    // The wrapper goes with its panel.
    connect(panel, &QObject::destroyed, this, &QObject::deleteLater);
    KWebviewParams params;
    params.url = page.toString();
    params.name = QLatin1String(kPluginName);
    params.appId = data ? data->tipInfo.appid : QString();
    panel->init(params);
}

// Empty until the loader knows its folder, which createWebPanel turns into the result for a
// missing page. Without tip data the address is still usable, just without a query.
QUrl KAppOperationWebPanelWrapper::pageUrl() const
{
    const QString folder = d->loader ? d->loader->pluginDirPath() : QString();
    if (folder.isEmpty())
        return QUrl();
    QUrl url = QUrl::fromLocalFile(QStringLiteral("%1%2%3").arg(QDir::toNativeSeparators(folder),
                                                                QDir::separator(), QLatin1String(kPageName)));
    if (const oppanel::TipDataPtr data = tipData()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("adCode"), data->tipInfo.key);
        query.addQueryItem(QStringLiteral("appid"), data->tipInfo.appid);
        query.addQueryItem(QStringLiteral("src"), data->tipInfo.src);
        query.addQueryItem(QStringLiteral("func_name"), data->tipInfo.funcName);
        url.setQuery(query);
    }
    return url;
}

oppanel::KOperationWebPanelDlg* KAppOperationWebPanelWrapper::webPanel() const
{
    return d->webPanel.data();
}

bool KAppOperationWebPanelWrapper::isLoading() const
{
    return d->loading;
}

void KAppOperationWebPanelWrapper::onWebPluginLoadSucc()
{
    LogLine(KxLoggerLite::Info(), AMBREL_TAG, "KAppOperationWebPanelWrapper::onWebPluginLoadSucc",
            QStringLiteral("plugin %1 load succ.").arg(QLatin1String(kPluginName)));
    if (!showWidget())
        finishWithResult(d->resultCode);
    // Cleared last, so a show called while the result is handled does not start a second load. The
    // wrapper must therefore outlive finishWithResult.
    d->loading = false;
}

void KAppOperationWebPanelWrapper::onWebPluginLoadFailed()
{
    LogLine(KxLoggerLite::Error(), AMBREL_TAG, "KAppOperationWebPanelWrapper::onWebPluginLoadFailed",
            QStringLiteral("plugin %1 load failed.").arg(QLatin1String(kPluginName)));
    d->resultCode = oppanel::TipResultPluginLoadFailed;
    finishWithResult(oppanel::TipResultPluginLoadFailed);
    d->loading = false;
}

void KAppOperationWebPanelWrapper::onDialogClose()
{
    d->resultCode = kClosedResult;
    finishWithResult(kClosedResult);
}

void KAppOperationWebPanelWrapper::onLoadError(bool isMainFrame, qlonglong frameId, const QString& url,
                                               const QString& message, int code)
{
    Q_UNUSED(isMainFrame)
    Q_UNUSED(frameId)
    LogLine(KxLoggerLite::Error(), AMBREL_TAG, "KAppOperationWebPanelWrapper::onLoadError",
            QStringLiteral("cef load error. url=%1, errcode=%2, errmsg=%3")
                .arg(url, QString::number(code), message));
    d->resultCode = oppanel::TipResultPageLoadError;
    // Reported before the panel closes: should closing raise sigClose, the result from
    // onDialogClose comes second, and finishWithResult drops it for an answered tip.
    finishWithResult(oppanel::TipResultPageLoadError);
    // A page that failed shows nothing; its panel goes, and this wrapper with it.
    if (d->webPanel)
        d->webPanel->close();
}
