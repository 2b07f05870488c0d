#include "Runtime/Network/WWW.h"

namespace
{
    std::atomic<long> s_StallSeconds{kDefaultWWWStallSeconds};
}

void SetWWWStallSeconds(long seconds)
{
    s_StallSeconds.store(seconds < 1 ? 1 : seconds, std::memory_order_relaxed);
}

long GetWWWStallSeconds()
{
    return s_StallSeconds.load(std::memory_order_relaxed);
}

void WWW::Retain()
{
    m_Counter.fetch_add(1, std::memory_order_relaxed);
}

void WWW::Release()
{
    // The counter starts at 0 and the creator's first Retain makes it 1.
    if (m_Counter.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete this;
}
