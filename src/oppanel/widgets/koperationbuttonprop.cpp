#include "oppanel/widgets/koperationbuttonprop.h"

#include "core/logline.h"
#include "oppanel/koperationhelper.h"

#include "qlx/dirs.h"
#include "qlx/kprocess.h"
#include "vmolite/facades/startprocess.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

const char kInnerBrowser[] = "inner_browser";
const char kOuterBrowser[] = "outer_browser";
const char kPageBrowserArguments[] = "/kestrune /showtofront plugin://pageBrowser?%1";

} // namespace

namespace oppanel {

KOperationButtonProp::KOperationButtonProp(QObject* parent, QWidget* tipParent,
                                           const OperationButtonConfig& config)
    : QObject(parent)
    , m_config(config)
    , m_tipParent(tipParent)
{}

KOperationButtonProp::~KOperationButtonProp() = default;

OperationButtonConfig KOperationButtonProp::buttonConfig() const
{
    return m_config;
}

void KOperationButtonProp::setButtonConfig(const OperationButtonConfig& config)
{
    m_config = config;
}

QString KOperationButtonProp::clickName() const
{
    return m_clickName;
}

void KOperationButtonProp::setClickName(const QString& name)
{
    m_clickName = name;
}

QWidget* KOperationButtonProp::tipParent() const
{
    // The guarded pointer turns null once the widget is destroyed, so callers have to expect null.
    return m_tipParent.data();
}

KOperationButtonProp* KOperationButtonProp::fromWidget(const QObject* widget)
{
    if (!widget)
        return nullptr;
    // A widget without the property yields an invalid variant, which converts to a null pointer.
    return widget->property(kPropertyName).value<KOperationButtonProp*>();
}

void KOperationButtonProp::doJump()
{
    const QString& link = m_config.link;
    // Modes are compared as the numbers the helper gives for these names; jumpModeName is used
    // only for logging.
    const bool inner = m_config.jumpMode == KOperationHelper::jumpMode(QLatin1String(kInnerBrowser));
    const bool outer = m_config.jumpMode == KOperationHelper::jumpMode(QLatin1String(kOuterBrowser));
    if ((!inner && !outer) || link.isEmpty())
        return;
    // Links come from the remote configuration: only web addresses are opened,
    // in the page browser (which serves the module's page interface) as outside.
    if (!qlx::brevo::KProcess::checkUrl(link)) {
        AMBREL_LOG(Warning, "Refused to open a non-web address!")
            .addPair("jump_mode", m_config.jumpModeName)
            .addPair("scheme", QUrl(link).scheme());
        return;
    }
    if (inner) {
        // Base64 leaves no spaces, quotes or percent signs in the link, so it stays one argument
        // on the command line and cannot disturb the placeholder substitution.
        const QString target = QString::fromLatin1(link.toUtf8().toBase64());
        vmolite::startProcess(qlx::dirs::compactLaunchExePath(),
                              QLatin1String(kPageBrowserArguments).arg(target));
        return;
    }
    QDesktopServices::openUrl(QUrl(link));
}

} // namespace oppanel
