#pragma once

#include "webbridge/kjcunknownwarp.h"

#include "vmolite/web/ijsextentionobject.h"

// What every extension object keeps for the core: a context pointer and flags.
class KJCExtentionObjBase : public KJCUnknownWarp<IJSExtentionObject>
{
public:
    void* getContext() override;
    void reserved() override;
    void setContext(void* context) override;
    void getFlags(std::uint32_t* flags) override;
    void setFlags(std::uint32_t flags) override;

protected:
    explicit KJCExtentionObjBase(ULONG initialRefs);
    ~KJCExtentionObjBase() override;

private:
    void* m_context = nullptr;
    std::uint32_t m_flags = 0;
};
