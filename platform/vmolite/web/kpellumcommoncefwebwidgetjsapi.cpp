#include "vmolite/web/kpellumcommoncefwebwidgetjsapi.h"

KPellumCommonCefWebWidgetJsApi::KPellumCommonCefWebWidgetJsApi(QWidget* container)
    : vmolite::KxCommonJsApi(container)
{}

KPellumCommonCefWebWidgetJsApi::~KPellumCommonCefWebWidgetJsApi() = default;
