#include "vmolite/web/kxcommonwebdialog.h"

#include "testing/webdialogtesting.h"
#include "vmolite/web/kcefviewwidget.h"

namespace vmolite {

KxCommonWebDialog::KxCommonWebDialog(QWidget* parent, int width, int height, bool flag1, bool flag2,
                                     int number)
    : KxCommonWebDragableWidget(parent, width, height, flag1, flag2, number)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
}

KxCommonWebDialog::~KxCommonWebDialog() = default;

void KxCommonWebDialog::init(const QString& url, const QVariantMap& params, const QString& name, bool flag)
{
    platform::testing::changeWebWidget(recordIndex(), [&](platform::testing::WebWidgetRecord& record) {
        record.initialised = true;
        record.url = url;
        record.params = params;
        record.name = name;
        record.initFlag = flag;
    });
    initWebView();
    KWebviewParams view;
    view.url = url;
    view.name = name;
    view.extra = params;
    webView()->init(view);
}

void KxCommonWebDialog::showWindow()
{
    platform::testing::changeWebWidget(recordIndex(),
                                       [](platform::testing::WebWidgetRecord& record) { ++record.shown; });
    show();
    raise();
    activateWindow();
}

bool KxCommonWebDialog::closeButtonVisible() const
{
    return m_closeVisible;
}

QString KxCommonWebDialog::lastMessageName() const
{
    return m_messageName;
}

QString KxCommonWebDialog::lastMessage() const
{
    return m_message;
}

void KxCommonWebDialog::onBoardcastCustomMessage(const QString& name, const QString& message)
{
    m_messageName = name;
    m_message = message;
}

void KxCommonWebDialog::onCloseBtnVisible(bool visible)
{
    m_closeVisible = visible;
}

void KxCommonWebDialog::initWebView()
{
    KxCommonWebDragableWidget::initWebView();
}

} // namespace vmolite
