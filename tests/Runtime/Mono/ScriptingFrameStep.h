#pragma once
// The frame as the player loop runs it, for tests of code that waits on the frame (coroutines):
// the time update, the delayed calls at the frame-start point, the fixed steps with their
// behaviour pass and delayed calls, the Update and LateUpdate passes each followed by the
// delayed calls of the update passes, and the end-of-frame delayed calls, with the loop's masks.
// Each frame advances the clock by 0.02 s. Owns a time manager and a delayed-call manager in their
// slots for its lifetime.
#include "tests/Support/ManualClock.h"

class DelayedCallManager;
class TimeManager;

class ScriptingFrameStep
{
public:
    ScriptingFrameStep();
    ~ScriptingFrameStep();
    ScriptingFrameStep(const ScriptingFrameStep&) = delete;
    ScriptingFrameStep& operator=(const ScriptingFrameStep&) = delete;

    void RunFrame();
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }
    int GetFrameCount() const { return m_Frames; }
    DelayedCallManager& GetCalls() { return *m_Calls; }
    TimeManager& GetTime() { return *m_Time; }

private:
    ManualClock m_Clock;
    TimeManager* m_Time;
    DelayedCallManager* m_Calls;
    int m_Frames;
};
