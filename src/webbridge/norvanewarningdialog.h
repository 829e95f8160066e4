#pragma once

#include <QString>

class KLiteContentDlg;

// Texts a page or a server hands to a dialog are cut to this many characters
// (and an ellipsis) before a widget sees them: laying out megabytes of text
// holds the GUI thread for minutes.
constexpr int kLongestDialogText = 4096;

// `text` as a dialog shows it: cut to kLongestDialogText with a log line naming
// `field` ("title", "content", "button") when it is longer.
QString dialogText(const QString& text, const char* field);

// The warning dialog the reminder and the AI-usage notice are shown in, on the
// host's main window and owned by the caller: the warning icon, the title and
// the content as plain text (both through dialogText), the norvane theme and
// the title bar's drag area. The buttons are the caller's.
KLiteContentDlg* newNorvaneWarningDialog(const QString& title, const QString& content);
