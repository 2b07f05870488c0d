/*
 * Checks how an Animation component turns its playing clips into values on transforms and
 * component fields. Tests make clips with constant or linear curves, play them as states with a
 * weight, layer and time, call Sample and read the result back from the objects. They cover the
 * blend weights, the fast and the general blend, additive states, and the bindings that are kept
 * between samples and dropped when a target goes. Cases in a loop share the same Arm, so each
 * removes its clips again before the next one blends.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/NotificationManager.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ClipTest;

namespace
{
    // Root (Transform, Animation) with a child Arm (Transform, Animation: a component with
    // float and bool fields to animate). Clips are made here and played by name.
    class AnimationSamplingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            // The manager table is global, so a manager made here stays for the later tests and is
            // made only when the slot is empty.
            if (GetTimeManagerPtr() == nullptr)
                SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
            // The time manager is shared too, so each test starts again from time zero.
            GetTimeManager().SetTime(0.0);
            // Bound objects that go tell the component through the notification manager.
            if (FindNotificationManager() == nullptr)
                SetGameManager(kNotificationManagerSlot, static_cast<NotificationManager*>(CreateObjectOfClass(ClassID(NotificationManager), 0, kMemBaseObject, kCreateObjectDefault)));
            Animation::SetSampleFunction(nullptr);
            m_Root = &CreateGameObject("Root", "Transform", "Animation", nullptr);
            m_Arm = &CreateGameObject("Arm", "Transform", "Animation", nullptr);
            // Clip paths are relative to the object with the component, so this link is what makes
            // "Arm" resolve from the root.
            Arm().SetParent(&Root());
            m_Animation = m_Root->QueryComponent<Animation>();
        }
        void TearDown() override
        {
            // The hierarchy goes first, Arm included, while the clips its states play are still
            // alive; the clip handles are released after it.
            DestroyGameObjectHierarchy(*m_Root);
            m_Clips.clear();
        }

        Transform& Root() { return *m_Root->QueryComponent<Transform>(); }
        Transform& Arm() { return *m_Arm->QueryComponent<Transform>(); }

        // A clip whose curves hold their value from 0 to 1 (two keys), or run from first to
        // last when they differ.
        AnimationClip& MakeClip(const std::string& name)
        {
            // The returned reference is to the clip and not to the vector's slot, so a test can
            // make more clips and still use the earlier ones.
            m_Clips.push_back(NewClip(name.c_str()));
            AnimationClip& clip = *m_Clips.back();
            clip.SetAnimationType(AnimationClip::kLegacyClip);
            // Past the last key the state holds the final value, so tests can set the time to 1.0
            // and read the end of the curve.
            clip.SetWrapMode(AnimationState::kWrapClampForever);
            return clip;
        }
        // Two keys are used even for a constant, because a curve with a single key is bound but
        // not written.
        static void AddCurve(AnimationClip& clip, const char* path, int classID, const char* attribute, float first, float last)
        {
            const AnimationCurve curve = FloatCurveOf({ { 0.0f, first }, { 1.0f, last } });
            clip.SetCurve(path, classID, PPtr<CurveScript>(), attribute, &curve);
        }
        // A rotation is made of four float curves that bind as one property, so all four
        // components have to be added together.
        static void AddRotation(AnimationClip& clip, const char* path, const Quaternionf& first, const Quaternionf& last)
        {
            const char* names[] = { "m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w" };
            const float a[] = { first.x, first.y, first.z, first.w };
            const float b[] = { last.x, last.y, last.z, last.w };
            for (int i = 0; i < 4; ++i)
                AddCurve(clip, path, ClassID(Transform), names[i], a[i], b[i]);
        }
        // Adds the clip under its name and enables its state with weight, layer, time.
        AnimationState& Play(AnimationClip& clip, float weight, int layer = 0, float time = 0.0f, int blendMode = AnimationState::kBlend)
        {
            // The state is found again by the clip's name, so names must differ among the clips
            // played at one time.
            m_Animation->AddClip(clip, clip.GetName());
            AnimationState& state = *m_Animation->GetState(clip.GetName());
            state.SetEnabled(true);
            state.SetWeight(weight, false);
            state.SetLayer(layer);
            state.SetTime(time);
            state.SetBlendMode(blendMode);
            return state;
        }

        GameObject* m_Root = nullptr;
        GameObject* m_Arm = nullptr;
        Animation* m_Animation = nullptr;
        std::vector<ClipHandle> m_Clips;
    };

    // Compares component by component, so q and -q count as different although they are the same
    // rotation. Where the sign is open, the caller has to test both.
    bool Near(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-5f)
    {
        return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance &&
               std::fabs(a.w - b.w) < tolerance;
    }
}

TEST_F(AnimationSamplingTest, StatesBlendByLayerAndWeight)
{
    struct StateSpec
    {
        float value;
        int layer;
        float weight;
    };
    struct Case
    {
        const char* name;
        std::vector<StateSpec> states;
        float expected;
    };
    // Weights within a layer are divided by their sum when it is the only layer: the lone state at
    // 0.2 counts as 0.2 / 0.2 = 1, and the last case gives (0.3 + 0.4) / 0.4 = 1.75. In the
    // layered case 6 + 8 gives 14.
    const Case cases[] = {
        { "one layer, half and half", { { 2.0f, 0, 0.5f }, { 6.0f, 0, 0.5f } }, 4.0f },
        // Layer 1 at 0.6 takes 0.6, layer 0 the remaining 0.4.
        { "layer 1 over layer 0", { { 10.0f, 1, 0.6f }, { 20.0f, 0, 1.0f } }, 0.6f * 10.0f + 0.4f * 20.0f },
        { "a single light state writes its full value", { { 5.0f, 0, 0.2f } }, 5.0f },
        { "one layer, unequal weights normalised", { { 1.0f, 0, 0.3f }, { 4.0f, 0, 0.1f } }, (0.3f * 1.0f + 0.1f * 4.0f) / 0.4f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.states.size(); ++i)
        {
            AnimationClip& clip = MakeClip(std::string(c.name) + std::to_string(i));
            AddCurve(clip, "Arm", ClassID(Transform), "m_LocalPosition.x", c.states[i].value, c.states[i].value);
            Play(clip, c.states[i].weight, c.states[i].layer);
        }
        m_Animation->Sample();
        EXPECT_NEAR(c.expected, Arm().GetLocalPosition().x, 1e-5f);
        // Only the arm is listed, not the root that carries the component, and the mask names
        // position alone.
        EXPECT_EQ((std::vector<Transform*>{ &Arm() }), m_Animation->GetAnimatedTransforms());
        EXPECT_EQ(kAnimatesPosition, m_Animation->GetAnimatedTransformMask());
        // States left over from this case would take part in the blend of the next one.
        for (size_t i = 0; i < c.states.size(); ++i)
            m_Animation->RemoveClipByName(std::string(c.name) + std::to_string(i));
    }
}

TEST_F(AnimationSamplingTest, WeightsOfOneBinding)
{
    AnimationState states[3];
    states[0].SetLayer(2);
    states[0].SetWeight(0.5f, false);
    states[1].SetLayer(2);
    states[1].SetWeight(0.25f, false);
    states[2].SetLayer(0);
    states[2].SetWeight(1.0f, false);
    // States are passed with the highest layer first, as sampling sorts them, because each layer
    // draws on what the layers before it have left over.
    AnimationState* order[] = { &states[0], &states[1], &states[2] };
    const bool all[] = { true, true, true };
    float weights[3];
    int groups[3];
    Animation::ComputeBlendWeights(3, order, all, weights, groups);
    // Layer 2 sums to 0.75 and keeps it; layer 0 gets what is left, 0.25.
    EXPECT_FLOAT_EQ(0.5f, weights[0]);
    EXPECT_FLOAT_EQ(0.25f, weights[1]);
    EXPECT_FLOAT_EQ(0.25f, weights[2]);
    // A state that does not take part gets 0; the others share the whole.
    const bool notFirst[] = { false, true, true };
    // With the first state out, layer 2 claims just 0.25 and layer 0 gets the remaining 0.75. The
    // sum is 1, so the division changes nothing.
    Animation::ComputeBlendWeights(3, order, notFirst, weights, groups);
    EXPECT_FLOAT_EQ(0.0f, weights[0]);
    EXPECT_FLOAT_EQ(0.25f / (0.25f + 0.75f), weights[1]);
    EXPECT_FLOAT_EQ(0.75f, weights[2]);
    // Nothing taking part: all 0.
    const bool none[] = { false, false, false };
    // The weight sum is zero here; dividing by it would give NaN, which would fail the comparison
    // below.
    Animation::ComputeBlendWeights(3, order, none, weights, groups);
    EXPECT_EQ(0.0f, weights[0] + weights[1] + weights[2]);
}

// Binding clears the marks of the whole hierarchy below the component and collects the topmost
// animated transforms: both walks keep their stack in memory, so a chain 250,000 levels deep
// below the arm (linked as a load links it) is bound.
TEST_F(AnimationSamplingTest, BindingWalksAHierarchyAQuarterMillionLevelsDeep)
{
    constexpr int kDepth = 250000;
    Transform* father = &Arm();
    for (int i = 0; i < kDepth; ++i)
    {
        GameObject& level = CreateGameObject("Level", "Transform", nullptr);
        Transform* transform = level.QueryComponent<Transform>();
        // The link is made by hand and needs both directions: the child entry for walks down the
        // hierarchy, the parent pointer for GetPosition on its way up.
        LazyObjectReference<Transform> entry;
        entry.SetObject(transform);
        father->GetChildrenInternal().push_back(entry);
        transform->SetParentInternal(father);
        father = transform;
    }
    AnimationClip& clip = MakeClip("walk");
    AddCurve(clip, "Arm", ClassID(Transform), "m_LocalPosition.x", 3.0f, 3.0f);
    Play(clip, 1.0f);
    m_Animation->Sample();
    EXPECT_EQ(1u, m_Animation->GetBoundCurves().size());
    EXPECT_EQ(3.0f, Arm().GetLocalPosition().x);
    // After the loop, father is the deepest level. The levels between add no offset of their own,
    // so its world x is the arm's 3.
    EXPECT_EQ(3.0f, father->GetPosition().x) << "the bottom follows the arm";
}

TEST_F(AnimationSamplingTest, AOneKeyCurveIsBoundButNeverWritten)
{
    AnimationClip& clip = MakeClip("walk");
    AddCurve(clip, "Arm", ClassID(Transform), "m_LocalPosition.x", 3.0f, 3.0f);
    const AnimationCurve single = FloatCurveOf({ { 0.0f, 9.0f } });
    clip.SetCurve("Arm", ClassID(Transform), PPtr<CurveScript>(), "m_LocalScale.x", &single);
    // A value other than the key's 9 and the default scale of 1, so a write or a reset would both
    // be seen.
    Arm().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Play(clip, 1.0f);
    m_Animation->Sample();
    // The one-key curve counts as a binding, which is why there are two although only the position
    // changes.
    EXPECT_EQ(2u, m_Animation->GetBoundCurves().size());
    EXPECT_EQ(3.0f, Arm().GetLocalPosition().x);
    EXPECT_EQ(2.0f, Arm().GetLocalScale().x);
}

TEST_F(AnimationSamplingTest, OppositeHemisphereRotationsDoNotFlip)
{
    const float s = std::sqrt(0.5f);
    const Quaternionf q(0.0f, s, 0.0f, s);   // 90 degrees about y
    const Quaternionf minusQ(-q.x, -q.y, -q.z, -q.w);
    AnimationClip& a = MakeClip("a");
    AddRotation(a, "Arm", q, q);
    AnimationClip& b = MakeClip("b");
    // q and -q describe the same rotation, but as plain numbers 0.5 * q + 0.5 * (-q) is zero. The
    // blend has to flip one of them to the other's side before adding.
    AddRotation(b, "Arm", minusQ, minusQ);
    Play(a, 0.5f);
    Play(b, 0.5f);
    m_Animation->Sample();
    // Added as is, the two would cancel to the identity.
    const Quaternionf result = Arm().GetLocalRotation();
    // Either sign is right, since which of the two hemispheres the blend settles on does not
    // matter.
    EXPECT_TRUE(Near(q, result) || Near(minusQ, result)) << result.x << " " << result.y << " " << result.z << " " << result.w;
}

TEST_F(AnimationSamplingTest, TheFastBlendTakesAtMost32ActiveStatesAndTheWholeList)
{
    struct Case
    {
        const char* name;
        int active;
        bool inactiveAfter;   // one more state, disabled, sorted last
        bool fast;
    };
    // Two conditions must hold for the fast path: no more than 32 active states, and no inactive
    // state left in the list. The third case has an allowed number of active states and fails only
    // on the second condition.
    const Case cases[] = {
        { "32 and nothing after", 32, false, true },
        { "33", 33, false, false },
        { "32 and an inactive one after", 32, true, false },
        { "two", 2, false, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has an object of its own, so its state list holds exactly the states made
        // here.
        GameObject& object = CreateGameObject("Many", "Transform", "Animation", nullptr);
        Animation& animation = *object.QueryComponent<Animation>();
        float expected = 0.0f;
        float totalWeight = 0.0f;
        std::vector<std::string> names;
        // The index c.active is reached only when the extra state is asked for, so it alone is the
        // disabled one.
        for (int i = 0; i < c.active + (c.inactiveAfter ? 1 : 0); ++i)
        {
            // "s10" and up sort before "s00"; the inactive "a" sorts after every "s".
            const bool inactive = i == c.active;
            const std::string name = inactive ? "a" : "s" + std::to_string(10 + i);
            AnimationClip& clip = MakeClip(std::string(c.name) + name);
            const float value = static_cast<float>(i + 1);
            AddCurve(clip, "", ClassID(Transform), "m_LocalPosition.y", value, value);
            animation.AddClip(clip, name);
            AnimationState& state = *animation.GetState(name);
            // Values 1 to n with weights in proportion to them average to (2n + 1) / 3: 65 / 3,
            // about 21.67, for 32 states and 67 / 3, about 22.33, for 33. A state left out or
            // wrongly included would move the result well beyond the tolerance.
            const float weight = 0.01f * static_cast<float>(i + 1);
            state.SetEnabled(!inactive);
            state.SetWeight(weight, false);
            if (!inactive)
            {
                expected += weight * value;
                totalWeight += weight;
            }
        }
        animation.Sample();
        EXPECT_EQ(c.fast, animation.LastSampleUsedFastBlend());
        EXPECT_NEAR(expected / totalWeight, object.QueryComponent<Transform>()->GetLocalPosition().y, 1e-3f);
        // The fast path's second sample reuses the cache and gives the same value.
        animation.Sample();
        EXPECT_NEAR(expected / totalWeight, object.QueryComponent<Transform>()->GetLocalPosition().y, 1e-3f);
        // This object is not below the root, so TearDown would not reach it.
        DestroyGameObjectHierarchy(object);
    }
}

TEST_F(AnimationSamplingTest, BoolFieldsAreSetAboveAThousandth)
{
    struct Case
    {
        float value;
        bool expected;
    };
    // The sign does not count, only the distance from zero: 0.002 and -0.002 both set the field,
    // while 0.0005 and -0.0005 both clear it.
    const Case cases[] = { { 0.002f, true }, { -0.002f, true }, { 0.0005f, false }, { -0.0005f, false }, { 1.0f, true }, { 0.0f, false } };
    Animation& target = *m_Arm->QueryComponent<Animation>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        AnimationClip& clip = MakeClip("flag" + std::to_string(c.value));
        AddCurve(clip, "Arm", ClassID(Animation), "m_PlayAutomatically", c.value, c.value);
        // Starts from the opposite value, so the check passes only if the sample really wrote the
        // field.
        target.SetPlayAutomatically(!c.expected);
        Play(clip, 1.0f);
        m_Animation->Sample();
        EXPECT_EQ(c.expected, target.GetPlayAutomatically());
        m_Animation->RemoveClipByName(clip.GetName());
    }
}

TEST_F(AnimationSamplingTest, StatesAreSortedHigherLayerFirstThenNamesDescending)
{
    struct Played
    {
        const char* name;
        int layer;
    };
    // Added in mixed order, so the expected list cannot come from the order of adding.
    const Played played[] = { { "b", 0 }, { "a", 1 }, { "c", 0 }, { "d", 1 }, { "B", 0 } };
    for (const Played& one : played)
    {
        AnimationClip& clip = MakeClip(one.name);
        AddCurve(clip, "", ClassID(Transform), "m_LocalPosition.z", 1.0f, 1.0f);
        Play(clip, 1.0f, one.layer);
    }
    m_Animation->Sample();
    // Layer 1 gives d, a and layer 0 gives c, b, B. Names compare by character code, where
    // capitals come before small letters, so in descending order "B" is last.
    const char* const expected[] = { "d", "a", "c", "b", "B" };
    // Fatal on purpose: the loop below reads five states by index.
    ASSERT_EQ(5, m_Animation->GetStateCount());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], m_Animation->GetStateAt(i)->GetName()) << i;
}

TEST_F(AnimationSamplingTest, AdditiveStatesAddTheirChangeFromTheFirstKey)
{
    struct Case
    {
        float weight;
        float expected;   // base 1, additive curve from 10 to 14 sampled at its end
    };
    // The curve changes by 14 - 10 = 4, and the weight scales that change: 1 + 0.5 * 4 = 3 and 1 +
    // 0.25 * 4 = 2. A weight above 1 is held at 1, so 2.0 gives 5 and not 9.
    const Case cases[] = { { 2.0f, 5.0f }, { 1.0f, 5.0f }, { 0.5f, 3.0f }, { 0.25f, 2.0f } };
    AnimationClip& base = MakeClip("base");
    AddCurve(base, "Arm", ClassID(Transform), "m_LocalPosition.x", 1.0f, 1.0f);
    // The base state stays for all cases. It writes x back to 1 in each sample, so the additive
    // changes do not pile up from one case to the next.
    Play(base, 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weight);
        AnimationClip& add = MakeClip("add" + std::to_string(c.weight));
        AddCurve(add, "Arm", ClassID(Transform), "m_LocalPosition.x", 10.0f, 14.0f);
        // Time 1.0 puts the state on the last key; at time 0 the change from the first key would
        // be zero.
        Play(add, c.weight, 0, 1.0f, AnimationState::kAdditive);
        m_Animation->Sample();
        EXPECT_NEAR(c.expected, Arm().GetLocalPosition().x, 1e-5f);
        m_Animation->RemoveClipByName(add.GetName());
    }
}

TEST_F(AnimationSamplingTest, AdditiveRotationsComposeThePartialChange)
{
    // The additive clip turns from 30 to 90 degrees about z; at weight 0.5 it adds half of the
    // 60-degree change on top of the base's 90 degrees about x.
    auto aboutZ = [](float degrees) {
        // A quaternion holds the sine and cosine of half the angle, hence 360 and not 180 in the
        // conversion to radians.
        const float half = degrees * 3.14159265f / 360.0f;
        return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
    };
    const float s = std::sqrt(0.5f);
    const Quaternionf baseRotation(s, 0.0f, 0.0f, s);
    AnimationClip& base = MakeClip("base");
    AddRotation(base, "Arm", baseRotation, baseRotation);
    Play(base, 1.0f);
    AnimationClip& add = MakeClip("add");
    AddRotation(add, "Arm", aboutZ(30.0f), aboutZ(90.0f));
    Play(add, 0.5f, 0, 1.0f, AnimationState::kAdditive);
    m_Animation->Sample();
    // d = conj(30) * 90 = 60 degrees; partial (d.xyz * 0.5, (d.w - 1) * 0.5 + 1) normalised.
    const Quaternionf d = aboutZ(60.0f);
    // Moves from the identity (0, 0, 0, 1) towards d by the weight. With d = (0, 0, 0.5, 0.866)
    // this gives z = 0.25 and w = 0.933, of length 0.966. Normalised, z is 0.259, the sine of 15
    // degrees: a turn of 30, half of the 60.
    Quaternionf partial(d.x * 0.5f, d.y * 0.5f, d.z * 0.5f, (d.w - 1.0f) * 0.5f + 1.0f);
    const float length = Magnitude(partial);
    partial = Quaternionf(partial.x / length, partial.y / length, partial.z / length, partial.w / length);
    // The order counts: the partial turn stands on the right, so it is applied in the base
    // rotation's own frame.
    const Quaternionf expected = Normalize(baseRotation * partial);
    const Quaternionf result = Arm().GetLocalRotation();
    EXPECT_TRUE(Near(expected, result, 1e-4f)) << result.x << " " << result.y << " " << result.z << " " << result.w;
}

TEST_F(AnimationSamplingTest, DestroyingABoundComponentDropsTheBindingsAndTheNextSampleRebuilds)
{
    AnimationClip& clip = MakeClip("walk");
    // Two curves on two different components of the arm, so that one binding can outlive the
    // other.
    AddCurve(clip, "Arm", ClassID(Transform), "m_LocalPosition.x", 3.0f, 3.0f);
    AddCurve(clip, "Arm", ClassID(Animation), "m_UserAABB.m_Center.x", 7.0f, 7.0f);
    Play(clip, 1.0f);
    m_Animation->Sample();
    ASSERT_EQ(2u, m_Animation->GetBoundCurves().size());
    EXPECT_EQ(7.0f, m_Arm->QueryComponent<Animation>()->GetUserAABB().GetCenter().x);

    DestroyObjectWithChecks(m_Arm->QueryComponent<Animation>(), true);
    // The whole list is emptied at once, not just the entry of the destroyed component, and this
    // happens before any new sample.
    EXPECT_TRUE(m_Animation->GetBoundCurves().empty());
    m_Animation->Sample();
    // The rebuilt list has only the transform's position; the field curve finds no component any
    // more. The count is fatal because the next line reads entry 0.
    ASSERT_EQ(1u, m_Animation->GetBoundCurves().size());
    EXPECT_EQ(static_cast<uint32_t>(kBindTransformPosition), m_Animation->GetBoundCurves()[0].kind);
}

TEST_F(AnimationSamplingTest, WritingAFieldRunsItsComponentsAfterLoad)
{
    // The arm's component watches its hierarchy's renderers (culling type 1); it collects them
    // again only in its after-load, so a renderer added later shows whether that ran.
    Animation& target = *m_Arm->QueryComponent<Animation>();
    AnimationClip& idle = MakeClip("idle");
    AddCurve(idle, "", ClassID(Transform), "m_LocalPosition.x", 0.0f, 0.0f);
    target.AddClip(idle, "idle");
    ASSERT_EQ(1, target.GetStateCount());
    target.SetCullingType(Animation::kCullingBasedOnRenderers);
    ASSERT_TRUE(target.GetCullingRenderers().empty());
    // The renderer is added after the component has collected its list. The next check shows that
    // adding it does not refresh the list by itself, so a later change must come from the sample.
    AddComponents(*m_Arm, "MeshRenderer", nullptr);
    ASSERT_TRUE(target.GetCullingRenderers().empty());

    AnimationClip& clip = MakeClip("walk");
    AddCurve(clip, "Arm", ClassID(Animation), "m_UserAABB.m_Center.x", 7.0f, 7.0f);
    AddCurve(clip, "Arm", ClassID(Animation), "m_UserAABB.m_Center.y", 8.0f, 8.0f);
    Play(clip, 1.0f);
    m_Animation->Sample();
    EXPECT_EQ(8.0f, target.GetUserAABB().GetCenter().y);
    // The renderer is now in the list, so the field writes were followed by the component's
    // after-load.
    EXPECT_EQ(1u, target.GetCullingRenderers().size());
}

TEST_F(AnimationSamplingTest, ManyStatesBlendThroughScratchOffTheStack)
{
    // 600 states: the general blend's arrays (600 pointers, weights, groups) pass 2000 bytes.
    constexpr int kStates = 600;
    // All weights are equal, so each state counts for 1/600 and the result is the plain mean of i
    // % 7: 85 full rounds of 21 plus 0 + 1 + 2 + 3 + 4 make 1795, and 1795 / 600 is about 2.99.
    float expected = 0.0f;
    for (int i = 0; i < kStates; ++i)
    {
        AnimationClip& clip = MakeClip("many" + std::to_string(i));
        const float value = static_cast<float>(i % 7);
        AddCurve(clip, "Arm", ClassID(Transform), "m_LocalPosition.z", value, value);
        Play(clip, 0.5f);
        expected += value / kStates;
    }
    m_Animation->Sample();
    // 600 active states are far over the limit of 32, so the general blend must have run.
    EXPECT_FALSE(m_Animation->LastSampleUsedFastBlend());
    EXPECT_NEAR(expected, Arm().GetLocalPosition().z, 1e-3f);
}

TEST_F(AnimationSamplingTest, SampleAnimationPosesTheHierarchyAtTheWrappedTime)
{
    AnimationClip& clip = MakeClip("pose");
    AddCurve(clip, "Arm", ClassID(Transform), "m_LocalPosition.x", 0.0f, 4.0f);
    AddCurve(clip, "Arm", ClassID(Animation), "m_UserAABB.m_Center.y", 2.0f, 6.0f);
    AddCurve(clip, "Missing", ClassID(Transform), "m_LocalPosition.x", 1.0f, 1.0f);   // left alone
    const AnimationCurve single = FloatCurveOf({ { 0.0f, 9.0f } });
    clip.SetCurve("Arm", ClassID(Transform), PPtr<CurveScript>(), "m_LocalScale.x", &single);
    // Copies of the two curves added above, with the same keys, evaluated directly as the
    // reference for what the hierarchy should show.
    AnimationCurve position = FloatCurveOf({ { 0.0f, 0.0f }, { 1.0f, 4.0f } });
    AnimationCurve field = FloatCurveOf({ { 0.0f, 2.0f }, { 1.0f, 6.0f } });
    struct Case
    {
        const char* name;
        int wrapMode;
        float time;
        float sampledAt;
    };
    // The loop takes 1.25 to 0.25, so x is 1 and the field 3. Ping-pong runs back from the end to
    // 0.75, giving 3 and 5, and the clamp stays at 1.0 with 4 and 6.
    const Case cases[] = {
        { "loop", AnimationState::kWrapLoop, 1.25f, 0.25f },
        { "ping-pong", AnimationState::kWrapPingPong, 1.25f, 0.75f },
        { "clamp forever", AnimationState::kWrapClampForever, 1.25f, 1.0f },
        { "inside", AnimationState::kWrapLoop, 0.5f, 0.5f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Arm().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        // No state is involved: the clip is applied straight to the object. The wrap mode passed
        // here decides, not the clamp that MakeClip set on the clip.
        SampleAnimation(*m_Root, clip, c.time, c.wrapMode);
        EXPECT_NEAR(position.EvaluateClamped(c.sampledAt), Arm().GetLocalPosition().x, 1e-5f);
        EXPECT_NEAR(field.EvaluateClamped(c.sampledAt), m_Arm->QueryComponent<Animation>()->GetUserAABB().GetCenter().y, 1e-5f);
        // The one-key scale curve is skipped on this path as well, so the 2 set above stays and
        // the key's 9 never arrives.
        EXPECT_EQ(2.0f, Arm().GetLocalScale().x);
    }
}

TEST_F(AnimationSamplingTest, EveryComponentBoundToAComponentThatGoesDropsItsBindings)
{
    // The root's and the arm's components both animate a field of a component on a child of the
    // arm; both are told when it goes.
    GameObject& hand = CreateGameObject("Hand", "Transform", "Animation", nullptr);
    hand.QueryComponent<Transform>()->SetParent(&Arm());
    AnimationClip& fromRoot = MakeClip("fromRoot");
    // Each path starts at the component that plays the clip: the same hand is "Arm/Hand" from the
    // root and "Hand" from the arm.
    AddCurve(fromRoot, "Arm/Hand", ClassID(Animation), "m_UserAABB.m_Center.x", 1.0f, 1.0f);
    Play(fromRoot, 1.0f);
    Animation& armAnimation = *m_Arm->QueryComponent<Animation>();
    AnimationClip& fromArm = MakeClip("fromArm");
    AddCurve(fromArm, "Hand", ClassID(Animation), "m_UserAABB.m_Center.y", 2.0f, 2.0f);
    // Set up by hand because Play works on the root's component only.
    armAnimation.AddClip(fromArm, "fromArm");
    AnimationState& armState = *armAnimation.GetState("fromArm");
    armState.SetEnabled(true);
    armState.SetWeight(1.0f, false);
    m_Animation->Sample();
    armAnimation.Sample();
    ASSERT_EQ(1u, m_Animation->GetBoundCurves().size());
    ASSERT_EQ(1u, armAnimation.GetBoundCurves().size());

    DestroyObjectWithChecks(hand.QueryComponent<Animation>(), true);
    // One destruction has to reach both components, so the link from a target to those that
    // animate it cannot be limited to a single listener.
    EXPECT_TRUE(m_Animation->GetBoundCurves().empty());
    EXPECT_TRUE(armAnimation.GetBoundCurves().empty());
    // Sampling again binds nothing that is gone.
    m_Animation->Sample();
    armAnimation.Sample();
    EXPECT_TRUE(m_Animation->GetBoundCurves().empty());
    EXPECT_TRUE(armAnimation.GetBoundCurves().empty());
}

TEST_F(AnimationSamplingTest, AClipOfThousandsOfCurvesBindsOnceAndSamplesThemAll)
{
    // 1,000 children under the arm, each with position, rotation and scale curves: 10,000 float
    // curves, 3,000 bound properties.
    constexpr int kChildren = 1000;
    AnimationClip& clip = MakeClip("crowd");
    std::vector<Transform*> children;
    for (int i = 0; i < kChildren; ++i)
    {
        const std::string name = "c" + std::to_string(i);
        GameObject& child = CreateGameObject(name.c_str(), "Transform", nullptr);
        child.QueryComponent<Transform>()->SetParent(&Arm());
        // The transforms are kept so they can be checked directly later, even when a child can no
        // longer be found by its path.
        children.push_back(child.QueryComponent<Transform>());
        const std::string path = "Arm/" + name;
        const float value = static_cast<float>(i);
        AddCurve(clip, path.c_str(), ClassID(Transform), "m_LocalPosition.x", value, value);
        AddCurve(clip, path.c_str(), ClassID(Transform), "m_LocalPosition.y", -value, -value);
        AddCurve(clip, path.c_str(), ClassID(Transform), "m_LocalPosition.z", 1.0f, 1.0f);
        // The identity is written as a full rotation curve, so the rotation is bound and counted
        // although it turns nothing.
        AddRotation(clip, path.c_str(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        AddCurve(clip, path.c_str(), ClassID(Transform), "m_LocalScale.x", 2.0f, 2.0f);
        AddCurve(clip, path.c_str(), ClassID(Transform), "m_LocalScale.y", 2.0f, 2.0f);
        AddCurve(clip, path.c_str(), ClassID(Transform), "m_LocalScale.z", 2.0f, 2.0f);
    }
    Play(clip, 1.0f);
    m_Animation->Sample();
    // Ten float curves per child fold into three properties: position, rotation and scale each
    // bind once, whatever the number of their components.
    ASSERT_EQ(3u * kChildren, m_Animation->GetBoundCurves().size());
    EXPECT_EQ(static_cast<size_t>(kChildren), m_Animation->GetAnimatedTransforms().size());
    EXPECT_EQ(kAnimatesPosition | kAnimatesRotation | kAnimatesScale, m_Animation->GetAnimatedTransformMask());
    // A step of 97 checks 11 children spread over the whole range, from 0 to 970.
    for (int i = 0; i < kChildren; i += 97)
    {
        EXPECT_EQ(static_cast<float>(i), children[i]->GetLocalPosition().x);
        EXPECT_EQ(-static_cast<float>(i), children[i]->GetLocalPosition().y);
        EXPECT_EQ(2.0f, children[i]->GetLocalScale().z);
    }

    // The next samples write through the bindings made once: a child renamed since (its path no
    // longer found) still moves, which a binding made again would have dropped.
    const BoundCurve* first = m_Animation->GetBoundCurves().data();
    children[5]->GetGameObject().SetName("renamed");
    // Moves the child away from its animated value, so the 5 read at the end can only come from a
    // new write.
    children[5]->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    m_Animation->Sample();
    m_Animation->Sample();
    EXPECT_EQ(first, m_Animation->GetBoundCurves().data());
    EXPECT_EQ(5.0f, children[5]->GetLocalPosition().x);
}

TEST_F(AnimationSamplingTest, BlendedRotationAndScaleRefreshTheTransformWhetherOrNotAnAdditiveStateRewritesThem)
{
    // The blend writes Arm's rotation (90 degrees about x) and a non-uniform scale; an additive
    // state then rewrites them or not. Either way the transform's derived data (the rotation
    // columns TransformPoint uses, the scale type) must match the final local values.
    struct Case
    {
        const char* name;
        int blendStates;          // 33 takes the general blend, fewer the fast one
        bool additiveRotation;    // the additive clip animates Arm's rotation and scale
        bool additivePosition;    // the additive clip animates Arm's position only
    };
    // Covers both blends, each with an additive state that rewrites rotation and scale and with
    // one that leaves them alone, and also a blend with no additive state at all.
    const Case cases[] = {
        { "fast, no additive", 1, false, false },
        { "fast, additive rotation and scale", 1, true, false },
        { "fast, additive position only", 2, false, true },
        { "general, additive rotation and scale", 33, true, false },
        { "general, additive position only", 33, false, true },
    };
    const float s = std::sqrt(0.5f);
    const Quaternionf aboutX(s, 0.0f, 0.0f, s);
    const Quaternionf aboutZ(0.0f, 0.0f, std::sin(0.3f), std::cos(0.3f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Arm is shared by all cases, so it goes back to neutral values; otherwise the pose of the
        // case before could hide a missing write.
        Arm().SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        Arm().SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
        Arm().SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
        std::vector<std::string> names;
        for (int i = 0; i < c.blendStates; ++i)
        {
            AnimationClip& base = MakeClip(std::string(c.name) + " base" + std::to_string(10 + i));
            AddRotation(base, "Arm", aboutX, aboutX);
            AddCurve(base, "Arm", ClassID(Transform), "m_LocalScale.x", 2.0f, 2.0f);
            AddCurve(base, "Arm", ClassID(Transform), "m_LocalScale.y", 1.0f, 1.0f);
            AddCurve(base, "Arm", ClassID(Transform), "m_LocalScale.z", 1.0f, 1.0f);
            // All base states hold the same pose, so their number selects the blend without
            // changing its result.
            Play(base, 1.0f);
            names.push_back(base.GetName());
        }
        if (c.additiveRotation || c.additivePosition)
        {
            AnimationClip& add = MakeClip(std::string(c.name) + " add");
            if (c.additiveRotation)
            {
                AddRotation(add, "Arm", Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), aboutZ);
                // The change from 1 to 3 is 2, and on top of the blended 1 it gives the 3 expected
                // for y below. The scales for x and z stay as blended.
                AddCurve(add, "Arm", ClassID(Transform), "m_LocalScale.y", 1.0f, 3.0f);
            }
            if (c.additivePosition)
                AddCurve(add, "Arm", ClassID(Transform), "m_LocalPosition.x", 0.0f, 1.0f);
            // At time 1.0 and full weight the whole change is added: the turn about z starts at
            // the identity, so it is aboutZ itself.
            Play(add, 1.0f, 0, 1.0f, AnimationState::kAdditive);
            names.push_back(add.GetName());
        }
        m_Animation->Sample();
        EXPECT_EQ(c.blendStates < 33, m_Animation->LastSampleUsedFastBlend());

        const Quaternionf q = Arm().GetLocalRotation();
        const Vector3f scale = Arm().GetLocalScale();
        const Vector3f position = Arm().GetLocalPosition();
        EXPECT_TRUE(Near(c.additiveRotation ? Normalize(aboutX * aboutZ) : aboutX, q, 1e-4f)) << q.x << " " << q.y << " " << q.z << " " << q.w;
        EXPECT_NEAR(c.additiveRotation ? 3.0f : 1.0f, scale.y, 1e-5f);
        // The stored scale type must be the one worked out afresh from the final scale. If it were
        // still that of the neutral scale set above, position lookups would leave the stretch out.
        EXPECT_EQ(static_cast<TransformType>(ClassifyTransformScale(scale)), Arm().GetLocalTransformType());
        // A child's world position goes through Arm's rotation columns: against the rotation.
        const Vector3f p(0.3f, 0.7f, -0.4f);
        // The child is created after the sample, so its world position depends on the derived data
        // that Arm holds at this point.
        GameObject& hand = CreateGameObject("Hand", "Transform", nullptr);
        Transform& handTransform = *hand.QueryComponent<Transform>();
        handTransform.SetParent(&Arm());
        handTransform.SetLocalPosition(p);
        // The reference takes the long way, from the local values alone: scale p, put it into a
        // quaternion with w = 0 and turn it with q * v * conj(q). Arm's position is added in the
        // checks. Stale rotation columns would make the two disagree.
        const Quaternionf v = q * Quaternionf(p.x * scale.x, p.y * scale.y, p.z * scale.z, 0.0f) * Conjugate(q);
        const Vector3f world = handTransform.GetPosition();
        // The world position has been copied by now, so the hand can go before the checks and the
        // next case starts with a bare arm again.
        DestroyGameObjectHierarchy(hand);
        EXPECT_NEAR(v.x + position.x, world.x, 1e-4f);
        EXPECT_NEAR(v.y + position.y, world.y, 1e-4f);
        EXPECT_NEAR(v.z + position.z, world.z, 1e-4f);
        // Removes base and additive states alike; one left behind would change the number of
        // states and with it the blend that the next case expects.
        for (const std::string& name : names)
            m_Animation->RemoveClipByName(name);
    }
}
