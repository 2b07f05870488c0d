/*
 * Drives the scripting attach and detach calls from several threads in a fixed order and checks
 * the slot limit, nesting and return values. Each StepThread keeps one native thread alive between
 * steps, so attach state tied to a thread carries over from one step to the next. Do hands over a
 * step and blocks until it has run, so the steps of a test follow each other strictly even though
 * they run on different threads.
 */
#include "Runtime/Mono/ScriptingThreadAttach.h"

#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// A thread that runs the steps it is given one at a time, on request, and reports each result.
class StepThread
{
public:
    StepThread() : m_Thread([this] { Run(); }) {}
    ~StepThread()
    {
        // An empty last step makes Run return; without it the join would wait for ever.
        Do([] { return 0; }, true);
        m_Thread.join();
    }

    int Do(std::function<int()> step, bool last = false)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Step = std::move(step);
        m_Last = last;
        m_HasStep = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return !m_HasStep; });
        return m_Result;
    }

private:
    void Run()
    {
        for (;;)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Changed.wait(lock, [this] { return m_HasStep; });
            // The step runs with the mutex held, so it must not call Do on the same StepThread.
            m_Result = m_Step();
            m_HasStep = false;
            const bool last = m_Last;
            m_Changed.notify_all();
            if (last)
                return;
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::function<int()> m_Step;
    bool m_HasStep = false;
    bool m_Last = false;
    int m_Result = 0;
    // Declared last so that the mutex, condition variable and flags are initialized before the new
    // thread enters Run.
    std::thread m_Thread;
};

int Attach()
{
    return AttachCurrentThreadToScripting(mono_get_root_domain());
}

int Detach()
{
    return DetachCurrentThreadFromScripting();
}
}

TEST(ScriptingThreadAttachTest, AFifthThreadIsRefusedUntilASlotIsFreed)
{
    EnsureTestScriptingRuntime();
    std::vector<std::unique_ptr<StepThread>> threads;
    for (int i = 0; i < kScriptingAttachSlots + 1; ++i)
        threads.push_back(std::make_unique<StepThread>());

    for (int i = 0; i < kScriptingAttachSlots; ++i)
        EXPECT_NE(threads[i]->Do(Attach), 0) << "thread " << i;
    StepThread& fifth = *threads[kScriptingAttachSlots];
    EXPECT_EQ(fifth.Do(Attach), 0);
    EXPECT_EQ(fifth.Do(Detach), 0);

    // Nested attach: one detach keeps the slot.
    EXPECT_NE(threads[1]->Do(Attach), 0);
    EXPECT_EQ(threads[1]->Do(Detach), 1);
    EXPECT_EQ(fifth.Do(Attach), 0);
    // The last detach frees it for the fifth thread.
    EXPECT_EQ(threads[1]->Do(Detach), 1);
    EXPECT_EQ(threads[1]->Do(Detach), 0);
    EXPECT_NE(fifth.Do(Attach), 0);

    EXPECT_EQ(fifth.Do(Detach), 1);
    // Give back the remaining slots so that later tests in the process can attach; thread 1 has
    // already released its own.
    for (int i = 0; i < kScriptingAttachSlots; ++i)
    {
        if (i == 1)
            continue;
        EXPECT_EQ(threads[i]->Do(Detach), 1) << "thread " << i;
    }
    threads.clear();
}

TEST(ScriptingThreadAttachTest, AThreadNeverAttachedDetachesNothing)
{
    EnsureTestScriptingRuntime();
    StepThread thread;
    EXPECT_EQ(thread.Do(Detach), 0);
}
