#pragma once

#include "vmolite/widgets/klitewidgetbase.h"

// A themed widget that the suite's action system can click (onActionClicked).
class KLiteWidget : public KLiteWidgetBase
{
    Q_OBJECT

public:
    explicit KLiteWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

Q_SIGNALS:
    void actionClicked();

public Q_SLOTS:
    // Called by the suite's action records when the widget's action runs.
    virtual void onActionClicked();
};
