#pragma once

#include <QApplication>

// The host's application object. The module reaches the host's services
// through it; instance() is null when there is none (or a test says so).
class KCoreApplication : public QApplication
{
    Q_OBJECT

public:
    KCoreApplication(int& argc, char** argv);
    ~KCoreApplication() override;

    static KCoreApplication* instance();
};
