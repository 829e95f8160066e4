#pragma once

#include "vmolite/web/kxwebviewasynjsobject.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace vmolite {

// The JavaScript interface every common web widget offers its page: custom
// messages to the widget and the close button's visibility.
class KxCommonJsApi : public KxWebViewAsynJSObject
{
    Q_OBJECT

public:
    // `container`: the web view the interface serves (its Qt parent).
    explicit KxCommonJsApi(QWidget* container);
    ~KxCommonJsApi() override;

    QWidget* container() const;

Q_SIGNALS:
    void boardcastCustomMessage(const QString& name, const QString& message);
    void closeBtnVisible(bool visible);

protected Q_SLOTS:
    void broadcast(KxWebViewJSContext& context);
    void setCloseBtnVisible(KxWebViewJSContext& context);

private:
    QPointer<QWidget> m_container;
};

} // namespace vmolite
