#include "oppanel/wrappers/koperationwndwrapper.h"

#include "ambrel/tipresult.h"
#include "core/logline.h"
#include "oppanel/widgets/koperationwnd.h"

#include "vmolite/logging/kxloggerlite.h"

KOperationWndWrapper::KOperationWndWrapper(const oppanel::TipDataWeakPtr& tipData, QWidget* host,
                                           QObject* parent)
    : KOperationTipWrapper(tipData, parent)
    , m_host(host)
{}

KOperationWndWrapper::~KOperationWndWrapper() = default;

bool KOperationWndWrapper::updateWithConfig(const QJsonObject& config)
{
    // A window that would build nothing would never answer its requester.
    if (!m_window && !KOperationWnd::isWindowConfig(config)) {
        // Held from before endTip, so the widget function can still be called once the tip has
        // ended.
        const oppanel::TipDataPtr data = tipData();
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, "KOperationWndWrapper::updateWithConfig",
                "widget config builds no window")
            .addPair("channelCode", data ? data->tipInfo.key : QString());
        endTip(oppanel::TipResultInvalidConfig);
        if (data && data->widgetFunction)
            data->widgetFunction(nullptr);
        return false;
    }
    // The window is made and connected once; a later configuration reaches the same window.
    if (!m_window) {
        m_window = new KOperationWnd(m_host.data());
        connect(m_window.data(), &KOperationWnd::sigFinish, this, &KOperationWndWrapper::onWindowFinished);
        connect(m_window.data(), &KOperationWnd::sigClicked, this, [this] { collectClick({}, true); });
    }
    // Comes after the connections, so a finish signalled during this call is not missed.
    m_window->setNorvaneConfig(config);
    return true;
}

int KOperationWndWrapper::resultCode()
{
    return oppanel::TipResultNativeWindow;
}

QWidget* KOperationWndWrapper::widget()
{
    return m_window.data();
}

// A window destroyed in the meantime counts as a failure even when ok is true. Deletion is
// deferred because the window's signal may still be running.
void KOperationWndWrapper::onWindowFinished(bool ok)
{
    const oppanel::TipDataPtr data = tipData();
    if (!data)
        return;
    if (ok && m_window) {
        if (data->widgetFunction)
            data->widgetFunction(m_window.data());
        collectShow();
        return;
    }
    if (data->widgetFunction)
        data->widgetFunction(nullptr);
    deleteLater();
}
