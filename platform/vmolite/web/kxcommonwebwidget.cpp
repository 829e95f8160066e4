#include "vmolite/web/kxcommonwebwidget.h"

#include "testing/webdialogtesting.h"
#include "vmolite/web/kcefviewwidget.h"
#include "vmolite/web/kxcommonjsapi.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vmolite {

class KxCommonWebWidget::Private
{
public:
    KCefViewWidget* view = nullptr;
    QPointer<KxCommonJsApi> jsApi;
    int recordIndex = -1;
};

KxCommonWebWidget::KxCommonWebWidget(QWidget* parent, int width, int height, bool flag1, bool flag2,
                                     int number)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    platform::testing::WebWidgetRecord record;
    record.widget = this;
    record.hasParent = parent != nullptr;
    record.width = width;
    record.height = height;
    record.flag1 = flag1;
    record.flag2 = flag2;
    record.number = number;
    d->recordIndex = platform::testing::recordWebWidget(record);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->view = new KCefViewWidget(this);
    layout->addWidget(d->view);
    resize(width > 0 ? width : kDefaultWidth, height > 0 ? height : kDefaultHeight);
}

KxCommonWebWidget::~KxCommonWebWidget() = default;

KCefViewWidget* KxCommonWebWidget::webView() const
{
    return d->view;
}

QWidget* KxCommonWebWidget::webViewContainer() const
{
    return d->view;
}

KxCommonJsApi* KxCommonWebWidget::jsApi() const
{
    return d->jsApi;
}

int KxCommonWebWidget::recordIndex() const
{
    return d->recordIndex;
}

KxCommonJsApi* KxCommonWebWidget::createJsApi()
{
    return new KxCommonJsApi(webViewContainer());
}

bool KxCommonWebWidget::showLoadingPage() const
{
    return true;
}

void KxCommonWebWidget::initWebView()
{
    if (!d->jsApi)
        d->jsApi = createJsApi();
    if (showLoadingPage() && !d->view->loadingPage())
        d->view->setLoadingPage(new QLabel(tr("Loading..."), d->view));
}

} // namespace vmolite
