#pragma once

#include <QMainWindow>
#include <QSize>

class QVBoxLayout;

// The host application's main window, where the module's tips, dialogs and widgets show: a label,
// room for what the host places, and a strip along the bottom edge where a text link sits, as in a
// status bar. Pop-ups follow it when it moves.
class HostWindow : public QMainWindow
{
public:
    explicit HostWindow(const QSize& size);

    QWidget* linkStrip() const { return m_linkStrip; }
    // A widget the module delivered, placed below the label as a host's layout would.
    void place(QWidget* widget);

private:
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_linkStrip = nullptr;
};
