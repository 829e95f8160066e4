#include "workflow/sessions/koperationcontroller.h"

#include "workflow/executors/kappopcreatewidgetexecutor.h"
#include "workflow/executors/kappopshowpanelexecutor.h"
#include "workflow/executors/kappopshowpaneloverseaexecutor.h"
#include "workflow/executors/kuniversalfactory.h"
#include "workflow/executors/kuniversalfactoryitemimpl.h"

#include "qlx/trnc.h"

#include <memory>

namespace {

const char kEditionGroup[] = "CommercialCategory";
const char kEditionKey[] = "isQzVersion";

const char kShowPanelId[] = "class IAsyncExecutor.class KAppOpShowPanelExecutor";
const char kShowPanelOverseaId[] = "class IAsyncExecutor.class KAppOpShowPanelOverseaExecutor";
const char kCreateWidgetId[] = "class IAsyncExecutor.class KAppOpCreateWidgetExecutor";

template <typename Executor> void registerExecutor(const char* id)
{
    KUniversalFactory<IAsyncExecutor>::adoptFactoryItem(
        std::make_unique<KUniversalFactoryItemImpl<IAsyncExecutor, Executor>>(QString::fromLatin1(id)));
}

// Each edition's table names its show-panel executor and the shared
// create-widget executor; an item is made once per process.
void registerExecutors(bool oversea)
{
    if (oversea) {
        static const bool overseaDone = [] {
            registerExecutor<KAppOpShowPanelOverseaExecutor>(kShowPanelOverseaId);
            return true;
        }();
        Q_UNUSED(overseaDone);
    } else {
        static const bool defaultDone = [] {
            registerExecutor<KAppOpShowPanelExecutor>(kShowPanelId);
            return true;
        }();
        Q_UNUSED(defaultDone);
    }
    static const bool widgetDone = [] {
        registerExecutor<KAppOpCreateWidgetExecutor>(kCreateWidgetId);
        return true;
    }();
    Q_UNUSED(widgetDone);
}

void registerMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<ophelper::OpParam>();
        qRegisterMetaType<qlx::promotion::ShowDialogResult>();
        qRegisterMetaType<qlx::promotion::CreateWidgetResult>();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

KOperationController::KOperationController()
{
    registerMetaTypes();
    registerExecutors(overseaEdition());
}

KOperationController::~KOperationController() = default;

bool KOperationController::overseaEdition()
{
    return qlx::trnc::boolValue(QString::fromLatin1(kEditionGroup), QString::fromLatin1(kEditionKey));
}

QString KOperationController::executorId(bool oversea, int opKind)
{
    switch (opKind) {
    case ophelper::OpKindShowDialog:
        return QString::fromLatin1(oversea ? kShowPanelOverseaId : kShowPanelId);
    case ophelper::OpKindCreateWidget:
        return QString::fromLatin1(kCreateWidgetId);
    default:
        return QString();
    }
}

IAsyncExecutor* KOperationController::createExecutor(QObject* parent)
{
    const QString id = executorId(overseaEdition(), currentRequest().opKind);
    if (id.isEmpty())
        return nullptr;
    return KUniversalFactory<IAsyncExecutor>::createInstance(id, parent);
}
