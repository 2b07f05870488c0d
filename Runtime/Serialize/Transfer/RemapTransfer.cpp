/*
 * Maintains the meta flags in effect during a remap as a stack of running ORs, with the top
 * cached.
 */
#include "Runtime/Serialize/Transfer/RemapTransfer.h"

#include <cassert>

RemapTransfer::RemapTransfer(uint32_t flags, bool writeBack)
    : TransferBase(flags)
    , m_WriteBack(writeBack)
    , m_MetaFlagStack(kMemSerializationTemp)
{
    m_MetaFlagStack.reserve(4);
    m_MetaFlagStack.push_back(0);
}

void RemapTransfer::PushMetaFlag(uint32_t flags)
{
    m_CachedMetaFlags |= flags;
    // Pushing 0x40 and then 0x1 stacks 0, 0x40, 0x41, so one pop restores 0x40.
    m_MetaFlagStack.push_back(m_CachedMetaFlags);
}

void RemapTransfer::PopMetaFlag()
{
    assert(m_MetaFlagStack.size() > 1 && "PopMetaFlag without a matching PushMetaFlag");
    if (m_MetaFlagStack.size() <= 1)
        return;
    m_MetaFlagStack.pop_back();
    m_CachedMetaFlags = m_MetaFlagStack.back();
}
