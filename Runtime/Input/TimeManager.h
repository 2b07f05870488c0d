#pragma once
// TimeManager: the engine's clocks. A frame clock advanced once per frame (scaled by the time
// scale, bounded by the maximum step), a fixed-step clock the player loop advances in whole
// steps until it catches up with the frame clock, and the active record that readers see (the
// fixed clock during a fixed step, the frame clock otherwise). Times are seconds as doubles,
// deltas seconds as floats. Real time comes from the engine clock (Platform/Linux/Clock.h), or,
// with a fixed real-time step, from a clock that every Update advances by exactly that step.
// Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>

// One clock's state. 32 bytes.
struct TimeHolder
{
    double m_CurFrameTime;      // s, time of the current frame or fixed step
    double m_LastFrameTime;     // s, time of the previous one
    float m_DeltaTime;          // s, current - last
    float m_SmoothDeltaTime;    // s
    float m_SmoothingWeight;    // 0 after a reset, grows towards 1
    float m_InvDeltaTime;       // 1/s; 1 when the delta is too small to invert
};

// 1 / delta when delta > 0.00001, else 1.
float CalcInvDeltaTime(float delta);

class TimeManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(TimeManager);

    TimeManager(MemLabelId label, ObjectCreationMode mode);
    ~TimeManager() override;

    // Fixed smoothed delta and inverse delta follow the loaded fixed delta.
    void AfterLoad(AfterLoadMode mode) override;
    // Fixed delta into [0.0001, 10]; the maximum step at least the fixed delta; a time scale
    // that is not finite becomes 1 (with a warning).
    void CheckConsistency() override;
    int GetClassID() const override { return kClassID; }

    // "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale".
    DECLARE_OBJECT_SERIALIZE()

    // Once per frame at the start of the player loop: advances the frame clock.
    virtual void Update();

    // Both clocks to 0, the first-frame flags set, the frame counts 0, the real-time origin now.
    void ResetTime();
    // Asked by the player loop before each fixed step: true when one more fixed step fits below
    // the frame time (the active record is then the fixed clock), false when the frame has
    // caught up (the active record is the frame clock again). After kMostFixedStepsPerFrame
    // steps granted in a row it answers false and moves the fixed clock to the frame time, with
    // a warning the first time in the process.
    bool StepFixedTime();
    // Far above what ordinary settings ask for: the default fixed step and maximum step need 17
    // per unit of time scale, the shortest fixed step (0.0001 s) 3334 at time scale 1.
    static constexpr int kMostFixedStepsPerFrame = 10000;
    // Sets the frame clock to time and makes it the active record.
    void SetTime(double time);
    // The next Update advances by exactly 0.02 * time scale.
    void SetFirstFrameAfterPause() { m_FirstFrameAfterPause = true; }
    // Time since level load counts from the current frame time; the next Update stands still.
    void DidFinishLoadingLevel();

    // Real seconds since the last reset.
    double GetRealtimeSinceStartup() const;

    // Readers of the active record.
    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurFrameTime + m_LevelLoadOffset; }

    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    // Takes effect as is; CheckConsistency applies the clamps.
    void SetFixedDeltaTime(float delta) { m_FixedTime.m_DeltaTime = delta; }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    void SetMaximumTimestep(float step) { m_MaximumTimestep = step; }
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }

    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    bool IsUsingFixedTimeStep() const { return m_IsInsideFixedStep; }

    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }
    const TimeHolder& GetFixedTime() const { return m_FixedTime; }

    static void RegisterClass();

private:
    // Smoothing and activation shared by SetTime and the real-clock path of Update.
    void FinishFrameClockStep();

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;
    int32_t m_FrameCount;
    int32_t m_RenderFrameCount;
    double m_ZeroTime;          // real time that is time 0 of the frame clock
    double m_StartupTime;       // real time of the last reset
    double m_LevelLoadOffset;   // minus the frame time at the last level load
    bool m_IsInsideFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;
    int32_t m_FixedStepsGranted;   // steps granted since StepFixedTime last answered false
};

// The real time the time manager reads (its "now", and real time since start-up): the engine
// clock, or with a fixed real-time step of seconds > 0 (the player's -fixed-step) a clock that
// starts at 0, keeps its reading when the step changes, and that every TimeManager::Update
// advances by exactly the step, so that runs of the same frames see the same times. 0 goes back
// to the engine clock. Nothing else reads the stepped clock: loading budgets, frame pacing and
// statistics keep the engine clock.
void SetFixedRealTimeStep(double seconds);
double GetFixedRealTimeStep();
double GetTimeManagerRealTime();
// The same real time in whole milliseconds, as a 32-bit count that wraps: the game's tick count
// (the native entry "_playerTickCount"), stepped with the time manager under a fixed step.
int32_t GetTimeManagerTickCount();

// The time manager of the manager table; the caller knows it exists.
TimeManager& GetTimeManager();
// The time manager, or null when the slot is empty.
TimeManager* GetTimeManagerPtr();
