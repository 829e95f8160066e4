#pragma once

#include "vmolite/web/kpellumcommoncefwebwidgetjsapi.h"

// The JavaScript interface of the Norvane web dialog's page: which calls it
// may make, and the outcome of an AI tip for the assistant plug-in.
class KNorvaneWebWidgetJsApi : public KPellumCommonCefWebWidgetJsApi
{
    Q_OBJECT

public:
    explicit KNorvaneWebWidgetJsApi(QWidget* container);
    ~KNorvaneWebWidgetJsApi() override;

protected Q_SLOTS:
    void querySupportInterface(KxWebViewJSContext& context);
    void notifyAiTipsResult(KxWebViewJSContext& context);

private:
    void* m_reserved = nullptr;
};
