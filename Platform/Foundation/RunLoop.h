#pragma once
// Stand-in for the platform's run loop: the main thread's queue of work. Work is posted from any
// thread, each item for a mode; running the loop in a mode performs the items posted for that
// mode or for the common modes, oldest first, and items whose delay has passed. The main loop
// runs until it is stopped.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

enum RunLoopMode
{
    kRunLoopDefaultMode,
    kRunLoopTrackingMode,   // while touches are tracked
    kRunLoopCommonModes,    // posted work of this mode runs in every mode
};

enum RunLoopRunResult
{
    kRunLoopRunFinished,        // nothing of the mode was pending
    kRunLoopRunStopped,         // Stop was called
    kRunLoopRunTimedOut,        // the time ran out with work still waiting for its time
    kRunLoopRunHandledSource,   // one item was performed (returnAfterSourceHandled)
};

class RunLoop
{
public:
    // The main thread's run loop.
    static RunLoop& GetMain();

    // Queues work for the mode, to run once delaySeconds have passed. Any thread.
    void Perform(std::function<void()> work, RunLoopMode mode = kRunLoopDefaultMode, double delaySeconds = 0.0);
    // Queues work for the common modes and waits until the loop's thread has performed it
    // (performSelectorOnMainThread with waitUntilDone). From a thread other than the loop's.
    // False when the loop stopped before the work ran.
    bool PerformAndWait(std::function<void()> work);

    // Runs in the default mode until Stop. The thread that runs it is the loop's thread.
    void Run();
    // Runs in mode for at most seconds (0: only what is due now).
    RunLoopRunResult RunInMode(RunLoopMode mode, double seconds, bool returnAfterSourceHandled);
    // Makes Run return after the item in progress; later posts wait for the next Run. Any thread.
    void Stop();
    bool IsStopped() const;

private:
    struct Item
    {
        std::function<void()> work;
        RunLoopMode mode;
        double due;   // seconds of the engine clock
    };

    // Takes the oldest due item runnable in mode; false when none is due. Fills wait with the
    // seconds until the next item of the mode is due (negative when there is none).
    bool TakeDueItem(RunLoopMode mode, Item& item, double& wait);

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Item> m_Items;
    bool m_Stopped = false;
};
