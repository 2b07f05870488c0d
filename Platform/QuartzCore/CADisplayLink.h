#pragma once
// Stand-in for the display link: a timer tied to a 60 Hz display refresh that calls its target on
// the run loop it was added to, every frameInterval-th refresh. A timer thread stands in for the
// refresh; a fire is posted only when the previous one has run, so a slow target skips refreshes
// instead of queueing them. Created, configured and invalidated on the loop's thread.
#include "Platform/Foundation/RunLoop.h"

#include <atomic>
#include <functional>
#include <thread>

class CADisplayLink
{
public:
    static constexpr double kRefreshRate = 60.0;

    // displayLinkWithTarget:selector:
    explicit CADisplayLink(std::function<void()> target);
    // Invalidates.
    ~CADisplayLink();
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    // Refreshes per call, at least 1.
    int GetFrameInterval() const { return m_FrameInterval.load(); }
    void SetFrameInterval(int interval) { m_FrameInterval.store(interval < 1 ? 1 : interval); }
    bool IsPaused() const { return m_Paused.load(); }
    void SetPaused(bool paused) { m_Paused.store(paused); }

    // Starts firing into the loop (the common modes when mode is kRunLoopCommonModes).
    void AddToRunLoop(RunLoop& loop, RunLoopMode mode);
    // Stops the timer for good (joins its thread).
    void Invalidate();
    // Refreshes the timer thread has seen since the link was added, paused or not (tests wait on
    // it instead of on time). Any thread.
    long GetRefreshCount() const { return m_Refreshes.load(); }

private:
    void TimerThread();

    std::function<void()> m_Target;
    RunLoop* m_Loop = nullptr;
    RunLoopMode m_Mode = kRunLoopCommonModes;
    std::atomic<int> m_FrameInterval{1};
    std::atomic<bool> m_Paused{false};
    std::atomic<bool> m_FirePending{false};
    std::atomic<bool> m_Invalidated{false};
    std::atomic<long> m_Refreshes{0};
    std::thread m_Thread;
};

// Whether the platform has a class of this name (the runtime's class lookup by name): the shell
// asks for "CADisplayLink" before it makes one.
bool PlatformClassExists(const char* name);
