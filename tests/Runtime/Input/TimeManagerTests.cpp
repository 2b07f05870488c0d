#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    class TimeManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            clock.Advance(100.0);   // real time does not start at 0
            time = NewTimeManager();
            SetGameManager(kTimeManagerSlot, time);
        }
        void TearDown() override
        {
            DeleteObjectWithLabel(time);
        }

        static TimeManager* NewTimeManager()
        {
            Object* object = CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault);
            return static_cast<TimeManager*>(object);
        }

        // The two frames after a reset: time stands still, then advances by the pause step.
        void RunFirstFrames()
        {
            time->Update();
            time->Update();
        }

        // A frame that took seconds of real time.
        void Frame(double seconds)
        {
            clock.Advance(seconds);
            time->Update();
        }

        int CountFixedSteps()
        {
            int steps = 0;
            while (time->StepFixedTime())
            {
                ++steps;
                EXPECT_TRUE(time->IsUsingFixedTimeStep());
                EXPECT_EQ(time->GetCurTime(), time->GetFixedTime().m_CurFrameTime);
                EXPECT_LE(time->GetCurTime(), time->GetDynamicTime().m_CurFrameTime);
                if (steps > 1000)
                    break;
            }
            EXPECT_FALSE(time->IsUsingFixedTimeStep());
            EXPECT_EQ(time->GetCurTime(), time->GetDynamicTime().m_CurFrameTime);
            return steps;
        }

        ManualClock clock;
        TimeManager* time = nullptr;
    };
}

TEST_F(TimeManagerTest, RegisteredAsGlobalManagerWithDefaults)
{
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetClassName(), "TimeManager");
    EXPECT_TRUE(time->IsDerivedFrom(ClassID(GlobalGameManager)));
    EXPECT_EQ(&GetTimeManager(), time);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(time->GetMaximumTimestep(), 0.33333334f);
    EXPECT_FLOAT_EQ(time->GetTimeScale(), 1.0f);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);   // the world runs
    EXPECT_FLOAT_EQ(time->GetInvDeltaTime(), 50.0f);
    EXPECT_EQ(time->GetFrameCount(), 0);
}

TEST_F(TimeManagerTest, FirstThreeFramesAfterReset)
{
    struct Case
    {
        const char* name;
        float scale;
    };
    const Case cases[] = { { "unscaled", 1.0f }, { "half speed", 0.5f }, { "double speed", 2.0f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        time->SetTimeScale(c.scale);
        time->ResetTime();

        Frame(0.5);   // stands still however long the frame took
        EXPECT_EQ(time->GetCurTime(), 0.0);
        EXPECT_EQ(time->GetFrameCount(), 1);

        Frame(0.5);   // the pause step
        EXPECT_DOUBLE_EQ(time->GetCurTime(), 0.02 * c.scale);
        EXPECT_FLOAT_EQ(time->GetSmoothDeltaTime(), static_cast<float>(0.02 * c.scale));

        Frame(0.05);  // measured
        EXPECT_NEAR(time->GetCurTime(), 0.02 * c.scale + 0.05 * c.scale, 1e-9);
        EXPECT_NEAR(time->GetDeltaTime(), 0.05f * c.scale, 1e-6);
        EXPECT_NEAR(time->GetInvDeltaTime(), 1.0f / (0.05f * c.scale), 1e-2);
        EXPECT_EQ(time->GetFrameCount(), 3);
        EXPECT_EQ(time->GetRenderFrameCount(), 3);
    }
}

TEST_F(TimeManagerTest, UnscaledTimeFollowsTheRealClockWithoutDrift)
{
    RunFirstFrames();
    const double start = GetTimeSinceStartup() - time->GetCurTime();
    for (int i = 0; i < 500; ++i)
        Frame(0.013 + 0.0007 * (i % 7));
    EXPECT_DOUBLE_EQ(time->GetCurTime(), GetTimeSinceStartup() - start);
    EXPECT_DOUBLE_EQ(time->GetRealtimeSinceStartup(), GetTimeSinceStartup() - 100.0);
}

TEST_F(TimeManagerTest, ScaledTimeAdvancesByScaledDeltas)
{
    time->SetTimeScale(3.0f);
    RunFirstFrames();
    double expected = time->GetCurTime();
    for (int i = 0; i < 100; ++i)
    {
        const double step = 0.01 + 0.001 * (i % 5);
        Frame(step);
        expected += step * 3.0;
    }
    EXPECT_NEAR(time->GetCurTime(), expected, 1e-9);
}

TEST_F(TimeManagerTest, LongFrameIsCutToTheMaximumStepAndGrantsWholeFixedSteps)
{
    time->Update();
    EXPECT_EQ(CountFixedSteps(), 1);   // the first step, at the unadvanced fixed time
    EXPECT_EQ(time->GetFixedTime().m_CurFrameTime, 0.0);
    time->Update();
    EXPECT_EQ(CountFixedSteps(), 1);   // the fixed clock is level with the frame clock
    const double before = time->GetCurTime();

    Frame(2.0);
    EXPECT_NEAR(time->GetCurTime() - before, 1.0 / 3.0, 1e-6);
    EXPECT_EQ(CountFixedSteps(), 16);

    // Oracle: the fixed clock ends at the last whole step below the frame time.
    const double fixedDelta = time->GetFixedDeltaTime();
    const double fixedNow = time->GetFixedTime().m_CurFrameTime;
    EXPECT_LE(fixedNow, time->GetCurTime());
    EXPECT_GT(fixedNow + fixedDelta, time->GetCurTime());
}

TEST_F(TimeManagerTest, ShortFrameAdvancesByTheMinimumStepAndGrantsNoFixedStep)
{
    RunFirstFrames();
    CountFixedSteps();
    const double before = time->GetCurTime();
    Frame(0.0);
    EXPECT_NEAR(time->GetCurTime() - before, 0.00001, 1e-12);
    EXPECT_EQ(CountFixedSteps(), 0);
}

TEST_F(TimeManagerTest, ZeroTimeScaleStopsTimeAndFixedSteps)
{
    RunFirstFrames();
    CountFixedSteps();
    time->SetTimeScale(0.0f);
    const double before = time->GetCurTime();
    for (int i = 0; i < 10; ++i)
    {
        Frame(i == 5 ? 3.0 : 0.05);
        EXPECT_EQ(time->GetCurTime(), before);
        EXPECT_EQ(CountFixedSteps(), 0);
    }
    EXPECT_EQ(time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(time->GetInvDeltaTime(), 1.0f);
}

TEST_F(TimeManagerTest, FirstFrameAfterPauseTakesThePauseStep)
{
    time->SetTimeScale(2.0f);
    RunFirstFrames();
    Frame(0.1);
    const double before = time->GetCurTime();
    time->SetFirstFrameAfterPause();
    Frame(60.0);   // a minute in the background
    EXPECT_DOUBLE_EQ(time->GetCurTime(), before + 0.04);
    EXPECT_EQ(time->GetActiveTime().m_SmoothingWeight, 0.0f);
    EXPECT_EQ(time->GetDynamicTime().m_SmoothingWeight, 0.0f);
    // Real time counts again from the pause step.
    Frame(0.01);
    EXPECT_NEAR(time->GetCurTime(), before + 0.04 + 0.02, 1e-9);
}

TEST_F(TimeManagerTest, LevelLoadStandsStillThenCountsFromTheLoad)
{
    RunFirstFrames();
    Frame(0.5);
    const double loadTime = time->GetCurTime();
    time->DidFinishLoadingLevel();
    EXPECT_DOUBLE_EQ(time->GetTimeSinceLevelLoad(), 0.0);
    Frame(1.0);
    EXPECT_EQ(time->GetCurTime(), loadTime);
    Frame(1.0);
    EXPECT_DOUBLE_EQ(time->GetCurTime(), loadTime + 0.02);
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.02, 1e-9);
}

TEST_F(TimeManagerTest, SmoothedDeltaFollowsTheWeightedAverage)
{
    RunFirstFrames();
    // Reference: the weight grows by w * 0.8 + 0.2, the delta mixes in with 0.2 / w.
    float weight = 0.0f;
    float smoothed = time->GetSmoothDeltaTime();
    weight = time->GetDynamicTime().m_SmoothingWeight;
    for (int i = 0; i < 20; ++i)
    {
        const double step = (i % 2) == 0 ? 0.01 : 0.03;
        Frame(step);
        weight = weight * 0.8f + 0.2f;
        smoothed = time->GetDeltaTime() * (0.2f / weight) + (1.0f - 0.2f / weight) * smoothed;
        EXPECT_FLOAT_EQ(time->GetSmoothDeltaTime(), smoothed);
    }
}

TEST_F(TimeManagerTest, CheckConsistencyClampsTheSteps)
{
    struct Case
    {
        const char* name;
        float fixed, maximum;
        float expectedFixed, expectedMaximum;
    };
    const Case cases[] = {
        { "fixed step 0", 0.0f, 0.33f, 0.0001f, 0.33f },
        { "fixed step too long", 20.0f, 0.33f, 10.0f, 10.0f },
        { "maximum below fixed", 0.02f, 0.01f, 0.02f, 0.02f },
        { "valid", 0.05f, 0.1f, 0.05f, 0.1f },
        { "not a number", std::nanf(""), 0.1f, 0.0001f, 0.1f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        time->SetFixedDeltaTime(c.fixed);
        time->SetMaximumTimestep(c.maximum);
        time->CheckConsistency();
        EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_FLOAT_EQ(time->GetMaximumTimestep(), c.expectedMaximum);
    }
}

TEST_F(TimeManagerTest, SettingsRoundTripInOrderAndLoadClamped)
{
    time->SetFixedDeltaTime(0.0f);
    time->SetMaximumTimestep(0.25f);
    time->SetTimeScale(0.5f);
    dynamic_array<uint8_t> data;
    WriteObjectToVector(*time, data, 0);
    TransferTest::StreamBuilder expected;
    expected.F32(0.0f).F32(0.25f).F32(0.5f);
    EXPECT_TRUE(TransferTest::SameBytes(expected.Get(), TransferTest::ToBytes(data)));

    TimeManager* loaded = NewTimeManager();
    ReadObjectFromVector(*loaded, data, 0);
    loaded->CheckConsistency();
    loaded->AfterLoad(kAfterLoadFromDisk);
    EXPECT_FLOAT_EQ(loaded->GetFixedDeltaTime(), 0.0001f);
    EXPECT_FLOAT_EQ(loaded->GetMaximumTimestep(), 0.25f);
    EXPECT_FLOAT_EQ(loaded->GetTimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(loaded->GetFixedTime().m_SmoothDeltaTime, 0.0001f);
    EXPECT_FLOAT_EQ(loaded->GetFixedTime().m_InvDeltaTime, 10000.0f);
    DeleteObjectWithLabel(loaded);
}

TEST_F(TimeManagerTest, TypeTreeNamesTheThreeSettings)
{
    TypeTree tree;
    GenerateTypeTree(*time, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "TimeManager");
    const char* const names[] = { "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale" };
    ASSERT_EQ(tree.m_Children.size(), 3u);
    int index = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        SCOPED_TRACE(names[index]);
        EXPECT_EQ(child.m_Name, names[index]);
        EXPECT_EQ(child.m_Type, "float");
        EXPECT_EQ(child.m_MetaFlag & 2048u, 2048u);
        ++index;
    }
}

TEST(CalcInvDeltaTime, InvertsOnlyMeasurableDeltas)
{
    EXPECT_FLOAT_EQ(CalcInvDeltaTime(0.5f), 2.0f);
    EXPECT_FLOAT_EQ(CalcInvDeltaTime(0.00001f), 1.0f);
    EXPECT_FLOAT_EQ(CalcInvDeltaTime(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(CalcInvDeltaTime(-1.0f), 1.0f);
}

// With a fixed real-time step the time manager reads a clock that each Update advances by the
// step, whatever the engine clock does: the frames after a reset are 0, then the pause step, then
// one step more per frame, real time since start-up counts the same steps, and the time scale,
// the maximum step and the fixed steps keep working on top of it.
TEST_F(TimeManagerTest, FixedRealTimeStepAdvancesEveryFrameByTheStep)
{
    struct FixedStepRestore
    {
        ~FixedStepRestore() { SetFixedRealTimeStep(0.0); }
    } restore;
    const double step = 0.0166667;
    SetFixedRealTimeStep(step);
    EXPECT_EQ(GetFixedRealTimeStep(), step);
    time->ResetTime();

    const double expected[] = {0.0, 0.02, 0.02 + step, 0.02 + 2 * step, 0.02 + 3 * step};
    for (size_t frame = 0; frame < sizeof(expected) / sizeof(expected[0]); ++frame)
    {
        SCOPED_TRACE(frame);
        // The engine clock runs on unevenly; the time manager does not see it.
        clock.Advance(0.5 * static_cast<double>(frame + 1));
        time->Update();
        EXPECT_NEAR(time->GetCurTime(), expected[frame], 1e-12);
        EXPECT_NEAR(time->GetRealtimeSinceStartup(), step * static_cast<double>(frame + 1), 1e-12);
    }
    EXPECT_NEAR(time->GetDeltaTime(), step, 1e-6);

    // Half the time scale: half a step per frame, and a fixed step of 0.02 every few frames.
    time->SetTimeScale(0.5f);
    const double before = time->GetCurTime();
    time->Update();
    EXPECT_NEAR(time->GetCurTime() - before, 0.5 * step, 1e-9);
    // A step above the maximum is cut to it.
    SetFixedRealTimeStep(2.0);
    time->SetTimeScale(1.0f);
    const double start = time->GetCurTime();
    time->Update();
    EXPECT_NEAR(time->GetCurTime() - start, time->GetMaximumTimestep(), 1e-6);

    // Back on the engine clock, real time follows it again.
    SetFixedRealTimeStep(0.0);
    time->ResetTime();
    clock.Advance(1.25);
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 1.25, 1e-9);
}

// Settings as they come from a file: a time scale that is not finite is refused, any finite one
// is kept; the fixed-step loop of a frame ends whatever the scale.
namespace
{
    // The time manager's stored form with these three settings, read into a fresh time manager
    // and checked as loading does.
    TimeManager* LoadSettings(float fixedStep, float maximumStep, float timeScale)
    {
        TransferTest::StreamBuilder stored;
        stored.F32(fixedStep).F32(maximumStep).F32(timeScale);
        const auto& bytes = stored.Get();
        dynamic_array<uint8_t> data;
        data.assign(bytes.begin(), bytes.end());
        Object* object = CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault);
        TimeManager* loaded = static_cast<TimeManager*>(object);
        ReadObjectFromVector(*loaded, data, 0);
        loaded->CheckConsistency();
        loaded->AfterLoad(kAfterLoadFromDisk);
        return loaded;
    }

    const char kCeilingWarning[] = "fixed steps in one frame did not reach the frame time";
}

TEST_F(TimeManagerTest, StoredTimeScaleThatIsNotFiniteIsRefused)
{
    struct Case
    {
        const char* name;
        float stored;
        float expected;
        const char* warning;   // null: none
    };
    const Case cases[] = {
        { "not a number", std::nanf(""), 1.0f, "the stored time scale nan is not a finite number; the time scale 1 is kept." },
        { "infinite", INFINITY, 1.0f, "the stored time scale inf is not a finite number" },
        { "minus infinite", -INFINITY, 1.0f, "the stored time scale -inf is not a finite number" },
        { "huge", 1e30f, 1e30f, nullptr },
        { "zero", 0.0f, 0.0f, nullptr },
        { "negative", -2.0f, -2.0f, nullptr },
        { "ordinary", 0.25f, 0.25f, nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        TimeManager* loaded = LoadSettings(0.02f, 1.0f / 3.0f, c.stored);
        EXPECT_EQ(loaded->GetTimeScale(), c.expected);
        if (c.warning != nullptr)
        {
            EXPECT_EQ(capture.CountContaining(c.warning), 1u);
        }
        else
        {
            EXPECT_EQ(capture.Count(), 0u);
        }
        DeleteObjectWithLabel(loaded);
    }
}

// The only test of this binary that reaches the ceiling: the warning is printed once per process.
TEST_F(TimeManagerTest, HugeStoredTimeScaleEndsEveryFixedStepLoopAtTheCeiling)
{
    DeleteObjectWithLabel(time);
    time = LoadSettings(0.02f, 1.0f / 3.0f, 1e30f);
    SetGameManager(kTimeManagerSlot, time);
    time->ResetTime();

    LogCapture capture;
    RunFirstFrames();
    for (int frame = 0; frame < 4; ++frame)
    {
        SCOPED_TRACE(frame);
        Frame(0.05);
        // Bounded far above the ceiling, so that a loop that never ends fails instead of hanging.
        int steps = 0;
        while (time->StepFixedTime() && steps <= 10 * TimeManager::kMostFixedStepsPerFrame)
            ++steps;
        EXPECT_EQ(steps, TimeManager::kMostFixedStepsPerFrame);
        EXPECT_FALSE(time->IsUsingFixedTimeStep());
        EXPECT_EQ(time->GetCurTime(), time->GetDynamicTime().m_CurFrameTime);
        EXPECT_EQ(time->GetFixedTime().m_CurFrameTime, time->GetDynamicTime().m_CurFrameTime) << "the fixed clock is level with the frame";
    }
    EXPECT_EQ(capture.CountContaining(kCeilingWarning), 1u) << "said once, not once per frame";
}

// Every setting the engine's own rules allow grants the steps it always did, up to the last whole
// step below the frame time, and never reaches the ceiling.
TEST_F(TimeManagerTest, OrdinaryTimeScalesGrantEveryStepBelowTheFrameTime)
{
    struct Case
    {
        const char* name;
        float fixedStep;
        float scale;
        double frameSeconds;
        int expectedSteps;   // -1: the oracle alone
    };
    const Case cases[] = {
        { "a 2 s frame at the defaults", 0.02f, 1.0f, 2.0, 16 },
        { "time scale 0", 0.02f, 0.0f, 2.0, 0 },
        { "a small time scale", 0.02f, 0.05f, 0.1, -1 },
        { "half speed", 0.02f, 0.5f, 2.0, 8 },
        { "time scale 100", 0.02f, 100.0f, 2.0, -1 },
        { "the shortest fixed step", 0.0001f, 1.0f, 2.0, -1 },
    };
    LogCapture capture;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        time->SetFixedDeltaTime(c.fixedStep);
        time->CheckConsistency();
        time->AfterLoad(kAfterLoadFromDisk);
        time->SetTimeScale(c.scale);
        time->ResetTime();
        time->Update();
        EXPECT_EQ(CountFixedSteps(), 1);   // the first step, at the unadvanced fixed time
        time->Update();
        while (time->StepFixedTime())
        {
        }
        Frame(c.frameSeconds);
        int steps = 0;
        while (time->StepFixedTime() && steps <= 10 * TimeManager::kMostFixedStepsPerFrame)
            ++steps;
        if (c.expectedSteps >= 0)
        {
            EXPECT_EQ(steps, c.expectedSteps);
        }
        EXPECT_LT(steps, TimeManager::kMostFixedStepsPerFrame);
        const double fixedNow = time->GetFixedTime().m_CurFrameTime;
        EXPECT_LE(fixedNow, time->GetCurTime());
        EXPECT_GT(fixedNow + time->GetFixedDeltaTime(), time->GetCurTime());
    }
    EXPECT_EQ(capture.CountContaining(kCeilingWarning), 0u);
}
