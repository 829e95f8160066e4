#include "oppanel/widgets/koperationwebpaneldlg.h"

#include "core/logline.h"

#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/widgets/kliteshadowborder.h"
#include "vmolite/widgets/klitestyle.h"

namespace {

const char kPluginName[] = "ostrelda";
constexpr int kWidth = 360;
constexpr int kHeight = 160;
constexpr int kShadowBorder = 12;
constexpr int kRadius = 4;

} // namespace

namespace oppanel {

KOperationWebPanelDlg::KOperationWebPanelDlg(QWidget* parent)
    : KCefViewWidget(parent)
{
    // Qt::Window keeps this a separate top-level window even when a parent is given.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Closing deletes the object, so it must be created on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(KLiteStyle::dpiScaledSize(kWidth, kHeight));
    auto* border = new KLiteShadowBorder(this, this, false, kShadowBorder, QString());
    border->setRadius(KLiteStyle::dpiScaled(kRadius));
    connect(this, &KCefViewWidget::sigBrowserCreated, this, &KOperationWebPanelDlg::onBrowserCreated);
    connect(this, &KCefViewWidget::sigLoadFinished, this, &KOperationWebPanelDlg::onLoadFinished);
}

KOperationWebPanelDlg::~KOperationWebPanelDlg() = default;

void KOperationWebPanelDlg::onBrowserCreated()
{
    LogLine(KxLoggerLite::Info(), AMBREL_TAG, "oppanel::KOperationWebPanelDlg::onBrowserCreated",
            "cef browser created.");
}

// After a failed load the window stays hidden, though the end of loading is still logged.
void KOperationWebPanelDlg::onLoadFinished(bool ok)
{
    LogLine(KxLoggerLite::Info(), AMBREL_TAG, "oppanel::KOperationWebPanelDlg::onLoadFinished",
            QStringLiteral("cef load plugin %1 url finished.").arg(QLatin1String(kPluginName)));
    // The page decides when the panel appears; a page that loaded does at once.
    if (ok)
        show();
}

} // namespace oppanel
