#pragma once

#include "oppanel/wrappers/kappdialogwrapperbase.h"

#include <QUrl>

#include <memory>

class KPluginLoader;

namespace oppanel {
class KOperationWebPanelDlg;
}

// The wrapper of a web dialog tip ("nps" or "vip_collect"): it loads the
// feedback dialog plug-in, shows the plug-in's page in a web panel placed over
// the tip's parent, and ends the tip when the panel closes (2) or its page
// fails (-993). The first result is the one reported; the wrapper is deleted
// after its panel.
class KAppOperationWebPanelWrapper : public KAppDialogWrapperBase
{
    Q_OBJECT

public:
    static constexpr int kLoadMode = 1;
    static constexpr int kRaise = 100; // the panel sits this much above the parent's centre

    KAppOperationWebPanelWrapper(const oppanel::TipDataWeakPtr& tipData, QObject* parent);
    ~KAppOperationWebPanelWrapper() override;

    bool isShowing() override;
    bool show() override;
    void close(const QString& reason) override;
    int resultCode() override;
    bool showWidget() override;

    // The plug-in's "dialog.html" with the request's query; invalid without a loaded plug-in.
    QUrl pageUrl() const;
    oppanel::KOperationWebPanelDlg* webPanel() const;
    bool isLoading() const;

public Q_SLOTS:
    void onWebPluginLoadSucc();
    void onWebPluginLoadFailed();
    void onDialogClose();
    void onLoadError(bool isMainFrame, qlonglong frameId, const QString& url, const QString& message,
                     int code);

private:
    void loadWebPlugin();
    void createWebPanel();

    class Private;
    std::unique_ptr<Private> d;
};
