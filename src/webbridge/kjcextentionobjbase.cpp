/*
 * Stores the context pointer and flags of an extension object and returns them unchanged; the
 * pointer is only kept, never followed or freed here.
 */
#include "webbridge/kjcextentionobjbase.h"

KJCExtentionObjBase::KJCExtentionObjBase(ULONG initialRefs)
    : KJCUnknownWarp<IJSExtentionObject>(initialRefs)
{}

KJCExtentionObjBase::~KJCExtentionObjBase() = default;

void* KJCExtentionObjBase::getContext()
{
    return m_context;
}

void KJCExtentionObjBase::reserved() {}

void KJCExtentionObjBase::setContext(void* context)
{
    m_context = context;
}

void KJCExtentionObjBase::getFlags(std::uint32_t* flags)
{
    // A null destination is ignored.
    if (flags)
        *flags = m_flags;
}

void KJCExtentionObjBase::setFlags(std::uint32_t flags)
{
    m_flags = flags;
}
