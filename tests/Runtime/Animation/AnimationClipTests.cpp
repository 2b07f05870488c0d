/*
 * Checks how an animation clip behaves in memory: which curve list SetCurve files a curve in, how
 * the time range is cached and recomputed, where events are inserted, how a stretch of a clip is
 * copied, and who hears of a change. The fixture routes the two messages and the clip hook into
 * one shared list of strings, so a test can compare which notifications came and in what order.
 * Tests clear that list just before the step they look at. The clips are locals of the test bodies
 * and are deleted before the fixture is torn down.
 */
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/TorvaneSupport.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/torvane/ClipConstant.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ClipTest;

namespace
{
    // Test components of this class handle the clip's two messages and record them.
    constexpr int kUserClass = ClassID(Animation);

    // The recorders are plain functions without a context pointer of their own, so they share this
    // one static list. It outlives a single test, which is why SetUp clears it.
    std::vector<std::string>& Events()
    {
        static std::vector<std::string> events;
        return events;
    }
    void RecordModify(Object*, int, MessageData&) { Events().push_back("OnDidModifyMotion"); }
    void RecordDelete(Object*, int, MessageData&) { Events().push_back("OnDidModifyAnimationClipDelete"); }
    void RecordHook(AnimationClip* clip, AnimationClip::PlayingStates&)
    {
        // The hook is called with null when a clip is being deleted, so the name may be read only
        // after this check.
        Events().push_back(clip != nullptr ? "hook " + std::string(clip->GetName()) : "hook null");
    }

    class AnimationClipTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            GetMessageHandler().Initialize();
            // The two callbacks are registered after the handler table is initialized and before
            // InheritHandlers runs over it.
            RegisterMessageCallback(kUserClass, kOnDidModifyMotion, &RecordModify, kNoMessageParameter);
            RegisterMessageCallback(kUserClass, kOnDidModifyAnimationClipDelete, &RecordDelete, kNoMessageParameter);
            GetMessageHandler().InheritHandlers();
            AnimationClip::SetDidModifyClipCallback(&RecordHook);
            // This comes last, so that whatever the setup or an earlier test recorded is gone when
            // the test body starts.
            Events().clear();
        }
        void TearDown() override
        {
            // The callback is static to the class, so left in place it would keep recording for
            // clips outside this fixture.
            AnimationClip::SetDidModifyClipCallback(nullptr);
            for (TestComponent* component : m_Components)
                DeleteObjectWithLabel(component);
        }

        // A user of clip that records the messages it receives.
        void AddUser(AnimationClip& clip)
        {
            TestComponent* component = NewTestComponent(kUserClass);
            m_Components.push_back(component);
            // The clip is given a reference to the MotionUser, not a copy of the handle. Holding
            // it by pointer keeps its address the same when m_Users grows with the next user.
            m_Users.emplace_back(new MotionUser(component));
            clip.AddUser(*m_Users.back());
        }

        std::vector<TestComponent*> m_Components;
        std::vector<std::unique_ptr<MotionUser>> m_Users;
    };

    // What a change of a clip without users calls (ChangesReachUsersTheRangeAndTheHook has users).
    const std::vector<std::string> kChangeSteps = {"hook clip"};
}

TEST_F(AnimationClipTest, ClassRowsAndDefaults)
{
    EXPECT_EQ(ClassID(Motion), Object::GetSuperClassID(ClassID(AnimationClip)));
    EXPECT_EQ(ClassID(NamedObject), Object::GetSuperClassID(ClassID(Motion)));
    // The registered size must be that of the real type, because objects are created from the
    // class ID alone.
    EXPECT_EQ(sizeof(AnimationClip), Object::GetClassInfo(ClassID(AnimationClip))->size);
    EXPECT_TRUE(Object::GetClassInfo(ClassID(Motion))->isAbstract);

    ClipHandle clip = NewClip("clip");
    EXPECT_EQ(60.0f, clip->GetSampleRate());
    EXPECT_FALSE(clip->GetCompressed());
    EXPECT_EQ(0, clip->GetWrapMode());
    EXPECT_EQ(1, clip->GetAnimationType());
    EXPECT_FALSE(clip->IsHumanMotion());
    // A clip that was never changed caches (0, 0). The inverted infinities that mark a reset range
    // appear after the first change.
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), clip->GetCachedRange());
    // Asking for the muscle constant does not make one, so the allocator has no block yet either.
    EXPECT_EQ(nullptr, clip->GetMuscleClip());
    EXPECT_EQ(0u, clip->GetClipAllocator().GetBlockCount());
    EXPECT_EQ(0.0f, clip->GetBounds().m_Extent.x);
    EXPECT_EQ(sizeof(AnimationClip), clip->GetRuntimeMemorySize());
}

TEST_F(AnimationClipTest, PositionComponentCurveMakesOneRecordWithTheOtherComponentsZero)
{
    ClipHandle clip = NewClip("clip");
    LogCapture log;
    const AnimationCurve curve = FloatCurveOf({{0.0f, 1.0f}, {1.0f, 3.0f}});
    // Values 1 and 3 for the y component become the vector keys (0, 1, 0) and (0, 3, 0): one
    // record holds x, y and z together.
    clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.y", &curve);
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    const AnimationClip::Vector3Curve& record = clip->GetPositionCurves()[0];
    EXPECT_EQ("", record.path);
    ASSERT_EQ(2, record.curve.GetKeyCount());
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), record.curve.GetKey(0).value);
    EXPECT_EQ(Vector3f(0.0f, 3.0f, 0.0f), record.curve.GetKey(1).value);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(kChangeSteps, Events());

    // Removing one component is refused; the bare name removes the record.
    Events().clear();
    // A null curve asks for removal. As the three components share one record, y cannot go alone;
    // the clip stays as it was and no change is reported.
    clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.y", nullptr);
    EXPECT_TRUE(log.Contains("Can't remove individual position animation curve m_LocalPosition.y you must remove the entire animation curve "
                             "with m_LocalPosition."));
    EXPECT_EQ(1u, clip->GetPositionCurves().size());
    EXPECT_TRUE(Events().empty());
    clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition", nullptr);
    EXPECT_TRUE(clip->GetPositionCurves().empty());
    EXPECT_EQ(kChangeSteps, Events());
}

TEST_F(AnimationClipTest, TransformAttributesOfEachKind)
{
    // The four counts say in which list the record must land. The component is the index into the
    // key's value; -2 stands for an attribute that is no vector part, so just the counts are
    // checked for it.
    struct Case
    {
        const char* attribute;
        size_t rotations, positions, scales, floats;
        int component;   // -1: logged as invalid, record left empty
    };
    // Both spellings, with and without the m_ prefix, are accepted. Euler angles are a Transform
    // attribute too but end up among the float curves.
    const Case cases[] = {
        {"m_LocalRotation.w", 1, 0, 0, 0, 3}, {"localRotation.x", 1, 0, 0, 0, 0}, {"localRotation.q", 1, 0, 0, 0, -1},
        {"localPosition.z", 0, 1, 0, 0, 2},   {"m_LocalPosition.w", 0, 1, 0, 0, -1}, {"m_LocalScale.x", 0, 0, 1, 0, 0},
        {"localScale.y", 0, 0, 1, 0, 1},      {"m_LocalEulerAngles.x", 0, 0, 0, 1, -2},
    };
    const AnimationCurve curve = FloatCurveOf({{0.0f, 5.0f}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        ClipHandle clip = NewClip("clip");
        Events().clear();
        LogCapture log;
        clip->SetCurve("Arm", ClassID(Transform), PPtr<CurveScript>(), c.attribute, &curve);
        EXPECT_EQ(c.rotations, clip->GetRotationCurves().size());
        EXPECT_EQ(c.positions, clip->GetPositionCurves().size());
        EXPECT_EQ(c.scales, clip->GetScaleCurves().size());
        EXPECT_EQ(c.floats, clip->GetFloatCurves().size());
        const std::string invalid = "Can't assign curve because " + std::string(c.attribute) + " is not a valid Transform property.";
        EXPECT_EQ(c.component == -1, log.Contains(invalid));
        if (c.component == -1)
        {
            // A wrong path adds 100, so the sum is 0 only if the rotation record has no keys and
            // still carries the path "Arm".
            int keys = 0;
            for (const QuaternionCurve& r : clip->GetRotationCurves())
                keys += r.curve.GetKeyCount() + (r.path == "Arm" ? 0 : 100);
            for (const AnimationClip::Vector3Curve& r : clip->GetPositionCurves())
                keys += r.curve.GetKeyCount();
            EXPECT_EQ(0, keys);
        }
        else if (c.component >= 0 && c.rotations == 1)
        {
            // For "m_LocalRotation.w" this reads component 3 of the first key, which must be the
            // curve's 5.
            EXPECT_EQ(5.0f, clip->GetRotationCurves()[0].curve.GetKey(0).value[c.component]);
        }
        else if (c.component >= 0 && c.positions == 1)
        {
            EXPECT_EQ(5.0f, clip->GetPositionCurves()[0].curve.GetKey(0).value[c.component]);
        }
        else if (c.component >= 0)
        {
            EXPECT_EQ(5.0f, clip->GetScaleCurves()[0].curve.GetKey(0).value[c.component]);
        }
        EXPECT_EQ(kChangeSteps, Events());   // also after the invalid-property error
    }
}

TEST_F(AnimationClipTest, ATypeThatIsNoComponentChangesNothing)
{
    ClipHandle clip = NewClip("clip");
    LogCapture log;
    const AnimationCurve curve = FloatCurveOf({{0.0f, 1.0f}});
    // The class ID -1 is refused before anything is touched: no record, no notification, and the
    // cached range stays at (0, 0) instead of being reset.
    clip->SetCurve("", -1, PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
    EXPECT_TRUE(log.Contains("Can't assign curve because the type does not inherit from Component."));
    EXPECT_TRUE(clip->GetPositionCurves().empty());
    EXPECT_TRUE(clip->GetFloatCurves().empty());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), clip->GetCachedRange());
}

TEST_F(AnimationClipTest, FloatCurvesAreKeyedByClassPathAttributeAndScript)
{
    ClipHandle clip = NewClip("clip");
    PPtr<CurveScript> first, second;
    // No script objects exist behind these IDs. The records are told apart by the instance ID
    // alone.
    first.SetInstanceID(2002);
    second.SetInstanceID(2004);
    const AnimationCurve one = FloatCurveOf({{0.0f, 1.0f}});
    const AnimationCurve two = FloatCurveOf({{0.0f, 2.0f}, {1.0f, 2.0f}});
    clip->SetCurve("Body", ClassID(MonoBehaviour), first, "speed", &one);
    clip->SetCurve("Body", ClassID(MonoBehaviour), second, "speed", &one);
    ASSERT_EQ(2u, clip->GetFloatCurves().size());
    EXPECT_EQ(2002, clip->GetFloatCurves()[0].script.GetInstanceID());
    EXPECT_EQ(2004, clip->GetFloatCurves()[1].script.GetInstanceID());
    EXPECT_EQ(114, clip->GetFloatCurves()[1].classID);

    // The same key again replaces the curve; another class is another record.
    clip->SetCurve("Body", ClassID(MonoBehaviour), second, "speed", &two);
    // Still two records, but the second now has two keys where it had one: the curve was replaced
    // in its place.
    ASSERT_EQ(2u, clip->GetFloatCurves().size());
    EXPECT_EQ(2, clip->GetFloatCurves()[1].curve.GetKeyCount());
    clip->SetCurve("Body", ClassID(Light), PPtr<CurveScript>(), "speed", &one);
    EXPECT_EQ(3u, clip->GetFloatCurves().size());
    clip->SetCurve("Body", ClassID(MonoBehaviour), first, "speed", nullptr);
    ASSERT_EQ(2u, clip->GetFloatCurves().size());
    // Removing the first script's record moves the second one to index 0. The Light record, with
    // the same path and attribute, is untouched.
    EXPECT_EQ(2004, clip->GetFloatCurves()[0].script.GetInstanceID());
}

TEST_F(AnimationClipTest, RangeCoversKeysAndEvents)
{
    ClipHandle clip = NewClip("clip");
    // The comma expression clears first, which resets the cached range, and then reads it. With
    // neither keys nor events the range comes out as (0, 1).
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), (clip->ClearCurves(), clip->GetRange()));

    const AnimationCurve curve = FloatCurveOf({{1.0f, 0.0f}, {3.0f, 1.0f}});
    clip->SetCurve("", ClassID(Light), PPtr<CurveScript>(), "m_Intensity", &curve);
    // The range starts at the first key and not at zero.
    EXPECT_EQ(std::make_pair(1.0f, 3.0f), clip->GetRange());
    clip->AddEvent(EventAt(4.0f, "late"));
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(std::make_pair(infinity, -infinity), clip->GetCachedRange());   // reset by the change
    // GetRange recomputes after the reset and stores the result, which the cached value on the
    // next line shows. The event at 4 stretches the end beyond the last key at 3.
    EXPECT_EQ(std::make_pair(1.0f, 4.0f), clip->GetRange());
    EXPECT_EQ(std::make_pair(1.0f, 4.0f), clip->GetCachedRange());
    // The length is the end minus the start: 4 - 1 = 3.
    EXPECT_EQ(3.0f, clip->GetLength());

    // A curve without keys contributes nothing.
    const AnimationCurve empty;
    clip->SetCurve("", ClassID(Light), PPtr<CurveScript>(), "m_Range", &empty);
    EXPECT_EQ(std::make_pair(1.0f, 4.0f), clip->GetRange());
}

// Records appended through the editing accessors (the data builder's and CopyClipRange's path)
// count in the next range, even when the range was read before.
TEST_F(AnimationClipTest, RangeFollowsRecordsAppendedForEditing)
{
    const AnimationCurve curve = FloatCurveOf({{0.0f, 0.0f}, {2.0f, 1.0f}});
    // Three ways to add content ending at 2: a float record pushed into the list, an event pushed
    // into the list, and a range copied from another clip. The first two bypass SetCurve and
    // AddEvent, so handing out the editable list has to be enough to invalidate the range.
    const std::function<void(AnimationClip&)> appends[] = {
        [&](AnimationClip& clip) { AnimationClip::FloatCurve record; record.attribute = "m_Intensity"; record.classID = ClassID(Light); record.curve = curve; clip.GetFloatCurvesForEditing().push_back(record); },
        [&](AnimationClip& clip) { clip.GetEventsForEditing().push_back(EventAt(2.0f, "late")); },
        [&](AnimationClip& clip) { ClipHandle source = NewClip("source");
                                   source->SetCurve("", ClassID(Light), PPtr<CurveScript>(), "m_Intensity", &curve);
                                   CopyClipRange(*source, clip, 0.0f, 2.0f, false); },
    };
    for (size_t i = 0; i < std::size(appends); ++i)
    {
        SCOPED_TRACE(i);
        ClipHandle clip = NewClip("clip");
        const AnimationCurve early = FloatCurveOf({{0.0f, 0.0f}, {0.5f, 1.0f}});
        clip->SetCurve("", ClassID(Light), PPtr<CurveScript>(), "m_Range", &early);
        // Reading the range here fills the cache with (0, 0.5). A later append that failed to
        // invalidate it would still return 0.5 as the end.
        EXPECT_EQ(std::make_pair(0.0f, 0.5f), clip->GetRange());
        appends[i](*clip);
        EXPECT_EQ(std::make_pair(0.0f, 2.0f), clip->GetRange());
    }
}

TEST_F(AnimationClipTest, AddEventGoesBeforeEventsAtTheSameTime)
{
    ClipHandle clip = NewClip("clip");
    // The names double as times: "one" at 1, "two" at 2 and "three" at 3.
    for (const char* name : {"one", "two", "three"})
        clip->AddEvent(EventAt(name == std::string("one") ? 1.0f : name == std::string("two") ? 2.0f : 3.0f, name));
    Events().clear();
    clip->AddEvent(EventAt(2.0f, "new"));
    std::vector<std::string> order;
    for (const AnimationEvent& event : clip->GetEvents())
        order.push_back(event.functionName);
    // The new event at 2 goes in front of "two", which is also at 2, and behind "one" at 1.
    EXPECT_EQ((std::vector<std::string> {"one", "new", "two", "three"}), order);
    EXPECT_EQ(kChangeSteps, Events());
}

TEST_F(AnimationClipTest, CopyClipRangeTakesEitherOrderAndAddsTheLoopFrame)
{
    ClipHandle source = NewClip("source");
    source->SetSampleRate(30.0f);
    // The values are the squares of the times, so a key's value tells which source time it was
    // taken from.
    const AnimationCurve curve = FloatCurveOf({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 4.0f}, {3.0f, 9.0f}});
    source->SetCurve("Leg", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
    source->SetCurve("Leg", ClassID(Transform), PPtr<CurveScript>(), "m_LocalRotation.w", &curve);
    source->SetCurve("", ClassID(Light), PPtr<CurveScript>(), "m_Intensity", &curve);
    const AnimationCurve oneKey = FloatCurveOf({{0.5f, 1.0f}});
    source->SetCurve("Short", ClassID(Transform), PPtr<CurveScript>(), "m_LocalScale.x", &oneKey);   // cannot be extracted
    source->AddEvent(EventAt(1.5f, "kept in the source"));
    // SetCurve takes no hash, so it is put into the record directly. The copy must carry it along.
    source->GetPositionCurvesForEditing()[0].hash = 77;

    ClipHandle copy = NewClip("copy");
    // The limits are given backwards on purpose; the result must be the stretch from 1 to 2. The
    // last argument asks for the loop frame.
    CopyClipRange(*source, *copy, 2.0f, 1.0f, true);
    ASSERT_EQ(1u, copy->GetPositionCurves().size());
    ASSERT_EQ(1u, copy->GetRotationCurves().size());
    ASSERT_EQ(1u, copy->GetFloatCurves().size());
    EXPECT_TRUE(copy->GetScaleCurves().empty());
    EXPECT_TRUE(copy->GetEvents().empty());
    // The copy keeps its own default rate of 60, although the source runs at 30.
    EXPECT_EQ(60.0f, copy->GetSampleRate());

    const AnimationClip::Vector3Curve& position = copy->GetPositionCurves()[0];
    EXPECT_EQ("Leg", position.path);
    EXPECT_EQ(77, position.hash);
    // At least three keys are needed: the start, the end of the stretch and the added loop frame.
    ASSERT_GE(position.curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(0.0f, position.curve.GetKey(0).time);
    EXPECT_FLOAT_EQ(1.0f, position.curve.GetKey(0).value.x);    // the source at 1
    // Times are moved so that the stretch starts at 0 and would end at 1. The loop frame lies one
    // source frame later, at 1 + 1/30, using the source's rate of 30 and not the copy's 60.
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 30.0f, position.curve.GetKey(position.curve.GetKeyCount() - 1).time);
    EXPECT_FLOAT_EQ(1.0f, position.curve.GetKey(position.curve.GetKeyCount() - 1).value.x);   // loops to the first
    EXPECT_EQ(CurveWrap::Clamp, position.curve.GetPreInfinityInternal());
    EXPECT_EQ(CurveWrap::Clamp, position.curve.GetPostInfinityInternal());
    EXPECT_EQ("m_Intensity", copy->GetFloatCurves()[0].attribute);
    EXPECT_EQ(ClassID(Light), copy->GetFloatCurves()[0].classID);

    ClipHandle plain = NewClip("plain");
    CopyClipRange(*source, *plain, 1.0f, 2.0f, false);
    ASSERT_EQ(1u, plain->GetPositionCurves().size());
    // Without the loop frame the last key sits at 2 - 1 = 1.
    EXPECT_FLOAT_EQ(1.0f, plain->GetPositionCurves()[0].curve.GetKey(plain->GetPositionCurves()[0].curve.GetKeyCount() - 1).time);
}

TEST_F(AnimationClipTest, ChangesReachUsersTheRangeAndTheHook)
{
    ClipHandle clip = NewClip("clip");
    AddUser(*clip);
    AddUser(*clip);
    // Users are told before the hook, one message for each of the two.
    const std::vector<std::string> twoUsers = {"OnDidModifyMotion", "OnDidModifyMotion", "hook clip"};
    const AnimationCurve curve = FloatCurveOf({{0.0f, 1.0f}});
    const float infinity = std::numeric_limits<float>::infinity();
    struct Step
    {
        const char* name;
        std::function<void(AnimationClip&)> change;
        std::vector<std::string> expected;
    };
    // The steps run one after another on the same clip. EnsureQuaternionContinuity differs from
    // the rest: it calls the hook but sends no message to the users and leaves the cached range
    // alone.
    const Step steps[] = {
        {"SetCurve", [&](AnimationClip& c) { c.SetCurve("", ClassID(Light), PPtr<CurveScript>(), "m_Range", &curve); }, twoUsers},
        {"AddEvent", [](AnimationClip& c) { c.AddEvent(EventAt(0.5f, "f")); }, twoUsers},
        {"ClearCurves", [](AnimationClip& c) { c.ClearCurves(); }, twoUsers},
        {"AfterLoad", [](AnimationClip& c) { c.AfterLoad(kAfterLoadFromDisk); }, twoUsers},
        {"EnsureQuaternionContinuity", [](AnimationClip& c) { c.EnsureQuaternionContinuity(); }, {"hook clip"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // Computing the range first puts finite values in the cache; without this a reset by the
        // previous step could pass for one by the current step.
        clip->GetRange();
        Events().clear();
        step.change(*clip);
        EXPECT_EQ(step.expected, Events());
        // More than one expected entry means that the users were told, and those are the steps
        // that also reset the range.
        if (step.expected.size() > 1)
            EXPECT_EQ(std::make_pair(infinity, -infinity), clip->GetCachedRange());
        else
            EXPECT_NE(std::make_pair(infinity, -infinity), clip->GetCachedRange());
    }

    Events().clear();
    // Deletion reverses the order seen for changes: the hook comes first, with null, and then the
    // two users get the delete message. The users themselves still exist at this point.
    clip.reset();
    EXPECT_EQ((std::vector<std::string> {"hook null", "OnDidModifyAnimationClipDelete", "OnDidModifyAnimationClipDelete"}), Events());
}

TEST_F(AnimationClipTest, RuntimeClipConstantNeedsACurve)
{
    ClipHandle clip = NewClip("clip");
    EXPECT_EQ(nullptr, clip->GetRuntimeClipConstant());
    // The constant becomes usable in stages: it exists, then it links to an inner clip, then that
    // clip has a curve. GetRuntimeClipConstant returns null until the last of these holds.
    torvane::ClipMuscleConstant* constant = clip->EnsureMuscleClip();
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(clip->GetClipAllocator().Contains(constant));
    EXPECT_EQ(nullptr, clip->GetRuntimeClipConstant());
    // The record comes from the clip's own allocator, so the test does not free it.
    torvane::Clip* inner = torvane::NewRecord<torvane::Clip>(clip->GetClipAllocator(), 4);
    constant->m_Clip.Set(inner);
    EXPECT_EQ(nullptr, clip->GetRuntimeClipConstant());
    inner->m_DenseClip.m_CurveCount = 1;
    EXPECT_EQ(constant, clip->GetRuntimeClipConstant());
    // A second call returns the constant already there instead of building another one.
    EXPECT_EQ(constant, clip->EnsureMuscleClip());
}

TEST_F(AnimationClipTest, CastToTransformTakesTransformsOnly)
{
    // Null goes in and null comes out, so callers may pass the result of a failed lookup.
    EXPECT_EQ(nullptr, CastToTransform(nullptr));
    GameObject* gameObject = NewGameObjectWithTransform("node", nullptr);
    Transform* transform = gameObject->QueryComponent<Transform>();
    EXPECT_EQ(transform, CastToTransform(transform));
    // The game object owns a Transform but is not one itself; the cast does not look for
    // components.
    EXPECT_EQ(nullptr, CastToTransform(gameObject));
    ClipHandle clip = NewClip("clip");
    EXPECT_EQ(nullptr, CastToTransform(clip.get()));
    DestroyHierarchy(gameObject);
}
