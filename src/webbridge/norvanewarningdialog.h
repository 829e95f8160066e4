#pragma once

#include <QString>

class KLiteContentDlg;

// The warning dialog the reminder and the AI-usage notice are shown in, on the
// host's main window and owned by the caller: the warning icon, the title and
// the content as plain text, the norvane theme and the title bar's drag area.
// The buttons are the caller's.
KLiteContentDlg* newNorvaneWarningDialog(const QString& title, const QString& content);
