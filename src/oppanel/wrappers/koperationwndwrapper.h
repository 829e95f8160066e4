#pragma once

#include "oppanel/wrappers/koperationtipwrapper.h"

#include <QPointer>
#include <QWidget>

class KOperationWnd;

// The wrapper of a "widget" tip. Its show gives false and its result is 0, so
// the proxy ends the request at once; the window reaches the requester later,
// through the tip's widget function, when it is built (null when it fails).
// A configuration the window cannot read is refused: the tip ends with -996
// and the widget function gets null.
class KOperationWndWrapper : public KOperationTipWrapper
{
    Q_OBJECT

public:
    KOperationWndWrapper(const oppanel::TipDataWeakPtr& tipData, QWidget* host, QObject* parent);
    ~KOperationWndWrapper() override;

    bool isShowing() override { return false; }
    bool updateWithConfig(const QJsonObject& config) override;
    void hide() override {}
    bool show() override { return false; }
    void close(const QString& reason) override { Q_UNUSED(reason) }
    int resultCode() override;
    QWidget* widget() override;
    bool showWidget() override { return false; }

public Q_SLOTS:
    void onWindowFinished(bool ok);

private:
    QPointer<QWidget> m_host;
    QPointer<KOperationWnd> m_window;
};
