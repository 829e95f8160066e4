#pragma once

#include "vmolite/web/kxcommonjsapi.h"

// The JavaScript interface of the suite's embedded-browser web widgets.
class KPellumCommonCefWebWidgetJsApi : public vmolite::KxCommonJsApi
{
    Q_OBJECT

public:
    explicit KPellumCommonCefWebWidgetJsApi(QWidget* container);
    ~KPellumCommonCefWebWidgetJsApi() override;
};
