#pragma once

#include <QString>

// One operation button: a dialog button, or the single button of a toast or
// text link. A plain value, read from a button configuration object.
struct OperationButtonConfig
{
    bool listed = false; // read from a dialog's "button_list"
    QString text;        // caption, also the click name in reports
    int jumpMode = 0;    // number of jumpModeName
    QString jumpModeName;
    QString mark;        // corner mark drawn over the button
    int buttonStyle = 0; // button style number; only default-panel buttons have one
    QString style;       // theme class name applied to the button
    QString index;       // position text reported as "btn_index"
    int opaction = 0;    // result code the button forces when above 0
    QString link;        // address opened by the jump
};
