/*
 * Checks how an animation event reaches the scripts on an object, with a managed probe class that
 * writes each call to a static log. The fixture puts two probes on one object, and each test
 * builds an event, fires it and compares the log, the native log output or both. The log and the
 * engine-wide switches outlive a single firing, so tests clear or restore them around each case.
 * The last test goes the whole way, from a clip's event list through a playing state to the
 * scripts.
 */
#include "Runtime/Animation/Scripting/AnimationEventFiring.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/BaseClasses/Object.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Two probe scripts ("a" then "b") on one active object; events fire with its Transform as
    // the playing component.
    class AnimationEventFiringTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            // A fatal assertion in the base SetUp only leaves that function, so the failure has to
            // be looked for here before the scripting calls below.
            if (HasFatalFailure())
                return;
            InvokeTestStatic("AnimationEventProbe", "ClearLog", nullptr, 0);
            m_Object = &NewGameObject("Animated");
            // The order of adding is the order of the calls: in the expected logs "a" comes before
            // "b" for each event.
            for (const char* tag : { "a", "b" })
            {
                MonoBehaviour* script = AddScript(*m_Object, "AnimationEventProbe");
                ASSERT_NE(script, nullptr);
                SetStringField(script->GetInstance(), "tag", tag);
            }
            m_Owner = m_Object->QueryComponent<Transform>();
        }
        void TearDown() override
        {
            // Takes out the process-wide hook that InstallAnimationEventFiring sets in the last
            // test, before the base class tears the scripting side down.
            SetAnimationEventFunction(nullptr);
            ScriptComponentTest::TearDown();
        }

        static std::string ProbeLog() { return StaticLog("AnimationEventProbe"); }

        bool Fire(AnimationEvent& event) { return FireAnimationEvent(event, m_State, m_Owner); }

        GameObject* m_Object = nullptr;
        Component* m_Owner = nullptr;
        AnimationState m_State;
    };

    // Gives each parameter field its own recognisable value, so a mix-up shows in the log: the
    // float 2.5 appears as 250/100, the time 0.5 as 50/100, the int as 2.
    AnimationEvent Event(const char* functionName)
    {
        AnimationEvent event;
        event.functionName = functionName;
        event.time = 0.5f;
        event.data = "text";
        event.floatParameter = 2.5f;
        event.intParameter = 2;
        return event;
    }
}

TEST_F(AnimationEventFiringTest, EachParameterKindGetsItsField)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    // The object parameter is left unset in these events, hence TakeObject(False). TakeEnum gets
    // its value from the int field.
    const Case cases[] = {
        { "NoArgs", "a.NoArgs(),b.NoArgs()" },
        { "TakeFloat", "a.TakeFloat(250/100),b.TakeFloat(250/100)" },
        { "TakeInt", "a.TakeInt(2),b.TakeInt(2)" },
        { "TakeString", "a.TakeString(text),b.TakeString(text)" },
        { "TakeEnum", "a.TakeEnum(2),b.TakeEnum(2)" },
        { "TakeObject", "a.TakeObject(False),b.TakeObject(False)" },
        { "TakeEvent", "a.TakeEvent(TakeEvent,text,2,50/100,True),b.TakeEvent(TakeEvent,text,2,50/100,True)" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        InvokeTestStatic("AnimationEventProbe", "ClearLog", nullptr, 0);
        AnimationEvent event = Event(c.method);
        LogCapture log;
        EXPECT_TRUE(Fire(event));
        EXPECT_EQ(ProbeLog(), c.expected);
        EXPECT_EQ(log.Count(), 0u);
        // After the firing the native event must not point at the state that sent it.
        EXPECT_EQ(event.stateSender, nullptr);
    }
}

TEST_F(AnimationEventFiringTest, ObjectParameterGetsTheReferencedObject)
{
    AnimationEvent event = Event("TakeObject");
    event.objectReferenceParameter = PPtr<Object>(m_Owner);
    EXPECT_TRUE(Fire(event));
    EXPECT_EQ(ProbeLog(), "a.TakeObject(True),b.TakeObject(True)");
}

TEST_F(AnimationEventFiringTest, ManagedEventIsCutLooseAfterTheCall)
{
    // The probe is asked about the event only after Fire has returned; "False" is its answer once
    // the managed event no longer leads back to native data.
    AnimationEvent event = Event("TakeEvent");
    Fire(event);
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(InvokeTestStatic("AnimationEventProbe", "KeptEvent", nullptr, 0))), "False");
}

TEST_F(AnimationEventFiringTest, WrongSignaturesLogPerComponentAndFiring)
{
    // One method has too many parameters, the other a single one of an unsupported type. Both
    // still make Fire return true: the result does not tell whether a script was called.
    for (const char* method : { "TakeTwo", "TakeDouble" })
    {
        SCOPED_TRACE(method);
        InvokeTestStatic("AnimationEventProbe", "ClearLog", nullptr, 0);
        AnimationEvent event = Event(method);
        LogCapture log;
        EXPECT_TRUE(Fire(event));
        EXPECT_TRUE(Fire(event));
        EXPECT_EQ(ProbeLog(), "");
        const std::string expected = std::string("Failed to call AnimationEvent ") + method + " of class AnimationEventProbe.\n"
            "The function must have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.";
        // Two firings times two scripts give four messages, so the error is neither merged per
        // object nor reported just once.
        EXPECT_EQ(log.CountContaining(expected), 4u);
    }
}

TEST_F(AnimationEventFiringTest, MissingMethodCallsAndLogsNothing)
{
    AnimationEvent event = Event("NoSuchMethod");
    LogCapture log;
    EXPECT_TRUE(Fire(event));
    EXPECT_EQ(ProbeLog(), "");
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(AnimationEventFiringTest, ExceptionIsLoggedAndFiringGoesOn)
{
    AnimationEvent event = Event("Throw");
    LogCapture log;
    // The throw in "a" must not keep "b" from its call, so the log has both entries and two errors
    // are captured.
    EXPECT_TRUE(Fire(event));
    EXPECT_EQ(ProbeLog(), "a.Throw,b.Throw");
    EXPECT_EQ(log.CountContaining("event failed"), 2u);
}

TEST_F(AnimationEventFiringTest, EnumeratorResultStartsACoroutine)
{
    AnimationEvent event = Event("Counting");
    EXPECT_TRUE(Fire(event));
    EXPECT_EQ(ProbeLog(), "a.Counting0,b.Counting0");
    // The firing itself runs each coroutine up to its first yield, and one frame takes both a step
    // further.
    frames->RunFrame();
    EXPECT_EQ(ProbeLog(), "a.Counting0,b.Counting0,a.Counting1,b.Counting1");
}

TEST_F(AnimationEventFiringTest, InactiveObjectGetsNothing)
{
    m_Object->Deactivate();
    AnimationEvent event = Event("NoArgs");
    // Fire returns false when there is nobody to deliver to, be it an inactive object or a null
    // component.
    EXPECT_FALSE(Fire(event));
    EXPECT_FALSE(FireAnimationEvent(event, m_State, nullptr));
    EXPECT_EQ(ProbeLog(), "");
}

TEST_F(AnimationEventFiringTest, ImmediateDestructionIsRestoredAfterTheCalls)
{
    // Both starting values are tried because a firing that simply cleared the flag at the end
    // would pass with false alone. The throwing method also covers the way out through an
    // exception.
    for (bool before : { false, true })
    {
        SCOPED_TRACE(before);
        SetDisableImmediateDestruction(before);
        AnimationEvent throwing = Event("Throw");
        LogCapture log;
        Fire(throwing);
        EXPECT_EQ(GetDisableImmediateDestruction(), before);
    }
    SetDisableImmediateDestruction(false);
}

TEST_F(AnimationEventFiringTest, PlayingStateFiresItsClipEventsOnTheScripts)
{
    ClipTest::ClipHandle clip = ClipTest::NewClip("clip");
    // The curve gives the clip its length of one second, with the events at 0 and 0.5.
    const AnimationCurve curve = ClipTest::FloatCurveOf({ { 0.0f, 0.0f }, { 1.0f, 1.0f } });
    clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
    AnimationEvent first = Event("TakeInt");
    first.time = 0.0f;
    first.intParameter = 7;
    clip->AddEvent(first);
    clip->AddEvent(Event("TakeString"));
    // Connects state updates to the scripts; without it UpdateTime would have no function to hand
    // its events to.
    InstallAnimationEventFiring();
    AnimationState state;
    state.Init("clip", clip.get(), 0.0, AnimationState::kWrapLoop, false);
    state.SetEnabled(true);
    // The first step must include its start, or the event at 0 would be missed. The last lands on
    // 1.5 s, which is 0.5 s into the second pass, so an event exactly at the reached time has to
    // fire in that same update.
    for (int step = 1; step <= 6; ++step)
        state.UpdateTime(step * 0.25, m_Owner);   // 1.5 s: one wrap
    EXPECT_EQ(ProbeLog(), "a.TakeInt(7),b.TakeInt(7),a.TakeString(text),b.TakeString(text),a.TakeInt(7),b.TakeInt(7),a.TakeString(text),b.TakeString(text)");
}
