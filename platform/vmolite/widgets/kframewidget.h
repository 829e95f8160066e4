#pragma once

#include "vmolite/widgets/klitewidgetbase.h"

// A frame-like top-level panel of the suite: frameless and translucent, so
// that the panel draws its own frame and shadow.
class KFrameWidget : public KLiteWidgetBase
{
    Q_OBJECT

public:
    explicit KFrameWidget(QWidget* parent = nullptr,
                          Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint);
};
