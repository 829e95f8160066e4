#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// How the host shows one membership mode: its name, tooltip, colours and
// icons. A default entry (a mode the module does not know) has `valid` false,
// `showIcon` true, the mode key and nothing else.
struct VipModeConfig
{
    bool valid = false; // the entry came from the module's display-style file
    bool showIcon = true;
    QString vipMode;
    QString name;
    QString tooltip;
    QColor color;   // text colour
    QColor bgColor; // background colour
    QIcon icon;
    QIcon arrowIcon;
};
