/*
 * Posted work waits in one deque under m_Mutex until the thread inside Run or RunInMode takes it
 * out through TakeDueItem and calls it with the mutex released. Perform and Stop change the shared
 * state and then signal m_Changed, which wakes a sleeping loop to look again. PerformAndWait
 * builds on Perform and blocks on a completion of its own. Run clears the stop flag as it starts,
 * whereas RunInMode leaves it as found and reports kRunLoopRunStopped while it is set.
 */
#include "Platform/Foundation/RunLoop.h"

#include "Platform/Linux/Clock.h"

#include <chrono>
#include <memory>

RunLoop& RunLoop::GetMain()
{
    static RunLoop loop;
    return loop;
}

void RunLoop::Perform(std::function<void()> work, RunLoopMode mode, double delaySeconds)
{
    const double due = GetTimeSinceStartup() + (delaySeconds > 0.0 ? delaySeconds : 0.0);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Items.push_back(Item{ std::move(work), mode, due });
    }
    m_Changed.notify_all();
}

bool RunLoop::PerformAndWait(std::function<void()> work)
{
    // Shared with the queued item, which may outlive this call when the loop stops first.
    struct Completion
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    auto completion = std::make_shared<Completion>();
    Perform([completion, work = std::move(work)] {
        work();
        std::lock_guard<std::mutex> lock(completion->mutex);
        completion->done = true;
        completion->changed.notify_all();
    }, kRunLoopCommonModes);

    // The loop may stop without running it: look again now and then.
    std::unique_lock<std::mutex> lock(completion->mutex);
    while (!completion->done)
    {
        // Waiting releases the completion's mutex, so the work can set done. The flag is read once
        // more after a stop, as the work may have finished in between.
        if (completion->changed.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout && IsStopped())
            return completion->done;
    }
    return true;
}

// The caller must hold m_Mutex. One scan finds both the item to take and, when none is due, how
// long the caller may sleep: with items 0.5 and 2 seconds away, wait becomes 0.5.
bool RunLoop::TakeDueItem(RunLoopMode mode, Item& item, double& wait)
{
    const double now = GetTimeSinceStartup();
    wait = -1.0;
    // Of the work that is due, the one that fell due first (the first queued of equals): work
    // that fell due while the loop was busy runs in the order it fell due.
    auto earliest = m_Items.end();
    for (auto it = m_Items.begin(); it != m_Items.end(); ++it)
    {
        if (it->mode != mode && it->mode != kRunLoopCommonModes)
            continue;
        if (it->due <= now)
        {
            if (earliest == m_Items.end() || it->due < earliest->due)
                earliest = it;
            continue;
        }
        const double left = it->due - now;
        if (wait < 0.0 || left < wait)
            wait = left;
    }
    if (earliest == m_Items.end())
        return false;
    item = std::move(*earliest);
    m_Items.erase(earliest);
    return true;
}

void RunLoop::Run()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopped = false;
    }
    for (;;)
    {
        Item item;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            double wait = 0.0;
            // The stop flag is tested first, so a stopped loop takes nothing out of the queue and
            // the work stays for a later run.
            while (!m_Stopped && !TakeDueItem(kRunLoopDefaultMode, item, wait))
            {
                if (wait < 0.0)
                    m_Changed.wait(lock);
                else
                    m_Changed.wait_for(lock, std::chrono::duration<double>(wait));
            }
            if (m_Stopped)
                return;
        }
        // Called without the mutex, so the work may itself call Perform or Stop.
        item.work();
    }
}

RunLoopRunResult RunLoop::RunInMode(RunLoopMode mode, double seconds, bool returnAfterSourceHandled)
{
    const double end = GetTimeSinceStartup() + seconds;
    bool handled = false;
    for (;;)
    {
        Item item;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            double wait = 0.0;
            while (!m_Stopped && !TakeDueItem(mode, item, wait))
            {
                const double left = end - GetTimeSinceStartup();
                // Nothing of this mode is queued, not even for later, so it returns at once
                // instead of sitting out the remaining seconds.
                if (wait < 0.0)
                    return handled && !returnAfterSourceHandled ? kRunLoopRunTimedOut : kRunLoopRunFinished;
                if (left <= 0.0)
                    return kRunLoopRunTimedOut;
                // Sleeps to the nearer of the next due time and the end: with 2 seconds to the
                // item and 0.5 left, it sleeps 0.5 and then times out.
                m_Changed.wait_for(lock, std::chrono::duration<double>(wait < left ? wait : left));
            }
            if (m_Stopped)
                return kRunLoopRunStopped;
        }
        item.work();
        handled = true;
        if (returnAfterSourceHandled)
            return kRunLoopRunHandledSource;
    }
}

void RunLoop::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopped = true;
    }
    m_Changed.notify_all();
}

bool RunLoop::IsStopped() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stopped;
}
