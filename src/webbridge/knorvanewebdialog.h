#pragma once

#include "vmolite/web/kpellumcommoncefwebwidget.h"

// The web dialog an information or reminder button opens for an inner page;
// its page gets the Norvane web interface (KNorvaneWebWidgetJsApi).
class KNorvaneWebDialog : public KPellumCommonCefWebWidget
{
    Q_OBJECT

public:
    KNorvaneWebDialog(QWidget* parent, int width, int height, bool flag1, bool flag2, int number);
    ~KNorvaneWebDialog() override;

protected:
    vmolite::KxCommonJsApi* createJsApi() override;
    bool showLoadingPage() const override;
    void initWebView() override;
};
