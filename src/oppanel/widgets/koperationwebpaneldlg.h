#pragma once

#include "vmolite/web/kcefviewwidget.h"

namespace oppanel {

// The frameless window of a web dialog tip: the feedback plug-in's page in an
// embedded browser view with a shadow border. It logs the browser's progress
// and shows itself once its page loaded; its wrapper listens to sigClose and
// sigLoadError. It deletes itself when closed.
class KOperationWebPanelDlg : public KCefViewWidget
{
    Q_OBJECT

public:
    explicit KOperationWebPanelDlg(QWidget* parent = nullptr);
    ~KOperationWebPanelDlg() override;

public Q_SLOTS:
    void onBrowserCreated();
    void onLoadFinished(bool ok);
};

} // namespace oppanel
