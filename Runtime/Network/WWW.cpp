#include "Runtime/Network/WWW.h"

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
