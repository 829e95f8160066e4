#pragma once

class QWidget;

// The suite's platform API proxy: a web widget handed to it offers its page
// the suite's platform calls. Here each hand-over is recorded
// (platform::testing::platformApiRegistrations).
class KPlatformAPIProxy
{
public:
    // The six flags are the suite's; they are recorded as passed.
    void addWebWidget(QWidget* widget, bool flag1, bool flag2, bool flag3, bool flag4, bool flag5,
                      bool flag6);
};

// The process's proxy; never null.
KPlatformAPIProxy* getPlatformAPIProxy();
