#include "webbridge/knorvanewebdialog.h"

#include "webbridge/knorvanewebwidgetjsapi.h"

#include "vmolite/facades/kplatformapiproxy.h"

KNorvaneWebDialog::KNorvaneWebDialog(QWidget* parent, int width, int height, bool flag1, bool flag2,
                                     int number)
    : KPellumCommonCefWebWidget(parent, width, height, flag1, flag2, number)
{
    getPlatformAPIProxy()->addWebWidget(this, true, true, true, true, false, false);
}

KNorvaneWebDialog::~KNorvaneWebDialog() = default;

vmolite::KxCommonJsApi* KNorvaneWebDialog::createJsApi()
{
    // String-based connections are checked only at run time, so a changed signature compiles but
    // leaves the slot uncalled.
    auto* api = new KNorvaneWebWidgetJsApi(webViewContainer());
    // By signature: the page's messages and close-button wishes reach the dialog's inherited slots.
    connect(api, SIGNAL(boardcastCustomMessage(const QString&, const QString&)), this,
            SLOT(onBoardcastCustomMessage(const QString&, const QString&)));
    connect(api, SIGNAL(closeBtnVisible(bool)), this, SLOT(onCloseBtnVisible(bool)));
    return api;
}

bool KNorvaneWebDialog::showLoadingPage() const
{
    return false;
}

void KNorvaneWebDialog::initWebView()
{
    // Names KxCommonWebDialog directly, so an override in KPellumCommonCefWebWidget would not run.
    vmolite::KxCommonWebDialog::initWebView();
}
