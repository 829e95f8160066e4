#pragma once

#include <QtGlobal>

// The arrow over whatever cursor the host widget below shows, while the mouse
// is over a bar laid on it: set once on enter, given back on leave or when the
// bar goes while the mouse is still over it.
class KHoverArrowCursor
{
public:
    KHoverArrowCursor() = default;
    ~KHoverArrowCursor();

    void enter();
    void leave();
    bool isSet() const { return m_set; }

private:
    Q_DISABLE_COPY(KHoverArrowCursor)

    bool m_set = false;
};
