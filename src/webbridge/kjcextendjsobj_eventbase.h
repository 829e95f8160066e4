#pragma once

#include "webbridge/kjcextendjsobj.h"

// The core's event manager of the class, fetched on first need and kept.
template <class T> class KJCExtendJsObj_EventBase : public KJCExtendJsObj<T>
{
public:
    // Null when there is no core.
    IJsEventManager* eventManager()
    {
        if (m_eventManager)
            return m_eventManager;
        IJSCore* core = vmolite::GetVMOJSCore();
        if (!core)
            return nullptr;
        m_eventManager = core->eventManager(this->getClassId());
        return m_eventManager;
    }

protected:
    explicit KJCExtendJsObj_EventBase(ULONG initialRefs)
        : KJCExtendJsObj<T>(initialRefs)
    {}

    void forgetEventManager() { m_eventManager = nullptr; }

private:
    IJsEventManager* m_eventManager = nullptr;
};
