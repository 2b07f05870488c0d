#include "Runtime/Input/TimeManager.h"

#include "Platform/Linux/Clock.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr float kDefaultFixedDeltaTime = 0.02f;
    constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
    constexpr float kMinimumFixedDeltaTime = 0.0001f;
    constexpr float kMaximumFixedDeltaTime = 10.0f;
    // The step of the first frame after a pause (and of the frame clock right after a reset).
    constexpr double kPauseStep = 0.02;
    // A frame shorter than this still advances time by it.
    constexpr double kMinimumFrameStep = 0.00001;
    constexpr float kSmoothingFactor = 0.2f;
    // Meta flag of the three settings in the type tree.
    constexpr uint32_t kTimeSettingMetaFlags = 2048;

    void ClearTimeHolder(TimeHolder& holder)
    {
        std::memset(&holder, 0, sizeof(holder));
    }

    // The fixed real-time step (0: none) and the stepped clock it advances, seconds from 0.
    double s_FixedRealTimeStep = 0.0;
    double s_SteppedRealTime = 0.0;
}

void SetFixedRealTimeStep(double seconds)
{
    s_FixedRealTimeStep = seconds > 0.0 ? seconds : 0.0;
}

double GetFixedRealTimeStep()
{
    return s_FixedRealTimeStep;
}

double GetTimeManagerRealTime()
{
    return s_FixedRealTimeStep > 0.0 ? s_SteppedRealTime : GetTimeSinceStartup();
}

int32_t GetTimeManagerTickCount()
{
    const double milliseconds = std::floor(GetTimeManagerRealTime() * 1000.0 + 0.5);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(milliseconds)));
}

float CalcInvDeltaTime(float delta)
{
    return delta > 0.00001f ? 1.0f / delta : 1.0f;
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    ClearTimeHolder(m_FixedTime);
    ClearTimeHolder(m_DynamicTime);
    ClearTimeHolder(m_ActiveTime);
    m_FirstFrameAfterReset = false;
    m_FirstFrameAfterPause = false;
    m_FirstFixedFrameAfterReset = false;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_ZeroTime = 0.0;
    m_StartupTime = 0.0;
    m_LevelLoadOffset = 0.0;
    m_IsInsideFixedStep = false;
    m_TimeScale = 1.0f;
    m_FixedTime.m_DeltaTime = kDefaultFixedDeltaTime;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    m_FixedStepsGranted = 0;
    ResetTime();
}

TimeManager::~TimeManager() = default;

void TimeManager::AfterLoad(AfterLoadMode mode)
{
    GlobalGameManager::AfterLoad(mode);
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // Written so that a NaN read from a file ends at the lower bound too.
    if (!(m_FixedTime.m_DeltaTime >= kMinimumFixedDeltaTime))
        m_FixedTime.m_DeltaTime = kMinimumFixedDeltaTime;
    if (m_FixedTime.m_DeltaTime > kMaximumFixedDeltaTime)
        m_FixedTime.m_DeltaTime = kMaximumFixedDeltaTime;
    if (!(m_MaximumTimestep >= m_FixedTime.m_DeltaTime))
        m_MaximumTimestep = m_FixedTime.m_DeltaTime;
    // A time scale that is not a number or infinite would make the frame clock itself not a
    // number or infinite; finite ones, however large, are kept (the fixed-step ceiling bounds
    // them).
    if (!std::isfinite(m_TimeScale))
    {
        WarningString(FormatString("TimeManager: the stored time scale %g is not a finite number; the time scale 1 is kept.",
                                   static_cast<double>(m_TimeScale)));
        m_TimeScale = 1.0f;
    }
}

void TimeManager::ResetTime()
{
    m_DynamicTime.m_CurFrameTime = 0.0;
    m_DynamicTime.m_LastFrameTime = 0.0;
    if (IsWorldRunning())
    {
        m_DynamicTime.m_DeltaTime = static_cast<float>(kPauseStep);
        m_DynamicTime.m_InvDeltaTime = static_cast<float>(1.0 / kPauseStep);
    }
    else
    {
        m_DynamicTime.m_DeltaTime = 0.0f;
        m_DynamicTime.m_InvDeltaTime = 0.0f;
    }
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_DynamicTime.m_SmoothingWeight = 0.0f;

    m_FixedTime.m_CurFrameTime = 0.0;
    m_FixedTime.m_LastFrameTime = 0.0;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_ActiveTime = m_DynamicTime;
    m_IsInsideFixedStep = false;

    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    const double now = GetTimeManagerRealTime();
    m_ZeroTime = now;
    m_StartupTime = now;
    m_LevelLoadOffset = 0.0;
}

void TimeManager::FinishFrameClockStep()
{
    TimeHolder& clock = m_DynamicTime;
    if (clock.m_CurFrameTime == 0.0)
    {
        clock.m_DeltaTime = static_cast<float>(kPauseStep);
        clock.m_InvDeltaTime = static_cast<float>(1.0 / kPauseStep);
    }
    else
    {
        clock.m_InvDeltaTime = CalcInvDeltaTime(clock.m_DeltaTime);
    }

    // With a weight of 0 (after a reset) the first smoothed delta is the delta itself.
    clock.m_SmoothingWeight = clock.m_SmoothingWeight * (1.0f - kSmoothingFactor) + kSmoothingFactor;
    const float newWeight = kSmoothingFactor / clock.m_SmoothingWeight;
    clock.m_SmoothDeltaTime = clock.m_DeltaTime * newWeight + (1.0f - newWeight) * clock.m_SmoothDeltaTime;

    m_ActiveTime = clock;
    m_IsInsideFixedStep = false;
}

void TimeManager::SetTime(double time)
{
    m_DynamicTime.m_LastFrameTime = m_DynamicTime.m_CurFrameTime;
    m_DynamicTime.m_CurFrameTime = time;
    m_DynamicTime.m_DeltaTime = static_cast<float>(time - m_DynamicTime.m_LastFrameTime);
    FinishFrameClockStep();
    // The next real-time measurement counts from this step.
    m_ZeroTime = GetTimeManagerRealTime() - m_DynamicTime.m_CurFrameTime;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    // A fixed real-time step: every frame, also the ones that do not read it, moves the clock on.
    if (s_FixedRealTimeStep > 0.0)
        s_SteppedRealTime += s_FixedRealTimeStep;

    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }

    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        SetTime(m_DynamicTime.m_CurFrameTime + kPauseStep * m_TimeScale);
        m_ActiveTime.m_SmoothingWeight = 0.0f;
        m_DynamicTime.m_SmoothingWeight = 0.0f;
        return;
    }

    const double now = GetTimeManagerRealTime();
    const double elapsed = (now - m_ZeroTime) - m_DynamicTime.m_CurFrameTime;

    if (elapsed > m_MaximumTimestep)
    {
        SetTime(m_DynamicTime.m_CurFrameTime + static_cast<double>(m_MaximumTimestep) * m_TimeScale);
    }
    else if (elapsed < kMinimumFrameStep)
    {
        SetTime(m_DynamicTime.m_CurFrameTime + kMinimumFrameStep * m_TimeScale);
    }
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        // Unscaled time follows the real clock itself, so it cannot drift; the zero time stays.
        m_DynamicTime.m_LastFrameTime = m_DynamicTime.m_CurFrameTime;
        m_DynamicTime.m_CurFrameTime = now - m_ZeroTime;
        m_DynamicTime.m_DeltaTime = static_cast<float>(elapsed);
        FinishFrameClockStep();
    }
    else
    {
        SetTime(m_DynamicTime.m_CurFrameTime + elapsed * m_TimeScale);
    }
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.m_CurFrameTime + static_cast<double>(m_FixedTime.m_DeltaTime);
    if (next > m_DynamicTime.m_CurFrameTime)
    {
        if (!m_FirstFixedFrameAfterReset)
        {
            m_ActiveTime = m_DynamicTime;
            m_IsInsideFixedStep = false;
            m_FixedStepsGranted = 0;
            return false;
        }
        // The first step after a reset runs at the unadvanced fixed time.
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    }
    else if (m_FixedStepsGranted >= kMostFixedStepsPerFrame)
    {
        // A frame clock this far ahead (a huge time scale, or times so large that a fixed step
        // no longer changes them) would keep the loop stepping for ever: the fixed clock skips
        // to the frame time instead.
        static bool s_Reported = false;
        if (!s_Reported)
        {
            s_Reported = true;
            WarningString(FormatString("TimeManager: %d fixed steps in one frame did not reach the frame time (time scale %g, fixed "
                                       "step %g s); the fixed clock skips to the frame time. Reported once.",
                                       kMostFixedStepsPerFrame, static_cast<double>(m_TimeScale),
                                       static_cast<double>(m_FixedTime.m_DeltaTime)));
        }
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
        m_FixedTime.m_CurFrameTime = m_DynamicTime.m_CurFrameTime;
        m_ActiveTime = m_DynamicTime;
        m_IsInsideFixedStep = false;
        m_FixedStepsGranted = 0;
        return false;
    }
    else
    {
        m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
        if (!m_FirstFixedFrameAfterReset)
            m_FixedTime.m_CurFrameTime = next;
    }

    m_ActiveTime = m_FixedTime;
    m_IsInsideFixedStep = true;
    m_FirstFixedFrameAfterReset = false;
    ++m_FixedStepsGranted;
    return true;
}

void TimeManager::DidFinishLoadingLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return GetTimeManagerRealTime() - m_StartupTime;
}

void TimeManager::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "TimeManager", sizeof(TimeManager),
                              &ProduceObject<TimeManager>, false);
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep", kTimeSettingMetaFlags);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kTimeSettingMetaFlags);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kTimeSettingMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetGameManager(kTimeManagerSlot));
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(FindGameManager(kTimeManagerSlot));
}
