#pragma once

#include "vmolite/web/kxcommonwebdragablewidget.h"

#include <QString>
#include <QVariantMap>

namespace vmolite {

// A common web widget as a window of its own (over its parent, deleted when
// it closes): init names the page, showWindow puts it on screen. Its page's
// JavaScript interface reaches the two slots through the interface's signals
// once a subclass connects them.
class KxCommonWebDialog : public KxCommonWebDragableWidget
{
    Q_OBJECT

public:
    KxCommonWebDialog(QWidget* parent, int width, int height, bool flag1, bool flag2, int number);
    ~KxCommonWebDialog() override;

    // Sets the view up and loads `url`; `params` and `name` go to the view, `flag` is the suite's.
    void init(const QString& url, const QVariantMap& params, const QString& name, bool flag);
    void showWindow();

    bool closeButtonVisible() const;
    // The last custom message the page sent (name, message).
    QString lastMessageName() const;
    QString lastMessage() const;

public Q_SLOTS:
    void onBoardcastCustomMessage(const QString& name, const QString& message);
    void onCloseBtnVisible(bool visible);

protected:
    void initWebView() override;

private:
    bool m_closeVisible = true;
    QString m_messageName;
    QString m_message;
};

} // namespace vmolite
