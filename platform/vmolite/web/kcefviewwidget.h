#pragma once

#include "vmolite/web/kwebviewparams.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// The embedded browser view. There is no browser engine here: the view draws
// the address it shows, records every address it was asked to load and, on a
// later turn of the event loop, reports the load the way a browser would:
// sigBrowserCreated, then sigLoadFinished(true) for an http(s), file or qrc
// address, else sigLoadError and sigLoadFinished(false).
class KCefViewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KCefViewWidget(QWidget* parent = nullptr);
    ~KCefViewWidget() override;

    void init(const KWebviewParams& params);
    KWebviewParams params() const;
    void loadUrl(const QString& url);
    QString url() const;

    void setGroupName(const QString& name);
    QString groupName() const;
    // Shown until the page finished loading; the view takes it.
    void setLoadingPage(QWidget* page);
    QWidget* loadingPage() const;
    bool isLoaded() const;

    // What the page does when it closes its window (the page's own close).
    void requestClose();
    // What the browser does when the page fails after all (a lost connection, a failing
    // redirect): on a later turn sigLoadError, then sigLoadFinished(false).
    void reportLoadError();

Q_SIGNALS:
    void sigBrowserCreated(int browserId);
    void sigLoadFinished(bool ok);
    void sigLoadError(bool isMainFrame, qint64 frameId, const QString& url, const QString& message, int code);
    void sigClose();

protected:
    // Called when the page asks to close; emits sigClose and closes the view.
    virtual void onClose();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void finishLoad(int generation);
    void failLoad();

    class Private;
    std::unique_ptr<Private> d;
};
