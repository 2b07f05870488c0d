// The animation script API called from compiled script code (Managed/AnimationApiProbe.cs) over
// a real Animation component and clips: states by index and by enumeration, the short
// overloads' defaults, queued plays, culling and bounds, clips made, given curves and events by
// scripts, hash comparisons of the animator records, and the exceptions at the boundary.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <zlib.h>
#include <mono/metadata/object.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Holds one game object with an Animation and the managed wrapper of that component. Tests hand
// the wrapper to static methods of the probe script, then check the returned text, flag or object
// and often the native component too.
class AnimationApiTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // checked here before the runtime is used.
        if (HasFatalFailure())
            return;
        Animation::SetSampleFunction(nullptr);
        m_Object = &NewGameObject("Animated");
        AddComponents(*m_Object, "Animation", nullptr);
        m_Animation = m_Object->QueryComponent<Animation>();
        ASSERT_NE(m_Animation, nullptr);
        m_Wrapper = GetScriptingWrapper(m_Animation);
        ASSERT_NE(m_Wrapper, nullptr);
    }
    void TearDown() override
    {
        // Clips are kept by instance ID, not by pointer: one that a test has already destroyed is
        // simply not found, and nothing is deleted twice.
        for (int32_t id : m_Clips)
            if (Object* clip = Object::FindByInstanceID(id))
                DestroyObjectWithChecks(clip, true);
        ScriptComponentTest::TearDown();
    }

    // A legacy clip of the name whose curve moves x from 0 to 1 over a second.
    AnimationClip& AddNativeClip(const char* name)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
        m_Clips.push_back(clip->GetInstanceID());
        clip->SetName(name);
        clip->SetAnimationType(AnimationClip::kLegacyClip);
        AnimationCurve curve;
        curve.AddKey(Keyframe(0.0f, 0.0f));
        curve.AddKey(Keyframe(1.0f, 1.0f));
        // The script pointer stays null because Transform is a built-in component; only curves on
        // script fields name a script.
        clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
        m_Animation->AddClip(*clip, name);
        return *clip;
    }

    static std::string Text(MonoObject* text) { return ScriptingStringToStdString(reinterpret_cast<MonoString*>(text)); }
    // Arguments follow the runtime's invoke convention: managed objects are passed as they are,
    // value types by the address of a variable, and nullptr is a managed null. The vector is taken
    // by value because the call wants a writable array.
    std::string Probe(const char* method, std::vector<void*> arguments)
    {
        return Text(InvokeTestStatic("AnimationApiProbe", method, arguments.data(), static_cast<int>(arguments.size())));
    }
    // The runtime returns a bool boxed in an object. A null result counts as false, so a call that
    // gave nothing back fails an EXPECT_TRUE instead of crashing.
    bool ProbeBool(const char* method, std::vector<void*> arguments)
    {
        MonoObject* result = InvokeTestStatic("AnimationApiProbe", method, arguments.data(), static_cast<int>(arguments.size()));
        return result != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
    }
    MonoObject* ProbeObject(const char* method, std::vector<void*> arguments)
    {
        return InvokeTestStatic("AnimationApiProbe", method, arguments.data(), static_cast<int>(arguments.size()));
    }
    // Reads the native pointer out of the managed state's m_Ptr. Null means either that there is
    // no managed object or that its native state is gone; tests that care check the object first.
    static AnimationState* NativeOf(MonoObject* state)
    {
        AnimationState* native = nullptr;
        if (state != nullptr)
            mono_field_get_value(state, mono_class_get_field_from_name(mono_object_get_class(state), "m_Ptr"), &native);
        return native;
    }

    GameObject* m_Object = nullptr;
    Animation* m_Animation = nullptr;
    MonoObject* m_Wrapper = nullptr;
    std::vector<int32_t> m_Clips;
};
} // namespace

TEST_F(AnimationApiTest, StatesByIndexStayInRangeAndKeepTheirManagedObject)
{
    AddNativeClip("first");
    AddNativeClip("second");
    struct Case
    {
        int index;
        const char* expected;
    };
    // Two clips make 0 and 1 the valid indices. -1 and 2 are the nearest values outside on either
    // side, and the probe returns the exception's text for them.
    const Case cases[] = {
        { -1, "MirelEngine.MirelException: Animation State out of bounds!" },
        { 2, "MirelEngine.MirelException: Animation State out of bounds!" },
        { 0, "first" },
        { 1, "second" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // The runtime needs the address of a writable int, and the case is const.
        int index = c.index;
        EXPECT_EQ(c.expected, Probe("StateAt", { m_Wrapper, &index }));
    }
    int last = 1;
    EXPECT_TRUE(ProbeBool("SameStateTwice", { m_Wrapper, &last }));
}

// The walk goes by index and compares it with a fresh count. Once "second" is removed the states
// are first and third, so index 1 gives "third" and index 2 ends the walk; a count of 3 remembered
// from the start would ask for index 2 and go out of bounds.
TEST_F(AnimationApiTest, EnumerationReadsTheCountAtEveryStep)
{
    MonoBoolean keep = 0, remove = 1;
    EXPECT_EQ("", Probe("Enumerate", { m_Wrapper, &keep }));
    AddNativeClip("first");
    AddNativeClip("second");
    AddNativeClip("third");
    EXPECT_EQ("first,second,third", Probe("Enumerate", { m_Wrapper, &keep }));
    // "second" goes after the first step: the walk ends one state earlier.
    EXPECT_EQ("first,third", Probe("Enumerate", { m_Wrapper, &remove }));
}

TEST_F(AnimationApiTest, CullingFollowsTheVisibleFlagAndTheScriptBounds)
{
    EXPECT_EQ("1+,0-,zero,3", Probe("Culling", { m_Wrapper }));
    // The text above is put together by the script, so the native component is asked as well, to
    // see that the setting reached it.
    EXPECT_EQ(Animation::kCullingBasedOnUserBounds, m_Animation->GetCullingType());
}

TEST_F(AnimationApiTest, ShortOverloadsPassTheirDefaults)
{
    AddNativeClip("first");
    AddNativeClip("second");
    MonoString* first = ScriptingStringNew("first");
    MonoString* second = ScriptingStringNew("second");
    EXPECT_TRUE(ProbeBool("Play", { m_Wrapper, first }));
    // Play is true even for a name that has no state.
    {
        LogCapture log;
        EXPECT_TRUE(ProbeBool("Play", { m_Wrapper, ScriptingStringNew("missing") }));
        EXPECT_TRUE(log.Contains("could not be played"));
    }

    ProbeObject("CrossFade", { m_Wrapper, second });
    AnimationState& fading = *m_Animation->GetState("second");
    // The short overload fades to weight 1 in 0.3 seconds. Starting from weight 0, that is a speed
    // of 1 / 0.3, about 3.33 per second.
    EXPECT_EQ(1.0f, fading.GetFadeTarget());
    EXPECT_NEAR(1.0f / 0.3f, fading.GetFadeSpeed(), 1e-4f);

    m_Animation->Stop();
    AnimationState& blending = *m_Animation->GetState("first");
    // "first" was played above, so its weight is put back to 0. The blend then has the full
    // distance to 1 to cover, and the expected speed is again 1 / 0.3.
    blending.SetWeight(0.0f, false);
    ProbeObject("Blend", { m_Wrapper, first });
    EXPECT_TRUE(blending.IsEnabled());
    EXPECT_EQ(1.0f, blending.GetFadeTarget());
    EXPECT_NEAR(1.0f / 0.3f, blending.GetFadeSpeed(), 1e-4f);
}

TEST_F(AnimationApiTest, ClipsByNameAndQueuedStates)
{
    AnimationClip& first = AddNativeClip("first");
    EXPECT_TRUE(ProbeBool("AddWholeClip", { m_Wrapper, GetScriptingWrapper(&first) }));
    EXPECT_EQ("null", Probe("GetClip", { m_Wrapper, ScriptingStringNew("nothing") }));
    EXPECT_EQ("first", Probe("GetClip", { m_Wrapper, ScriptingStringNew("first") }));

    MonoObject* queued = ProbeObject("PlayQueued", { m_Wrapper, ScriptingStringNew("first") });
    ASSERT_NE(queued, nullptr);
    AnimationState* clone = NativeOf(queued);
    ASSERT_NE(clone, nullptr);
    // A queued play gets a state of its own that shares the clip, so the state found by name is
    // left as it was.
    EXPECT_NE(clone, m_Animation->GetState("first"));
    EXPECT_EQ(&first, clone->GetClip());
    EXPECT_EQ(1, m_Animation->GetQueuedCount());
    MonoObject* fadeQueued = ProbeObject("CrossFadeQueued", { m_Wrapper, ScriptingStringNew("first") });
    ASSERT_NE(NativeOf(fadeQueued), nullptr);
    // The second request joins the queue beside the first and does not replace it.
    EXPECT_EQ(2, m_Animation->GetQueuedCount());
}

TEST_F(AnimationApiTest, AStateWhoseNativeStateWentRaisesAnEmptyNullReference)
{
    AddNativeClip("first");
    int index = 0;
    std::string kept = Probe("StateAt", { m_Wrapper, &index });
    ASSERT_EQ("first", kept);
    MonoObject* state = ProbeObject("PlayQueued", { m_Wrapper, ScriptingStringNew("first") });
    ASSERT_NE(NativeOf(state), nullptr);
    EXPECT_EQ("first", Probe("ClipOfState", { state }));
    // After the removal, the stop and one update the queued clone no longer exists. The managed
    // object outlives it, so its m_Ptr must be null by then; a script that still holds the state
    // gets an exception and does not reach freed memory.
    m_Animation->RemoveClipByName("first");
    m_Animation->Stop();
    m_Animation->UpdateAnimation(1.0);
    EXPECT_EQ(nullptr, NativeOf(state));
    EXPECT_EQ("System.NullReferenceException: ", Probe("ClipOfState", { state }));
}

TEST_F(AnimationApiTest, ANullOrDestroyedAnimationRaisesBeforeTheCall)
{
    EXPECT_EQ("stopped", Probe("IsPlaying", { m_Wrapper }));
    // Only the start of the text is compared, which leaves the exception's message open.
    EXPECT_EQ(0, Probe("IsPlaying", { nullptr }).find("System.NullReferenceException"));
    // Destroying the component leaves its managed wrapper alive without a native object, and a
    // call through it has to fail in the same way as a null reference.
    DestroyObjectWithChecks(m_Animation, true);
    EXPECT_EQ(0, Probe("IsPlaying", { m_Wrapper }).find("System.NullReferenceException"));
}

TEST_F(AnimationApiTest, ScriptClipsRangesCurvesAndEvents)
{
    MonoObject* clip = ProbeObject("NewClip", {});
    AnimationClip* native = dynamic_cast<AnimationClip*>(Object::FindByInstanceID(ScriptingWrapperInstanceID(clip)));
    ASSERT_NE(native, nullptr);
    // The script made this clip, so it is registered by hand for TearDown to destroy.
    m_Clips.push_back(native->GetInstanceID());
    // Without curves: start 0, stop 1, length 1.
    EXPECT_EQ("0 1 1", Probe("Range", { clip }));
    float last = 5.0f;
    ProbeObject("SetPositionCurve", { clip, &last });
    // The range now comes from the curve: it stops at 2, and the length is 2 - 0.
    EXPECT_EQ("0 2 2", Probe("Range", { clip }));
    ASSERT_EQ(1u, native->GetPositionCurves().size());

    // The text "(null)" after the colon is part of the check; the exception of a lost state has
    // nothing there.
    EXPECT_EQ("System.NullReferenceException: (null)", Probe("SetCurveWithType", { clip, nullptr }));
    {
        LogCapture log;
        // The type is named, but no script asset stands for it yet. The call still returns
        // normally: it logs the problem and adds no curve.
        EXPECT_EQ("set", Probe("SetCurveWithType", { clip, ScriptingStringNew("MirelTests.AnimatedFieldsOther, MirelTestScripts") }));
        EXPECT_TRUE(log.Contains("The script class couldn't be found"));
        EXPECT_TRUE(native->GetFloatCurves().empty());
    }
    // This must come after the failed attempt. With the script asset present, the same call stores
    // its curve.
    MonoScript* script = Script("AnimatedFieldsOther");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ("set", Probe("SetCurveWithType", { clip, ScriptingStringNew("MirelTests.AnimatedFieldsOther, MirelTestScripts") }));
    ASSERT_EQ(1u, native->GetFloatCurves().size());
    // A curve on a script field is filed under the general MonoBehaviour class; the script's
    // instance ID tells which script it is meant for.
    EXPECT_EQ(ClassID(MonoBehaviour), native->GetFloatCurves()[0].classID);
    EXPECT_EQ(script->GetInstanceID(), native->GetFloatCurves()[0].script.GetInstanceID());

    float time = 0.25f;
    EXPECT_EQ("System.NullReferenceException: (null)", Probe("AddEvent", { clip, &time, nullptr }));
    EXPECT_EQ("added", Probe("AddEvent", { clip, &time, ScriptingStringNew("Mark") }));
    // One event, not two: the null name raised before anything was added to the clip.
    ASSERT_EQ(1u, native->GetEvents().size());
    EXPECT_EQ(0.25f, native->GetEvents()[0].time);
    EXPECT_EQ("Mark", native->GetEvents()[0].functionName);
    EXPECT_EQ(7, native->GetEvents()[0].intParameter);
}

TEST_F(AnimationApiTest, AnimatorRecordsCompareNamesByHash)
{
    // "plumless" and "buckeroo" share their CRC-32.
    const auto crc = [](const char* text) { return crc32(0, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text))); };
    // Checks the premise of the last case, which would prove nothing if the two hashes differed.
    ASSERT_EQ(crc("plumless"), crc("buckeroo"));
    // Capitals in the expected text mean a match and small letters a mismatch, as "Walk" against
    // "Run" shows. The colliding pair has to give the same result as equal names, because only the
    // hashes are compared.
    const struct
    {
        const char* hashed;
        const char* asked;
        const char* expected;
    } cases[] = {
        { "Walk", "Walk", "NTNU" },
        { "Walk", "Run", "ntnu" },
        { "plumless", "buckeroo", "NTNU" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(c.expected, Probe("CompareHashes", { ScriptingStringNew(c.hashed), ScriptingStringNew(c.asked) }));
    }
    const struct
    {
        const char* name;
        int size;
    } records[] = { { "AnimationInfo", 8 }, { "AnimatorStateInfo", 20 }, { "AnimatorTransitionInfo", 12 } };
    for (const auto& record : records)
    {
        SCOPED_TRACE(record.name);
        MonoClass* klass = mono_class_from_name(mono_class_get_image(mono_object_get_class(m_Wrapper)), "MirelEngine", record.name);
        ASSERT_NE(klass, nullptr);
        uint32_t alignment = 0;
        // This is the size in bytes of the bare value, without an object header, so adding or
        // removing a field in a managed record shows up here.
        EXPECT_EQ(record.size, mono_class_value_size(klass, &alignment));
    }
}

TEST_F(AnimationApiTest, AnEventsFinaliserFreesOnlyARecordItOwns)
{
    // A script-made event that holds an engine event of its own (m_Source 0) and one a firing
    // animation lent the clip's event (m_Source 1): the finaliser frees the first and leaves the
    // second to the clip.
    MonoClass* klass = mono_class_from_name(mono_class_get_image(mono_object_get_class(m_Wrapper)), "MirelEngine", "AnimationEvent");
    ASSERT_NE(klass, nullptr);
    // The finaliser is invoked directly, so that it runs at a known moment and not whenever the
    // collector gets to it.
    MonoMethod* finalise = mono_class_get_method_from_name(klass, "Finalize", 0);
    ASSERT_NE(finalise, nullptr);
    MonoClassField* pointer = mono_class_get_field_from_name(klass, "m_Ptr");
    MonoClassField* source = mono_class_get_field_from_name(klass, "m_Source");
    // A local variable, so a finaliser that tried to free it would corrupt memory.
    AnimationEvent lent;
    lent.functionName = "Kept";
    struct Case
    {
        const char* name;
        AnimationEvent* record;
        int source;
        bool freed;
    } cases[] = {
        { "owned", new AnimationEvent(), 0, true },
        { "lent", &lent, 1, false },
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* event = mono_object_new(mono_domain_get(), klass);
        // mono_object_new only allocates. The constructor has to run before the two fields are
        // set, or it could overwrite them.
        mono_runtime_object_init(event);
        mono_field_set_value(event, pointer, &c.record);
        mono_field_set_value(event, source, &c.source);
        // Passing a place for the exception makes the runtime report it here and not treat it as
        // unhandled.
        MonoObject* raised = nullptr;
        mono_runtime_invoke(finalise, event, nullptr, &raised);
        ASSERT_EQ(raised, nullptr);
        AnimationEvent* after = nullptr;
        mono_field_get_value(event, pointer, &after);
        // An owned record's pointer is cleared along with the record; a lent one keeps its pointer
        // unchanged.
        EXPECT_EQ(after, c.freed ? nullptr : c.record);
        // Keep the finaliser from running again on collection.
        AnimationEvent* none = nullptr;
        mono_field_set_value(event, pointer, &none);
    }
    EXPECT_EQ("Kept", lent.functionName);
}
