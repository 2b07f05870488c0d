/*
 * A steady-clock thread counts refreshes and posts the target to the run loop; the posted call
 * clears the pending flag, which lets the thread post again. Atomics carry the settings between
 * the two threads. Once invalidated, the link cannot be added again.
 */
#include "Platform/QuartzCore/CADisplayLink.h"

#include <chrono>
#include <cstring>

CADisplayLink::CADisplayLink(std::function<void()> target)
    : m_Target(std::move(target))
{
}

CADisplayLink::~CADisplayLink()
{
    Invalidate();
}

void CADisplayLink::AddToRunLoop(RunLoop& loop, RunLoopMode mode)
{
    if (m_Thread.joinable() || m_Invalidated.load())
        return;
    m_Loop = &loop;
    m_Mode = mode;
    m_Thread = std::thread([this] { TimerThread(); });
}

void CADisplayLink::Invalidate()
{
    m_Invalidated.store(true);
    if (m_Thread.joinable())
        m_Thread.join();
}

void CADisplayLink::TimerThread()
{
    // Refreshes on an absolute schedule, so a late wake-up does not shift the ones after it.
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / kRefreshRate));
    auto next = clock::now() + period;
    long refresh = 0;
    while (!m_Invalidated.load())
    {
        std::this_thread::sleep_until(next);
        next += period;
        const auto now = clock::now();
        // After a stall of more than a period the schedule restarts from now, so missed refreshes
        // are dropped instead of firing in a burst.
        if (next < now)
            next = now + period;
        ++refresh;
        m_Refreshes.store(refresh);
        // The exchange comes last, so the flag is taken only when a fire is posted.
        if (m_Paused.load() || refresh % GetFrameInterval() != 0 || m_FirePending.exchange(true))
            continue;
        m_Loop->Perform([this] {
            if (!m_Invalidated.load() && !m_Paused.load())
                m_Target();
            m_FirePending.store(false);
        }, m_Mode);
    }
}

bool PlatformClassExists(const char* name)
{
    return std::strcmp(name, "CADisplayLink") == 0;
}
