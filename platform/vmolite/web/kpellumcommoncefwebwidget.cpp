#include "vmolite/web/kpellumcommoncefwebwidget.h"

KPellumCommonCefWebWidget::KPellumCommonCefWebWidget(QWidget* parent, int width, int height, bool flag1,
                                                     bool flag2, int number)
    : vmolite::KxCommonWebDialog(parent, width, height, flag1, flag2, number)
{}

KPellumCommonCefWebWidget::~KPellumCommonCefWebWidget() = default;
