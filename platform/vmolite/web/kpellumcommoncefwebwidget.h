#pragma once

#include "vmolite/web/kxcommonwebdialog.h"

// The suite's web dialog over its embedded browser.
class KPellumCommonCefWebWidget : public vmolite::KxCommonWebDialog
{
    Q_OBJECT

public:
    KPellumCommonCefWebWidget(QWidget* parent, int width, int height, bool flag1, bool flag2, int number);
    ~KPellumCommonCefWebWidget() override;
};
