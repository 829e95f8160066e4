#pragma once

#include "vmolite/web/kxwebviewjscontext.h"

#include <QObject>
#include <QString>

// The receiving end of a page's calls: a call reaches the slot of the
// method's name taking a KxWebViewJSContext&, at once, on the GUI thread.
class KxWebViewJSApiHandler : public QObject
{
    Q_OBJECT

public:
    explicit KxWebViewJSApiHandler(QObject* parent = nullptr);
    ~KxWebViewJSApiHandler() override;

    // False when there is no slot of that name; the reply then stays empty.
    bool handleCall(KxWebViewJSContext& context);
};
