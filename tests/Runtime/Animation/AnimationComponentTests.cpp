/*
 * Exercises the legacy animation component and the manager that steps it, from adding clips and
 * building states to playing, fading, queueing, culling, storing and updating. The fixtures build
 * on one base that gives a test a clock at 0, a new manager in the engine's global slot and one
 * animated object. Tests move the clock by hand and then call the component, the scene or the
 * manager, so expected times follow from the numbers they set. The playback and manager fixtures
 * swap the static sampling function for recorders writing to globals, so those globals and the
 * function have to be reset between tests. Objects go before the manager, and clips made as copies
 * are deleted by the test that caused them.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ClipTest;

namespace
{
    // Base fixture of the whole suite. The derived fixtures call its SetUp first and its TearDown
    // last, because they add clips to the component made here and need the manager to be in its
    // slot by then.
    class AnimationComponentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            // The time manager is made once and then kept, since TearDown leaves it in its slot.
            // Its clock therefore carries over from the previous test and has to be put back to 0.
            if (GetTimeManagerPtr() == nullptr)
                SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
            GetTimeManager().SetTime(0.0);
            // A fresh manager per test: its lists start empty.
            m_Manager = static_cast<AnimationManager*>(CreateObjectOfClass(ClassID(AnimationManager), 0, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kAnimationManagerSlot, m_Manager);
            m_Object = &CreateGameObject("Animated", "Transform", "Animation", nullptr);
            m_Animation = m_Object->QueryComponent<Animation>();
        }
        // The object goes first, while its manager still exists, then the slot is emptied before
        // the manager is deleted, so the slot does not point at a deleted object. The null check
        // covers a test that has deleted the manager itself and cleared the member.
        void TearDown() override
        {
            DestroyGameObjectHierarchy(*m_Object);
            SetGameManager(kAnimationManagerSlot, nullptr);
            if (m_Manager != nullptr)
                DeleteObjectWithLabel(m_Manager);
        }

        // A legacy clip over [0, 1] with one float curve.
        static ClipHandle MakeClip(const char* name, float length = 1.0f)
        {
            ClipHandle clip = NewClip(name);
            clip->SetAnimationType(AnimationClip::kLegacyClip);
            // The curve runs from 0 to 1 between time 0 and the given length, so the length of the
            // clip is the time of its second key. A length of 0 puts both keys at time 0, which
            // the layer syncing test uses.
            const AnimationCurve curve = FloatCurveOf({{0.0f, 0.0f}, {length, 1.0f}});
            // The curve is set by property name, yet it is found among the clip's position curves
            // later, which is why tests count those.
            clip->SetCurve("", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &curve);
            return clip;
        }

        // Searches by address in the list it is given. Unlike IsInManagerList, which tells just
        // that a component is listed somewhere, this shows which of the two lists holds it.
        static bool IsListed(Animation& animation, const AnimationManager::ComponentList& list)
        {
            for (Animation* listed : list)
                if (listed == &animation)
                    return true;
            return false;
        }

        // Owned by the fixture and also placed in the global slot. A test that deletes it must
        // clear both, or TearDown deletes it twice.
        AnimationManager* m_Manager = nullptr;
        // Owned by the fixture and dereferenced in TearDown, so a test that destroys it has to put
        // another object here.
        GameObject* m_Object = nullptr;
        // Belongs to m_Object and dangles once that object is destroyed.
        Animation* m_Animation = nullptr;
    };
}

// Checks the registered class data against the C++ type, the defaults of a new component, and that
// both renamed fields can still be found under their older names.
TEST_F(AnimationComponentTest, ClassRowAndTheOldFieldNames)
{
    const ClassInfo* info = Object::GetClassInfo(ClassID(Animation));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ("Animation", info->name);
    EXPECT_EQ(sizeof(Animation), info->size);
    ASSERT_NE(nullptr, info->base);
    EXPECT_EQ(ClassID(Behaviour), info->base->classID);
    ASSERT_NE(nullptr, m_Animation);
    // The literal pins the class number itself, so a change of the constant behind ClassID would
    // show here.
    EXPECT_EQ(111, m_Animation->GetClassID());
    EXPECT_TRUE(m_Animation->GetPlayAutomatically());
    // The row is no longer one whose code is missing: its factory makes the component.
    Object* made = CreateObjectOfClass(ClassID(Animation), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(ClassID(Animation), made->GetClassID());
    DeleteObjectWithLabel(made);
    EXPECT_EQ(Animation::kCullingAlwaysAnimate, m_Animation->GetCullingType());

    const std::pair<const char*, const char*> renames[] = {
        {"m_PlayFixedFrameRate", "m_AnimatePhysics"},
        {"m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
    };
    for (const auto& [oldName, newName] : renames)
    {
        SCOPED_TRACE(newName);
        const OldFieldNameSet* names = FindOldFieldNames("Animation", newName);
        ASSERT_NE(nullptr, names);
        EXPECT_EQ(1u, names->size());
        EXPECT_EQ(1u, names->count(oldName));
    }
}

// A clip is taken as it is when the name matches, the frame range is open on both sides and no
// loop frame is asked for. Changing one of these three makes a copy, and a range or a loop frame
// also appends a cut curve behind the source's own.
TEST_F(AnimationComponentTest, AddClipTakesTheClipItselfOrACopy)
{
    ClipHandle source = MakeClip("walk", 2.0f);
    // At 10 samples a second, frames 5 and 15 of the third case lie at 0.5 s and 1.5 s of this 2 s
    // clip.
    source->SetSampleRate(10.0f);
    struct Case
    {
        const char* name;
        int firstFrame, lastFrame;
        bool loopFrame;
        bool expectCopy;
        size_t expectPositionCurves;   // the source's, then the cut ones
    };
    // INT_MIN and INT_MAX stand for no cut at that end. The last case keeps the open range and
    // still expects two curves, so the loop frame alone is enough to cause a cut.
    const Case cases[] = {
        {"walk", INT_MIN, INT_MAX, false, false, 1},
        {"run", INT_MIN, INT_MAX, false, true, 1},
        {"walk", 5, 15, false, true, 2},
        {"walk", INT_MIN, INT_MAX, true, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.firstFrame));
        GameObject& object = CreateGameObject("Other", "Transform", "Animation", nullptr);
        Animation& animation = *object.QueryComponent<Animation>();
        animation.AddClip(*source, c.name, c.firstFrame, c.lastFrame, c.loopFrame);
        ASSERT_EQ(1, animation.GetClipCount());
        AnimationClip* added = animation.GetClips()[0].Get();
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(c.expectCopy, added != source.get());
        EXPECT_STREQ(c.name, added->GetName());
        ASSERT_EQ(c.expectPositionCurves, added->GetPositionCurves().size());
        // Frame 5 at 10 samples a second is 0.5 s in the source. The cut curve has to start there
        // in value but at 0 in time, and its first value must differ from the source's first
        // value, which shows that the cut did not simply start at the beginning.
        if (c.firstFrame == 5)
        {
            const auto& cut = added->GetPositionCurves()[1].curve;
            EXPECT_FLOAT_EQ(0.0f, cut.GetKey(0).time);   // moved to begin at 0
            AnimationClip::Vector3Curve whole = source->GetPositionCurves()[0];
            EXPECT_FLOAT_EQ(whole.curve.EvaluateClamped(0.5f).x, cut.GetKey(0).value.x);   // the source at frame 5
            EXPECT_NE(whole.curve.GetKey(0).value.x, cut.GetKey(0).value.x);
            // The range is the whole copy's: it still covers the source curve.
            EXPECT_EQ(std::make_pair(0.0f, 2.0f), added->GetRange());
        }
        AnimationState* state = animation.GetState(c.name);
        ASSERT_NE(nullptr, state);
        EXPECT_EQ(added, state->GetClip());
        // The component goes before the clip it refers to.
        DestroyGameObjectHierarchy(object);
        // A copy has no handle here and has to be deleted by hand. The source stays, as its handle
        // still holds it and the next case adds it again.
        if (added != source.get())
            DeleteObjectWithLabel(added);
    }
}

// The second clip is called "other" but added as "idle", so a copy is made under that name. The
// entry is replaced rather than doubled, and the state of that name must now play the copy.
TEST_F(AnimationComponentTest, AddingUnderAnExistingNameReplacesTheEntryAndRebuildsItsState)
{
    ClipHandle first = MakeClip("idle");
    ClipHandle second = MakeClip("other", 3.0f);
    m_Animation->AddClip(*first, "idle");
    AnimationState* old = m_Animation->GetState("idle");
    ASSERT_NE(nullptr, old);
    m_Animation->AddClip(*second, "idle");
    ASSERT_EQ(1, m_Animation->GetClipCount());
    AnimationClip* copy = m_Animation->GetClips()[0].Get();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(first.get(), copy);
    ASSERT_EQ(1, m_Animation->GetStateCount());
    // The new state is recognised by its clip and by the length of 3 s, where the first clip had 1
    // s. Comparing its address with the old one would prove nothing, since an address can be
    // reused.
    AnimationState* rebuilt = m_Animation->GetState("idle");
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_EQ(copy, rebuilt->GetClip());
    EXPECT_FLOAT_EQ(3.0f, rebuilt->GetLength());
    // Replacing the clip makes the bound curves out of date, so the component has to ask for a new
    // binding before it samples.
    EXPECT_NE(0u, m_Animation->GetDirtyFlags() & Animation::kDirtyBindings);
    DestroyGameObjectHierarchy(*m_Object);
    // TearDown destroys whatever m_Object points at, so a plain object takes the place of the
    // destroyed one. It has no animation component, and m_Animation must not be used from here on.
    m_Object = &CreateGameObject("Animated", "Transform", nullptr);
    DeleteObjectWithLabel(copy);
}

// Removing a clip that was not added reports false and leaves entries and states alone. Removing
// one that was added takes its state with it and spares the others.
TEST_F(AnimationComponentTest, RemoveClipDropsItsEntriesAndStatesOnly)
{
    ClipHandle walk = MakeClip("walk");
    ClipHandle run = MakeClip("run");
    ClipHandle absent = MakeClip("absent");
    m_Animation->AddClip(*walk, "walk");
    m_Animation->AddClip(*run, "run");
    ASSERT_EQ(2, m_Animation->GetStateCount());

    EXPECT_FALSE(m_Animation->RemoveClip(*absent));
    EXPECT_EQ(2, m_Animation->GetClipCount());
    EXPECT_EQ(2, m_Animation->GetStateCount());

    EXPECT_TRUE(m_Animation->RemoveClip(*walk));
    EXPECT_EQ(1, m_Animation->GetClipCount());
    EXPECT_EQ(nullptr, m_Animation->GetState("walk"));
    EXPECT_NE(nullptr, m_Animation->GetState("run"));

    m_Animation->RemoveClipByName("run");
    EXPECT_EQ(0, m_Animation->GetClipCount());
    EXPECT_EQ(0, m_Animation->GetStateCount());
}

// Clips of another type than legacy are refused in two places: AddClip does not store them, and
// the building of states passes over them in a list that was set directly.
TEST_F(AnimationComponentTest, NonLegacyAndUnresolvableClipsMakeNoState)
{
    ClipHandle legacy = MakeClip("legacy");
    ClipHandle generic = MakeClip("generic");
    generic->SetAnimationType(2);
    LogCapture log;
    m_Animation->AddClip(*generic, "generic");
    EXPECT_EQ(0, m_Animation->GetClipCount());
    EXPECT_EQ(1u, log.CountContaining("The AnimationClip 'generic' used by the Animation component 'Animated' must be marked as Legacy."));

    // Stored lists may name such clips, and clips gone since: both are skipped.
    m_Animation->SetClips({PPtr<AnimationClip>(generic.get()), PPtr<AnimationClip>(), PPtr<AnimationClip>(legacy.get())});
    // No BuildAnimationStates call stands between SetClips and this count, so the states have to
    // be there by the time they are asked for.
    ASSERT_EQ(1, m_Animation->GetStateCount());
    EXPECT_EQ("legacy", m_Animation->GetStateAt(0)->GetName());
    // The capture covers the whole test: one message came from AddClip and one from the stored
    // list. The empty reference in that list is passed over without this message.
    EXPECT_EQ(2u, log.CountContaining("must be marked as Legacy"));
}

// Follows one component in and out of the manager's lists in a running world: it needs at least
// one state to join, its animate physics setting picks the list, and disabling takes it out.
TEST_F(AnimationComponentTest, ManagerListsTakeComponentsWithStatesOnly)
{
    // No clips: the component never joins a list.
    m_Animation->AddToManager();
    EXPECT_FALSE(m_Animation->IsInManagerList());
    m_Animation->BuildAnimationStates();
    EXPECT_FALSE(m_Animation->IsInManagerList());

    ClipHandle clip = MakeClip("walk");
    m_Animation->SetClips({PPtr<AnimationClip>(clip.get())});
    m_Animation->BuildAnimationStates();
    EXPECT_TRUE(IsListed(*m_Animation, m_Manager->GetFrameList()));

    // Toggling animate physics moves it to the end of the other list.
    GameObject& other = CreateGameObject("Other", "Transform", "Animation", nullptr);
    Animation& second = *other.QueryComponent<Animation>();
    second.SetClips({PPtr<AnimationClip>(clip.get())});
    // Set before the states are built, so this component goes straight to the fixed list and is
    // there ahead of the first one.
    second.SetAnimatePhysics(true);
    second.BuildAnimationStates();
    ASSERT_TRUE(IsListed(second, m_Manager->GetFixedList()));
    m_Animation->SetAnimatePhysics(true);
    EXPECT_FALSE(IsListed(*m_Animation, m_Manager->GetFrameList()));
    // The second component was in this list already, so being last shows that the move appends.
    EXPECT_EQ(m_Animation, m_Manager->GetFixedList().back());

    m_Animation->SetEnabled(false);
    EXPECT_FALSE(m_Animation->IsInManagerList());
    DestroyGameObjectHierarchy(other);
}

// In a stopped world the two usual conditions do not hold: the component joins without having
// states, and it goes to the frame list even though animate physics is set.
TEST_F(AnimationComponentTest, OutsideARunningWorldAnAnimatePhysicsComponentJoinsTheFrameList)
{
    // Stops the world for the length of a scope. The destructor starts it again on every way out,
    // so later tests do not inherit a stopped world.
    struct WorldStopped
    {
        WorldStopped() { SetWorldRunning(false); }
        ~WorldStopped() { SetWorldRunning(true); }
    };
    ClipHandle clip = MakeClip("walk");
    m_Animation->SetClips({PPtr<AnimationClip>(clip.get())});
    m_Animation->SetAnimatePhysics(true);
    {
        WorldStopped stopped;
        m_Animation->AddToManager();
        EXPECT_TRUE(IsListed(*m_Animation, m_Manager->GetFrameList())) << "joins without states, and in the frame list";
        EXPECT_FALSE(IsListed(*m_Animation, m_Manager->GetFixedList()));
    }
    m_Animation->BuildAnimationStates();
    // The component is still in the frame list from the stopped world, so this call has to move it
    // and not merely add it.
    m_Animation->AddToManager();
    EXPECT_TRUE(IsListed(*m_Animation, m_Manager->GetFixedList())) << "in a running world the fixed-step list";
    EXPECT_FALSE(IsListed(*m_Animation, m_Manager->GetFrameList()));
}

// The component is told of the deactivation directly, so it survives even the two kinds that
// announce a destruction and can be played again for the next case. The last part goes through the
// game object instead.
TEST_F(AnimationComponentTest, EveryDeactivationStopsTheStatesAndCleansUpTheBindings)
{
    ClipHandle clip = MakeClip("walk");
    m_Animation->AddClip(*clip, "walk");
    const struct Case
    {
        const char* name;
        DeactivateOperation operation;
    } kCases[] = {
        {"game object deactivated", kNormalDeactivate},
        {"component to be destroyed", kWillDestroySingleComponentDeactivate},
        {"game object to be destroyed", kWillDestroyGameObjectDeactivate},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Playing and sampling again binds the curves that the previous case dropped. Without this
        // the checks below would hold without Deactivate doing anything.
        m_Animation->Play("walk", 0);
        m_Animation->Sample();
        ASSERT_FALSE(m_Animation->GetBoundCurves().empty()) << "fixture: sampling bound the curve";
        ASSERT_EQ(0u, m_Animation->GetDirtyFlags() & Animation::kDirtyBindings);
        m_Animation->Deactivate(c.operation);
        EXPECT_FALSE(m_Animation->IsPlaying());
        EXPECT_TRUE(m_Animation->GetBoundCurves().empty());
        EXPECT_NE(0u, m_Animation->GetDirtyFlags() & Animation::kDirtyBindings) << "bound again before the next sample";
    }
    // Through the game object's deactivation walk, and bound again after reactivation.
    m_Animation->Play("walk", 0);
    m_Animation->Sample();
    m_Object->Deactivate(kNormalDeactivate);
    EXPECT_TRUE(m_Animation->GetBoundCurves().empty());
    m_Object->Activate();
    m_Animation->Play("walk", 0);
    m_Animation->Sample();
    // The clip has a single curve, so one binding is expected, and more would mean that old
    // bindings had been kept.
    EXPECT_EQ(1u, m_Animation->GetBoundCurves().size());
}

// A component culled by bounds is out of the manager's lists while it is not visible, so its
// states stand still. On becoming visible it makes up the missed time inside that call, without
// waiting for the manager's next step.
TEST_F(AnimationComponentTest, AnInvisibleCulledComponentLeavesAndCatchesUpOnBecomingVisible)
{
    ClipHandle clip = MakeClip("walk");
    clip->SetWrapMode(AnimationState::kWrapLoop);
    m_Animation->AddClip(*clip, "walk");
    m_Animation->SetClip(clip.get());
    ASSERT_TRUE(m_Animation->PlayDefault(Animation::kPlayStopAll));
    EXPECT_TRUE(m_Animation->IsInManagerList());

    // Setting local bounds also switches the culling type. As nothing has reported the component
    // visible yet, it leaves the list at once.
    m_Animation->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
    EXPECT_EQ(Animation::kCullingBasedOnUserBounds, m_Animation->GetCullingType());
    EXPECT_FALSE(m_Animation->IsInManagerList());
    const AABB world = m_Animation->GetCullingBounds();
    // The object has not been moved, so the centre in world space equals the local one.
    EXPECT_EQ(Vector3f(1, 2, 3), world.GetCenter());

    GetTimeManager().SetTime(0.25);
    m_Animation->SetVisible(false);
    EXPECT_FALSE(m_Animation->IsInManagerList());
    // The clock stands at 0.25, but an unlisted component does not advance, so its state is still
    // at 0.
    EXPECT_FLOAT_EQ(0.0f, m_Animation->GetState("walk")->GetTime());
    m_Animation->SetVisible(true);
    EXPECT_TRUE(m_Animation->IsInManagerList());
    EXPECT_FLOAT_EQ(static_cast<float>(GetTimeManager().GetCurTime()), m_Animation->GetState("walk")->GetTime());   // caught up in the call
}

// ---- Culling by renderers and by the scene ------------------------------------------------------

namespace
{
    // A cull of the box -10..10 on every axis, every layer.
    CullingParameters BoxCull()
    {
        CullingParameters parameters;
        // A plane (a, b, c, d) keeps the points where ax + by + cz + d is not negative. The first
        // keeps x >= -10 and the second x <= 10. A point at x = 100 gives -100 + 10 = -90 on the
        // second and is outside.
        const float planes[6][4] = {
            {1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10},
        };
        // Copies all 24 floats in one run, 6 planes of 4, which relies on the planes of the
        // parameters lying next to each other as four floats each.
        std::copy(&planes[0][0], &planes[0][0] + 24, &parameters.cullingPlanes[0][0]);
        parameters.cullingPlaneCount = 6;
        parameters.cullingMask = ~0u;
        return parameters;
    }

    // Starts each culling test with a component that is playing, listed and not culled, so that a
    // later absence from the list comes from the culling under test.
    class AnimationCullingTest : public AnimationComponentTest
    {
    protected:
        void SetUp() override
        {
            AnimationComponentTest::SetUp();
            m_Clip = MakeClip("walk");
            // A looping state does not stop at the clip's end, so the component keeps playing
            // however far a test moves the clock.
            m_Clip->SetWrapMode(AnimationState::kWrapLoop);
            m_Animation->AddClip(*m_Clip, "walk");
            m_Animation->SetClip(m_Clip.get());
            ASSERT_TRUE(m_Animation->PlayDefault(Animation::kPlayStopAll));
            ASSERT_TRUE(m_Animation->IsInManagerList());
        }
        float WalkTime() { return m_Animation->GetState("walk")->GetTime(); }
        ClipHandle m_Clip;
    };
}

// The component counts as visible while at least one of the watched renderers is seen. Just the
// change from none seen to one seen makes it catch up, and the change back takes it off the list.
TEST_F(AnimationCullingTest, RendererCullingLeavesWhileNoneIsSeenAndCatchesUpOnBecomingVisible)
{
    // The component's own renderer and one of a child, both unseen.
    AddComponents(*m_Object, "MeshRenderer", nullptr);
    Renderer* own = m_Object->QueryComponent<Renderer>();
    GameObject& child = CreateGameObject("Child", "Transform", "MeshRenderer", nullptr);
    child.QueryComponent<Transform>()->SetParent(m_Object->QueryComponent<Transform>());
    Renderer* childRenderer = child.QueryComponent<Renderer>();
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, childRenderer);

    // The switch collects the renderers of the object and its children, the object's own first.
    // Neither has reported itself visible, so the component leaves the list immediately.
    m_Animation->SetCullingType(Animation::kCullingBasedOnRenderers);
    EXPECT_EQ((std::vector<Renderer*>{own, childRenderer}), m_Animation->GetCullingRenderers());
    EXPECT_FALSE(m_Animation->IsVisible());
    EXPECT_FALSE(m_Animation->IsInManagerList());

    // Each step: a renderer's report, then whether the component is listed and its state's time.
    struct Step
    {
        const char* what;
        double now;
        Renderer* renderer;
        bool becomesVisible;
        bool expectListed;
        float expectTime;
    };
    // No step runs the manager, so the state's time changes by catching up alone. It goes to 0.25
    // with the first renderer seen and stays there at 0.5, since the component was visible
    // already. It is unlisted at 0.75, then jumps to 0.875 when its own renderer returns.
    const Step steps[] = {
        {"the child becomes visible: rejoins, caught up in the call", 0.25, childRenderer, true, true, 0.25f},
        {"its own becomes visible too", 0.5, own, true, true, 0.25f},
        {"the child goes, its own still seen", 0.5, childRenderer, false, true, 0.25f},
        {"none seen: leaves", 0.75, own, false, false, 0.25f},
        {"its own seen again: caught up", 0.875, own, true, true, 0.875f},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        GetTimeManager().SetTime(step.now);
        if (step.becomesVisible)
            step.renderer->NotifyVisible();
        else
            step.renderer->NotifyInvisible();
        EXPECT_EQ(step.expectListed, m_Animation->IsInManagerList());
        EXPECT_FLOAT_EQ(step.expectTime, WalkTime());
    }

    // A watched renderer that goes is no longer watched; the one left decides.
    own->NotifyInvisible();
    childRenderer->NotifyVisible();
    ASSERT_TRUE(m_Animation->IsInManagerList());
    // The child was the one renderer still seen. Its destruction has to count as a loss of
    // visibility, although the test sends no NotifyInvisible for it.
    DestroyGameObjectHierarchy(child);
    EXPECT_EQ((std::vector<Renderer*>{own}), m_Animation->GetCullingRenderers());
    EXPECT_FALSE(m_Animation->IsVisible());
    EXPECT_FALSE(m_Animation->IsInManagerList());

    // Back to type 0: always listed, the renderers no longer watched.
    m_Animation->SetCullingType(Animation::kCullingAlwaysAnimate);
    EXPECT_TRUE(m_Animation->GetCullingRenderers().empty());
    EXPECT_TRUE(m_Animation->IsInManagerList());
    own->NotifyVisible();
    // The report no longer reaches the component, so it does not count as visible, while it stays
    // listed because this culling type does not depend on visibility.
    EXPECT_FALSE(m_Animation->IsVisible());
}

// Choosing renderer culling before there are states watches nothing yet. Building the states has
// to set the watching up afterwards, or the component could not learn that it is seen.
TEST_F(AnimationCullingTest, RendererCullingWaitsForStates)
{
    AddComponents(*m_Object, "MeshRenderer", nullptr);
    GameObject& other = CreateGameObject("Other", "Transform", "MeshRenderer", "Animation", nullptr);
    Animation& animation = *other.QueryComponent<Animation>();
    animation.SetClips({PPtr<AnimationClip>(m_Clip.get())});
    animation.SetCullingType(Animation::kCullingBasedOnRenderers);
    EXPECT_TRUE(animation.GetCullingRenderers().empty());   // no states yet
    animation.BuildAnimationStates();
    EXPECT_EQ(1u, animation.GetCullingRenderers().size());
    EXPECT_FALSE(animation.IsInManagerList());
    other.QueryComponent<Renderer>()->NotifyVisible();
    EXPECT_TRUE(animation.IsInManagerList());
    DestroyGameObjectHierarchy(other);
}

// Bounds culling is driven by the scene: a cull that finds the bounds reports the component
// visible in that call, and the loss of visibility is noticed later, when the scene prepares for
// the next cameras.
TEST_F(AnimationCullingTest, BoundsCullingTakesTheScenesReports)
{
    ASSERT_NE(nullptr, GetScenePtr());
    MirelScene& scene = GetScene();
    m_Clip->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    struct Case
    {
        const char* what;
        int type;
    };
    const Case cases[] = {
        {"clip bounds", Animation::kCullingBasedOnClipBounds},
        {"user bounds", Animation::kCullingBasedOnUserBounds},
    };
    Transform& transform = *m_Object->QueryComponent<Transform>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both cases expect a time of 0.25, so the state goes back to 0 first. The previous case
        // also left the transform at x = 100, outside the box, which the next line undoes.
        m_Animation->Rewind();
        transform.SetPosition(Vector3f(0, 0, 0));
        // SetLocalBounds chooses user bounds by itself, so that case needs no SetCullingType call.
        if (c.type == Animation::kCullingBasedOnUserBounds)
            m_Animation->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
        else
            m_Animation->SetCullingType(c.type);
        EXPECT_TRUE(m_Animation->IsInSceneCulling());
        EXPECT_FALSE(m_Animation->IsInManagerList());

        // Seen by a camera a quarter second on: rejoins and catches up in the cull.
        GetTimeManager().SetTime(GetTimeManager().GetCurTime() + 0.25);
        // The preparation comes before the cull, since it closes the previous round of reports and
        // a cull adds to the new one.
        scene.PrepareCameraRender();
        CullingParameters cull = BoxCull();
        scene.CullScene(cull, nullptr, nullptr);
        EXPECT_TRUE(m_Animation->IsVisible());
        EXPECT_TRUE(m_Animation->IsInManagerList());
        EXPECT_FLOAT_EQ(0.25f, WalkTime());

        // Not seen by the next cameras: leaves at the next preparation.
        transform.SetPosition(Vector3f(100, 0, 0));
        // The earlier cull counts for this preparation, so the component stays although it has
        // already moved away. The next cull does not see it, and the preparation after that one
        // drops it.
        scene.PrepareCameraRender();
        EXPECT_TRUE(m_Animation->IsInManagerList());   // seen since the last preparation
        cull = BoxCull();
        scene.CullScene(cull, nullptr, nullptr);
        scene.PrepareCameraRender();
        EXPECT_FALSE(m_Animation->IsVisible());
        EXPECT_FALSE(m_Animation->IsInManagerList());

        // Back to type 0: out of the scene's culling, listed again.
        m_Animation->SetCullingType(Animation::kCullingAlwaysAnimate);
        EXPECT_FALSE(m_Animation->IsInSceneCulling());
        EXPECT_TRUE(m_Animation->IsInManagerList());
    }
}

// Loading may happen to a component whose culling is already running, so AfterLoad has to replace
// the registration with renderers or scene instead of adding another.
TEST_F(AnimationCullingTest, LoadingSetsCullingUpAgain)
{
    AddComponents(*m_Object, "MeshRenderer", nullptr);
    m_Animation->SetCullingType(Animation::kCullingBasedOnRenderers);
    ASSERT_EQ(1u, m_Animation->GetCullingRenderers().size());
    m_Animation->AfterLoad(kAfterLoadFromDisk);
    EXPECT_EQ(1u, m_Animation->GetCullingRenderers().size());   // watched once, not twice
    m_Object->QueryComponent<Renderer>()->NotifyVisible();
    // Changing the type directly from renderers to bounds must end the one registration and begin
    // the other, without passing through the type that does not cull.
    m_Animation->SetCullingType(Animation::kCullingBasedOnUserBounds);
    EXPECT_TRUE(m_Animation->GetCullingRenderers().empty());
    EXPECT_TRUE(m_Animation->IsInSceneCulling());
    m_Animation->AfterLoad(kAfterLoadFromDisk);
    EXPECT_TRUE(m_Animation->IsInSceneCulling());
}

// The bounds are worked out anew whenever a clip is added or removed while clip bounds are in use,
// and they shrink to zero size when no clip is left.
TEST_F(AnimationComponentTest, ClipBoundsAreTheUnionOfTheClips)
{
    ClipHandle a = MakeClip("a");
    ClipHandle b = MakeClip("b");
    a->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    b->SetBounds(AABB(Vector3f(4, 0, 0), Vector3f(1, 2, 1)));
    m_Animation->AddClip(*a, "a");
    m_Animation->SetCullingType(Animation::kCullingBasedOnClipBounds);
    EXPECT_EQ(Vector3f(1, 1, 1), m_Animation->GetClipBounds().GetExtent());
    m_Animation->AddClip(*b, "b");
    // On x the clips cover -1..1 and 3..5, together -1..5, which gives centre 2 and extent 3. On y
    // the second clip's -2..2 contains the first, so the extent is 2.
    EXPECT_EQ(Vector3f(2, 0, 0), m_Animation->GetClipBounds().GetCenter());
    EXPECT_EQ(Vector3f(3, 2, 1), m_Animation->GetClipBounds().GetExtent());
    m_Animation->RemoveClip(*a);
    m_Animation->RemoveClip(*b);
    EXPECT_EQ(Vector3f(0, 0, 0), m_Animation->GetClipBounds().GetExtent());
}

// The default clip is a separate setting from the clip list. It can name a clip that has no state,
// in which case nothing plays, an error is logged and false comes back.
TEST_F(AnimationComponentTest, PlayDefaultWithoutItsStateLogs)
{
    ClipHandle listed = MakeClip("listed");
    ClipHandle unlisted = MakeClip("unlisted");
    EXPECT_FALSE(m_Animation->PlayDefault(0));   // no default clip: silent
    m_Animation->AddClip(*listed, "listed");
    m_Animation->SetClip(unlisted.get());
    LogCapture log;
    EXPECT_FALSE(m_Animation->PlayDefault(0));
    EXPECT_EQ(1u, log.CountContaining("Default clip could not be found in attached animations list."));
    m_Animation->SetClip(listed.get());
    EXPECT_TRUE(m_Animation->PlayDefault(0));
    EXPECT_TRUE(m_Animation->GetState("listed")->IsEnabled());
    // With no fade the default clip has full weight at once.
    EXPECT_FLOAT_EQ(1.0f, m_Animation->GetState("listed")->GetWeight());
}

// Writes a component and reads it back into a new one. The automatic play flag, animate physics
// and the culling type are set away from what a new component has, so a field left out of the
// transfer would show.
TEST_F(AnimationComponentTest, StoredFormRoundTrips)
{
    ClipHandle walk = MakeClip("walk");
    ClipHandle run = MakeClip("run");
    m_Animation->SetClip(run.get());
    m_Animation->SetClips({PPtr<AnimationClip>(walk.get()), PPtr<AnimationClip>(run.get())});
    m_Animation->SetWrapMode(2);
    m_Animation->SetPlayAutomatically(false);
    m_Animation->SetAnimatePhysics(true);
    // Also switches the culling type to user bounds, which is the type expected after reading.
    m_Animation->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));

    // The stream should come to 76 bytes: 24 up to and including the clip count, 16 for the two
    // references and 36 for the rest. An added or dropped field, or changed padding, alters this
    // sum.
    dynamic_array<uint8_t> stream;
    WriteObjectToVector(*m_Animation, stream, 0);
    GameObject& other = CreateGameObject("Other", "Transform", "Animation", nullptr);
    Animation& read = *other.QueryComponent<Animation>();
    ReadObjectFromVector(read, stream, 0);
    EXPECT_EQ(run.get(), read.GetClip());
    ASSERT_EQ(2, read.GetClipCount());
    EXPECT_EQ(walk->GetInstanceID(), read.GetClips()[0].GetInstanceID());
    EXPECT_EQ(run->GetInstanceID(), read.GetClips()[1].GetInstanceID());
    EXPECT_EQ(2, read.GetWrapMode());
    EXPECT_FALSE(read.GetPlayAutomatically());
    EXPECT_TRUE(read.GetAnimatePhysics());
    EXPECT_EQ(Animation::kCullingBasedOnUserBounds, read.GetCullingType());
    EXPECT_EQ(Vector3f(1, 2, 3), read.GetUserAABB().GetCenter());
    EXPECT_EQ(Vector3f(4, 5, 6), read.GetUserAABB().GetExtent());

    // Component and Behaviour parts (game object reference, 1 byte aligned), the default clip,
    // the count and two references, wrap mode, two flags aligned, culling type, six floats.
    EXPECT_EQ(8u + 4u + 8u + 4u + 2u * 8u + 4u + 4u + 4u + 24u, stream.size());
    DestroyGameObjectHierarchy(other);
}

// A cross fade takes over its own layer and leaves other layers alone unless told to stop all. Up
// to a fade of 0.001 s it switches at once. Above that both states keep running while their
// weights move.
TEST_F(AnimationComponentTest, PlayAndCrossFadeSwitchOrFadeTheLayer)
{
    ClipHandle walk = MakeClip("walk");
    ClipHandle run = MakeClip("run");
    ClipHandle wave = MakeClip("wave");
    m_Animation->AddClip(*walk, "walk");
    m_Animation->AddClip(*run, "run");
    m_Animation->AddClip(*wave, "wave");
    // Walk and run stay on layer 0, so wave shows whether a call reaches beyond the layer of the
    // state it plays.
    m_Animation->GetState("wave")->SetLayer(1);
    struct Case
    {
        float fade;
        int playMode;
        bool otherLayerStops;
    };
    const Case cases[] = {
        {0.0f, 0, false}, {0.001f, 0, false}, {0.0f, Animation::kPlayStopAll, true}, {0.5f, 0, false}, {0.5f, Animation::kPlayStopAll, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fade) + " mode " + std::to_string(c.playMode));
        // Clears what the previous case left running, then walk and wave are put at full weight
        // and run at 0, so the fades below start from known weights.
        m_Animation->Stop();
        for (const char* name : {"walk", "wave"})
        {
            m_Animation->GetState(name)->SetEnabled(true);
            m_Animation->GetState(name)->SetWeight(1.0f, false);
        }
        m_Animation->GetState("run")->SetWeight(0.0f, false);
        m_Animation->CrossFade("run", c.fade, c.playMode);
        AnimationState& run = *m_Animation->GetState("run");
        AnimationState& walk = *m_Animation->GetState("walk");
        AnimationState& wave = *m_Animation->GetState("wave");
        EXPECT_TRUE(run.IsEnabled());
        EXPECT_FLOAT_EQ(c.fade, run.GetFadeOutLength());
        // The second case has a fade of exactly 0.001, so the limit itself belongs to the
        // immediate switch.
        if (c.fade <= 0.001f)
        {
            EXPECT_FLOAT_EQ(1.0f, run.GetWeight());   // at once
            EXPECT_FALSE(walk.IsEnabled());
            EXPECT_FLOAT_EQ(0.0f, walk.GetWeight());
        }
        else
        {
            EXPECT_TRUE(run.IsFading());
            // Run goes from 0 to 1 in 0.5 s, a speed of 1 / 0.5 = 2, and walk goes from 1 to 0 at
            // -2. The flag on walk disables it when its weight has reached 0.
            EXPECT_FLOAT_EQ(2.0f, run.GetFadeSpeed());
            EXPECT_TRUE(walk.IsEnabled());
            EXPECT_TRUE(walk.HasFlag(AnimationState::kStopWhenFaded));
            EXPECT_FLOAT_EQ(-2.0f, walk.GetFadeSpeed());
        }
        // An immediate switch disables the other layer's state, while a fade just marks it to stop
        // at the end, so either sign counts as stopping.
        EXPECT_EQ(c.otherLayerStops, !wave.IsEnabled() || wave.HasFlag(AnimationState::kStopWhenFaded));
    }
}

// Unknown names and states of no component are refused with an error and change nothing. Play
// still returns true for an unknown name, so its result does not tell whether something started.
TEST_F(AnimationComponentTest, ByNameFormsOfMissingOrForeignStates)
{
    ClipHandle walk = MakeClip("walk");
    m_Animation->AddClip(*walk, "walk");
    LogCapture log;
    EXPECT_TRUE(m_Animation->Play("missing", Animation::kPlayQueued));
    EXPECT_TRUE(m_Animation->Play("missing", 0));
    m_Animation->CrossFade("missing", 0.3f, 0);
    m_Animation->Blend("missing", 0.5f, 0.3f);
    // One message for each of the four calls above: two plays, a cross fade and a blend.
    EXPECT_EQ(4u, log.CountContaining("The animation state missing could not be played because it couldn't be found!\n"
                                      "Please attach an animation clip with the name 'missing' or call this function only for existing animations."));
    EXPECT_FALSE(m_Animation->IsPlaying());

    // Set up by hand with a valid clip, so the missing attachment to the component is the sole
    // ground for refusing it.
    AnimationState foreign;
    foreign.Init("foreign", walk.get(), 0.0, 0, false);
    m_Animation->CrossFade(foreign, 0.0f, 0, true);
    m_Animation->Blend(foreign, 1.0f, 0.0f);
    EXPECT_EQ(2u, log.CountContaining("The animation state foreign could not be played because it is not attached to the animation component!"));
    EXPECT_FALSE(foreign.IsEnabled());
}

// Blend moves the weight of one state towards a target and does not touch the others, unlike a
// cross fade. The forms by name act on one state, so the component is still playing after walk
// alone has stopped.
TEST_F(AnimationComponentTest, BlendStopRewindAndIsPlaying)
{
    ClipHandle walk = MakeClip("walk");
    ClipHandle run = MakeClip("run");
    m_Animation->AddClip(*walk, "walk");
    m_Animation->AddClip(*run, "run");
    m_Animation->Play("walk", 0);
    m_Animation->Blend("run", 0.5f, 0.25f);
    EXPECT_TRUE(m_Animation->GetState("walk")->IsEnabled());   // blending leaves the others
    // From weight 0 to 0.5 in 0.25 s gives a speed of 0.5 / 0.25 = 2.
    EXPECT_FLOAT_EQ(2.0f, m_Animation->GetState("run")->GetFadeSpeed());
    EXPECT_TRUE(m_Animation->IsPlayingByName("run"));

    m_Animation->GetState("walk")->SetTime(0.5f);
    m_Animation->RewindByName("walk");
    EXPECT_FLOAT_EQ(0.0f, m_Animation->GetState("walk")->GetTime());
    m_Animation->StopByName("walk");
    EXPECT_FALSE(m_Animation->IsPlayingByName("walk"));
    EXPECT_TRUE(m_Animation->IsPlaying());
    m_Animation->Stop();
    EXPECT_FALSE(m_Animation->IsPlaying());
}

// Syncing averages the position within the clip, time divided by length, over the states of a
// layer by weight, and gives them speeds that keep them together. A sum of weights of 0 leaves
// times and speeds as they are.
TEST_F(AnimationComponentTest, SyncedLayersShareOneNormalisedTime)
{
    ClipHandle shortClip = MakeClip("short", 1.0f);
    ClipHandle longClip = MakeClip("long", 2.0f);
    m_Animation->AddClip(*shortClip, "short");
    m_Animation->AddClip(*longClip, "long");
    AnimationState& a = *m_Animation->GetState("short");
    AnimationState& b = *m_Animation->GetState("long");
    for (AnimationState* state : {&a, &b})
    {
        state->SetWrapMode(AnimationState::kWrapLoop);
        state->SetEnabled(true);
    }
    // Weight 0 everywhere: nothing changes.
    a.SetTime(0.25f);
    m_Animation->SyncLayerTime(0);
    EXPECT_FLOAT_EQ(0.25f, a.GetTime());
    EXPECT_FLOAT_EQ(1.0f, a.GetEffectiveSpeed());

    a.SetWeight(1.0f, false);
    b.SetWeight(1.0f, false);
    b.SetTime(1.5f);   // normalised 0.75 against 0.25
    // The positions are 0.25 / 1 and 1.5 / 2 = 0.75, with equal weights, so the mean is 0.5. That
    // is 0.5 s in the clip of 1 s and 1 s in the clip of 2 s.
    m_Animation->SyncLayerTime(0);
    EXPECT_FLOAT_EQ(0.5f, a.GetTime());
    EXPECT_FLOAT_EQ(1.0f, b.GetTime());
    EXPECT_FLOAT_EQ(0.75f, a.GetEffectiveSpeed());   // (1/1 + 1/2) / 2 per unit length
    // The shared rate of 0.75 clip lengths a second is multiplied by the length of 2 s. Both clips
    // then need 1 / 0.75 s for one pass.
    EXPECT_FLOAT_EQ(1.5f, b.GetEffectiveSpeed());

    // A clip ending at 0 takes no part and leaves the others' sums finite.
    ClipHandle point = MakeClip("point", 0.0f);
    m_Animation->AddClip(*point, "point");
    AnimationState& c = *m_Animation->GetState("point");
    c.SetEnabled(true);
    c.SetWeight(1.0f, false);
    // Dividing by this clip's length of 0 would spoil the mean for the whole layer, so it has to
    // be left out. It keeps its own speed of 1.
    m_Animation->SyncLayerTime(0);
    // The states are looked up again by name, as references taken before AddClip should not be
    // relied on after the set of states has changed.
    EXPECT_FLOAT_EQ(0.5f, m_Animation->GetState("short")->GetTime());
    EXPECT_FLOAT_EQ(0.75f, m_Animation->GetState("short")->GetEffectiveSpeed());
    EXPECT_FLOAT_EQ(1.0f, c.GetEffectiveSpeed());
}

// ---- Queued plays and the update step -----------------------------------------------------------

namespace
{
    // What the sampling entry point saw of one state, per call.
    struct SampledState
    {
        std::string name;
        bool enabled;
        float weight;
        float time;
    };
    // The outer vector has one entry for each sampling call and the inner one follows the order of
    // the states. It is global because the sampling function receives the component and nothing
    // else.
    std::vector<std::vector<SampledState>> g_Samples;

    // Stands in for the real sampling. The values are copied because a stopping state looks
    // different during the call than after it.
    void RecordSample(Animation& animation)
    {
        // The reference stays valid because nothing else is appended to g_Samples while the loop
        // fills this entry.
        std::vector<SampledState>& call = g_Samples.emplace_back();
        for (int i = 0; i < animation.GetStateCount(); ++i)
        {
            const AnimationState& state = *animation.GetStateAt(i);
            call.push_back({state.GetName(), state.IsEnabled(), state.GetWeight(), state.GetTime()});
        }
    }

    // Adds walk and run on layer 0 and wave on layer 1, and records sampling calls. It drives the
    // component by UpdateAt, without the manager.
    class AnimationPlaybackTest : public AnimationComponentTest
    {
    protected:
        void SetUp() override
        {
            AnimationComponentTest::SetUp();
            g_Samples.clear();
            Animation::SetSampleFunction(&RecordSample);
            m_Walk = MakeClip("walk");
            m_Run = MakeClip("run");
            m_Wave = MakeClip("wave");
            m_Animation->AddClip(*m_Walk, "walk");
            m_Animation->AddClip(*m_Run, "run");
            m_Animation->AddClip(*m_Wave, "wave");
            m_Animation->GetState("wave")->SetLayer(1);
        }
        void TearDown() override
        {
            // The function is static and shared by all components, so a recorder left in place
            // would also catch the sampling of later tests.
            Animation::SetSampleFunction(nullptr);
            AnimationComponentTest::TearDown();
        }
        // Finds a queued copy by the name given to it, for example "walk - Queued Clone" for walk,
        // and gives null when there is none.
        AnimationState* Clone(const char* parent)
        {
            return m_Animation->GetState(std::string(parent) + " - Queued Clone");
        }
        // Sets the global clock as well as passing the time, so code that reads the clock and code
        // that uses the argument agree.
        void UpdateAt(double time)
        {
            GetTimeManager().SetTime(time);
            m_Animation->UpdateAnimation(time);
        }
        ClipHandle m_Walk, m_Run, m_Wave;
    };
}

// Queueing leaves the original state alone and adds a disabled copy of it, which waits in the
// queue until an update starts it. Unknown names and unattached states give null and an error.
TEST_F(AnimationPlaybackTest, AQueuedPlayIsACloneOfItsState)
{
    AnimationState& walk = *m_Animation->GetState("walk");
    walk.SetWrapMode(AnimationState::kWrapLoop);
    EXPECT_TRUE(m_Animation->Play("walk", Animation::kPlayQueued));
    AnimationState* clone = Clone("walk");
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("walk", clone->GetParentName());
    EXPECT_EQ(walk.GetClip(), clone->GetClip());
    EXPECT_EQ(AnimationState::kWrapLoop, clone->GetWrapMode());
    EXPECT_EQ(walk.GetCurves(), clone->GetCurves());
    EXPECT_TRUE(clone->HasFlag(AnimationState::kQueued));
    EXPECT_TRUE(clone->HasFlag(AnimationState::kIsClone));
    EXPECT_FALSE(clone->IsEnabled());
    EXPECT_EQ(1, m_Animation->GetQueuedCount());
    EXPECT_NE(0u, m_Animation->GetDirtyFlags() & Animation::kDirtySortStates);
    // The play belongs to the clone, so the state it was copied from stays disabled.
    EXPECT_FALSE(walk.IsEnabled());

    // Queue mode other than 0 plays the clone at once.
    AnimationState* now = m_Animation->QueueCrossFadeByName("wave", 0.0f, 1, 0);
    ASSERT_NE(nullptr, now);
    EXPECT_TRUE(now->IsEnabled());
    EXPECT_FLOAT_EQ(1.0f, now->GetWeight());
    // The clone of wave started directly and was not queued, so the one entry left is still that
    // of walk.
    EXPECT_EQ(1, m_Animation->GetQueuedCount());

    LogCapture log;
    EXPECT_EQ(nullptr, m_Animation->QueueCrossFadeByName("missing", 0.0f, 0, 0));
    EXPECT_TRUE(log.Contains("The animation state missing could not be played because it couldn't be found!"));
    AnimationState foreign;
    foreign.Init("foreign", m_Walk.get(), 0.0, 0, false);
    EXPECT_EQ(nullptr, m_Animation->QueueCrossFade(foreign, 0.0f, 0, 0));
    EXPECT_TRUE(log.Contains("The animation state foreign could not be played because it is not attached to the animation component!"));
}

// An update compares the time left of what is playing with the fade of the queued play and starts
// it once the rest is no longer than the fade. The play mode decides whether one layer or all
// layers are waited for.
TEST_F(AnimationPlaybackTest, AQueuedPlayStartsWhenWhatItWaitsForIsWithinItsFade)
{
    struct Case
    {
        const char* name;
        const char* playing;   // started at time 0, null for none
        int playingWrap;
        const char* queued;
        float fade;
        int playMode;
        double firstUpdate;    // the queued play has not started after this update...
        double secondUpdate;   // ...and has after this one (negative: never)
    };
    // In the second case run lasts 1 s and the fade is 0.3 s. At 0.5 there is 0.5 s left, which is
    // too much, and at 0.75 there is 0.25 s left, so the clone starts. A loop has no end and
    // blocks for good where it is waited for.
    const Case cases[] = {
        {"nothing plays: starts next update", nullptr, 0, "walk", 0.0f, 0, -1.0, 0.1},
        {"behind a clip of wrap once, within the fade", "run", AnimationState::kWrapOnce, "walk", 0.3f, 0, 0.5, 0.75},
        {"behind a loop: never", "run", AnimationState::kWrapLoop, "walk", 0.3f, 0, 0.5, -1.0},
        {"a loop of another layer does not hold it", "run", AnimationState::kWrapLoop, "wave", 0.0f, 0, -1.0, 0.1},
        {"play mode 4 waits for every layer", "run", AnimationState::kWrapLoop, "wave", 0.0f, Animation::kPlayStopAll, 0.5, -1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The framework has run SetUp once before the body and runs TearDown once after it, so
        // calling them in this order keeps the pairs matched. It also puts the clock back to 0.
        TearDown();   // a fresh component per case
        SetUp();
        if (c.playing != nullptr)
        {
            m_Animation->GetState(c.playing)->SetWrapMode(c.playingWrap);
            m_Animation->Play(c.playing, 0);
        }
        ASSERT_NE(nullptr, m_Animation->QueueCrossFadeByName(c.queued, c.fade, 0, c.playMode));
        if (c.firstUpdate >= 0.0)
        {
            UpdateAt(c.firstUpdate);
            EXPECT_FALSE(Clone(c.queued)->IsEnabled());
        }
        g_Samples.clear();
        // Where no start is expected, 5 s is far beyond the end that the clip would have without
        // looping.
        UpdateAt(c.secondUpdate >= 0.0 ? c.secondUpdate : 5.0);
        EXPECT_EQ(c.secondUpdate >= 0.0, Clone(c.queued)->IsEnabled());
        // A started play leaves the queue, while one that still waits keeps its entry.
        EXPECT_EQ(c.secondUpdate >= 0.0 ? 0 : 1, m_Animation->GetQueuedCount());
        if (c.secondUpdate >= 0.0)
        {
            EXPECT_FALSE(g_Samples.empty());   // the start samples
        }
    }
}

// Starting a clip throws out the queued plays of its layer, or all of them when the play mode
// stops all. Their clones are marked at once but deleted in the next update.
TEST_F(AnimationPlaybackTest, DroppingQueuedPlaysByLayerOrAll)
{
    // A loop does not end by itself, so neither queued play can start and leave the queue on its
    // own.
    m_Animation->GetState("run")->SetWrapMode(AnimationState::kWrapLoop);
    m_Animation->Play("run", Animation::kPlayStopAll);
    m_Animation->QueueCrossFadeByName("walk", 0.0f, 0, Animation::kPlayStopAll);
    m_Animation->QueueCrossFadeByName("wave", 0.0f, 0, Animation::kPlayStopAll);
    ASSERT_EQ(2, m_Animation->GetQueuedCount());
    const int states = m_Animation->GetStateCount();

    // Wave keeps its place although it was queued with the mode for all layers. What counts is the
    // layer of the queued state and the mode of the new play.
    m_Animation->CrossFade("run", 0.0f, 0);   // layer 0 only
    EXPECT_EQ(1, m_Animation->GetQueuedCount());
    EXPECT_TRUE(Clone("walk")->HasFlag(AnimationState::kDeleteWhenStopped));
    EXPECT_FALSE(Clone("wave")->HasFlag(AnimationState::kDeleteWhenStopped));
    m_Animation->CrossFade("run", 0.0f, Animation::kPlayStopAll);
    EXPECT_EQ(0, m_Animation->GetQueuedCount());
    EXPECT_TRUE(Clone("wave")->HasFlag(AnimationState::kDeleteWhenStopped));

    // The entries are gone but the states are still there, three original ones and two clones. The
    // following update brings the five down to three.
    EXPECT_EQ(states, m_Animation->GetStateCount());
    UpdateAt(0.1);
    EXPECT_EQ(states - 2, m_Animation->GetStateCount());
    EXPECT_EQ(nullptr, Clone("walk"));
    EXPECT_TRUE(m_Animation->GetState("run")->IsEnabled());
}

// Clones last as long as they are in use. Once stopped, or dropped from the queue before they
// started, they are marked and then removed by the following update.
TEST_F(AnimationPlaybackTest, AStoppedCloneGoesAtTheNextUpdate)
{
    m_Animation->Play("walk", Animation::kPlayQueued);
    UpdateAt(0.1);
    ASSERT_TRUE(Clone("walk")->IsEnabled());
    // The name of the original also covers its clone, which is the one running here. StopByName
    // reaches the clone in the same way.
    EXPECT_TRUE(m_Animation->IsPlayingByName("walk"));
    const int states = m_Animation->GetStateCount();
    m_Animation->StopByName("walk");
    EXPECT_EQ(states, m_Animation->GetStateCount());
    ASSERT_NE(nullptr, Clone("walk"));
    EXPECT_TRUE(Clone("walk")->HasFlag(AnimationState::kDeleteWhenStopped));
    UpdateAt(0.2);
    EXPECT_EQ(states - 1, m_Animation->GetStateCount());
    EXPECT_EQ(nullptr, Clone("walk"));
    // Removing a state upsets the order of the rest, so sorting is asked for again.
    EXPECT_NE(0u, m_Animation->GetDirtyFlags() & Animation::kDirtySortStates);

    // Plays still queued when the component stops: dropped, and their clones go too.
    m_Animation->GetState("run")->SetWrapMode(AnimationState::kWrapLoop);
    m_Animation->Play("run", 0);
    m_Animation->Play("walk", Animation::kPlayQueued);
    m_Animation->Play("wave", Animation::kPlayQueued);
    // Stopping by name also withdraws a play that is still waiting in the queue, which leaves just
    // the one of walk.
    m_Animation->StopByName("wave");
    EXPECT_EQ(1, m_Animation->GetQueuedCount());
    m_Animation->Stop();
    EXPECT_EQ(0, m_Animation->GetQueuedCount());
    UpdateAt(0.3);
    // Three states remain, as before these two were queued, so both clones are gone, whichever of
    // the two stop calls dropped them.
    EXPECT_EQ(states - 1, m_Animation->GetStateCount());
    EXPECT_FALSE(m_Animation->IsPlaying());
}

// A clip that ends between two updates would leave the object in the pose of the earlier one. The
// update therefore samples once more with the state briefly shown as enabled at its stop time, and
// then puts the stopped values back.
TEST_F(AnimationPlaybackTest, AStateStoppingInAnUpdateIsAppliedOnceMoreAtItsStopTime)
{
    AnimationState& run = *m_Animation->GetState("run");
    run.SetWrapMode(AnimationState::kWrapOnce);
    m_Animation->Play("run", 0);
    UpdateAt(0.5);
    ASSERT_EQ(1u, g_Samples.size());
    g_Samples.clear();

    // The clip ended at 1.0, so this update jumps past its end by 0.25 s, and the sample has to
    // use 1.0 instead of the update's time.
    UpdateAt(1.25);
    EXPECT_FALSE(run.IsEnabled());
    ASSERT_EQ(1u, g_Samples.size());
    // Makes sure that run was among the recorded states, since the checks in the loop would
    // otherwise pass without having run.
    bool seen = false;
    for (const SampledState& state : g_Samples[0])
    {
        if (state.name != "run")
            continue;
        seen = true;
        EXPECT_TRUE(state.enabled);
        // A small weight above 0 stands in for the 0 that a stopped state has, so the state still
        // takes part in this sample.
        EXPECT_FLOAT_EQ(0.0001001f, state.weight);
        EXPECT_FLOAT_EQ(1.0f, state.time);   // at its end, not rewound
    }
    EXPECT_TRUE(seen);
    // Afterwards as it stopped.
    EXPECT_FLOAT_EQ(0.0f, run.GetTime());
    EXPECT_FLOAT_EQ(0.0f, run.GetWeight());
    EXPECT_FLOAT_EQ(1.0f, run.GetTimeAtStop());

    // Nothing plays: no sample.
    g_Samples.clear();
    UpdateAt(1.5);
    EXPECT_TRUE(g_Samples.empty());
    // A direct call to Sample follows the same rule as an update: without a playing state the
    // sampling function is not reached.
    m_Animation->Sample();
    EXPECT_TRUE(g_Samples.empty());
    m_Animation->Play("walk", 0);
    m_Animation->Sample();
    EXPECT_EQ(1u, g_Samples.size());
}

// ---- The animation manager ----------------------------------------------------------------------

namespace
{
    // Counts the updates of each listed component through the sampling entry point: every
    // update of a component with a playing state samples.
    std::vector<Animation*> g_Updated;
    // Keeps the order of the calls, so a test can check the order in which the manager walks its
    // list as well as the number of updates.
    void RecordUpdate(Animation& animation) { g_Updated.push_back(&animation); }
    // The component that disables itself when sampled, or null for none. It is a borrowed pointer
    // and is cleared by the test that sets it.
    Animation* g_DisableDuringUpdate = nullptr;
    // Runs inside the component's own update, so the disabling takes it out of the list that the
    // manager is walking at that moment.
    void DisableDuringUpdate(Animation& animation)
    {
        g_Updated.push_back(&animation);
        if (&animation == g_DisableDuringUpdate)
            animation.SetEnabled(false);
    }

    // Two components play the same looping clip, so both are listed and every update of theirs is
    // recorded. The base fixture's component joins the list first, which fixes the order some
    // tests rely on.
    class AnimationManagerTest : public AnimationComponentTest
    {
    protected:
        void SetUp() override
        {
            AnimationComponentTest::SetUp();
            g_Updated.clear();
            Animation::SetSampleFunction(&RecordUpdate);
            m_Clip = MakeClip("walk");
            m_Clip->SetWrapMode(AnimationState::kWrapLoop);
            m_Other = &CreateGameObject("Other", "Transform", "Animation", nullptr);
            for (Animation* animation : {m_Animation, m_Other->QueryComponent<Animation>()})
            {
                // The name is that of the clip, so no copy is made and both components share the
                // one held by the fixture.
                animation->AddClip(*m_Clip, "walk");
                animation->Play("walk", 0);
            }
        }
        void TearDown() override
        {
            Animation::SetSampleFunction(nullptr);
            // The second object goes before the base TearDown deletes the manager whose list it
            // may still be in.
            DestroyGameObjectHierarchy(*m_Other);
            AnimationComponentTest::TearDown();
        }
        // Counts one component's entries since g_Updated was last cleared. It compares addresses
        // alone.
        int UpdatesOf(Animation* animation) const
        {
            return static_cast<int>(std::count(g_Updated.begin(), g_Updated.end(), animation));
        }
        ClipHandle m_Clip;
        GameObject* m_Other = nullptr;
    };
}

// The class factory used in SetUp yields a real manager under its own class number and name.
TEST_F(AnimationManagerTest, ClassRowMakesTheManager)
{
    ASSERT_NE(nullptr, m_Manager);
    EXPECT_EQ(ClassID(AnimationManager), m_Manager->GetClassID());
    EXPECT_STREQ("AnimationManager", m_Manager->GetName());
}

// The lists live in the manager, and components find it through the global slot. They must be
// unlinked when it goes, and with an empty slot their attempts to join do nothing.
TEST_F(AnimationManagerTest, TheManagerInItsSlotOwnsTheLists)
{
    Animation* other = m_Other->QueryComponent<Animation>();
    ASSERT_EQ(m_Manager, GetAnimationManagerPtr());
    EXPECT_TRUE(IsListed(*m_Animation, m_Manager->GetFrameList()));
    EXPECT_TRUE(IsListed(*other, m_Manager->GetFrameList()));

    // The manager going unlinks its components; without a manager none joins a list.
    SetGameManager(kAnimationManagerSlot, nullptr);
    DeleteObjectWithLabel(m_Manager);
    // Keeps TearDown from deleting the manager a second time if the test ends before a new one is
    // made.
    m_Manager = nullptr;
    EXPECT_FALSE(m_Animation->IsInManagerList());
    EXPECT_FALSE(other->IsInManagerList());
    m_Animation->AddToManager();
    // The setting is kept even though there is no list to move to. It takes effect below, where
    // this component joins the new manager's fixed list.
    m_Animation->SetAnimatePhysics(true);
    EXPECT_FALSE(m_Animation->IsInManagerList());

    // A new manager takes them into its own lists.
    m_Manager = static_cast<AnimationManager*>(CreateObjectOfClass(ClassID(AnimationManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kAnimationManagerSlot, m_Manager);
    // Setting a manager into the slot does not gather the components. Each has to add itself.
    m_Animation->AddToManager();
    other->AddToManager();
    EXPECT_TRUE(IsListed(*m_Animation, m_Manager->GetFixedList()));
    EXPECT_TRUE(IsListed(*other, m_Manager->GetFrameList()));
}

// The same Update call serves both kinds of step: during a fixed step it walks the fixed list, and
// otherwise the frame list. A component is therefore advanced by one kind of step, not both.
TEST_F(AnimationManagerTest, FixedStepsRunTheAnimatePhysicsListOnly)
{
    Animation* physics = m_Other->QueryComponent<Animation>();
    physics->SetAnimatePhysics(true);
    ASSERT_TRUE(IsListed(*physics, m_Manager->GetFixedList()));
    ASSERT_TRUE(IsListed(*m_Animation, m_Manager->GetFrameList()));

    // A frame of 0.1 s with fixed steps of 0.02 s: every fixed step runs the fixed list, the
    // frame step the frame list.
    TimeManager& time = GetTimeManager();
    time.SetTime(0.1);
    int fixedSteps = 0;
    // StepFixedTime moves to the next fixed step and gives false when none is left for this frame.
    // After that the manager's next update is the frame step.
    while (time.StepFixedTime())
    {
        ++fixedSteps;
        m_Manager->Update();
    }
    // The exact number is not pinned, as neither 0.1 nor 0.02 has an exact binary form. More than
    // one step is needed to tell the fixed steps from the single frame step.
    ASSERT_GT(fixedSteps, 1);
    EXPECT_EQ(fixedSteps, UpdatesOf(physics));
    EXPECT_EQ(0, UpdatesOf(m_Animation));
    m_Manager->Update();
    EXPECT_EQ(fixedSteps, UpdatesOf(physics));
    EXPECT_EQ(1, UpdatesOf(m_Animation));
    EXPECT_FLOAT_EQ(0.1f, m_Animation->GetState("walk")->GetTime());

    // Toggling moves it to the end of the other list, and the other kind of step runs it.
    physics->SetAnimatePhysics(false);
    EXPECT_EQ(physics, m_Manager->GetFrameList().back());
    g_Updated.clear();
    // No fixed step is under way, so this walks the frame list, which the component has just
    // joined at the end.
    m_Manager->Update();
    EXPECT_EQ(1, UpdatesOf(physics));
    EXPECT_EQ((std::vector<Animation*>{m_Animation, physics}), g_Updated);   // list order
}

// A component may leave the list from within its own update. The walk has to go on to the next one
// without skipping it or visiting the leaver again.
TEST_F(AnimationManagerTest, AComponentDisabledDuringItsUpdateIsNotUpdatedAgain)
{
    Animation* other = m_Other->QueryComponent<Animation>();
    Animation::SetSampleFunction(&DisableDuringUpdate);
    g_DisableDuringUpdate = m_Animation;
    GetTimeManager().SetTime(0.1);
    // Uses up the fixed steps of this frame without updating, so the call below is a frame step
    // and walks the list that both components are in.
    while (GetTimeManager().StepFixedTime()) {}
    m_Manager->Update();
    g_DisableDuringUpdate = nullptr;
    EXPECT_EQ(1, UpdatesOf(m_Animation));
    EXPECT_EQ(1, UpdatesOf(other));
    EXPECT_FALSE(m_Animation->IsInManagerList());
    g_Updated.clear();
    m_Manager->Update();
    EXPECT_EQ(0, UpdatesOf(m_Animation));
    EXPECT_EQ(1, UpdatesOf(other));
}

namespace
{
    // What the first component of the frame list does to the lists during its update.
    enum class DuringUpdate { DisableOther, DisableAndEnableOther, DestroyOther, DisableAndEnableItself, AddThird };
    DuringUpdate g_DuringUpdateAction = DuringUpdate::DisableOther;
    // The component whose update triggers the action. ActDuringFirstUpdate clears it, so null
    // means that the action is done.
    Animation* g_First = nullptr;
    Animation* g_Second = nullptr;
    // Null once the second object has been destroyed by the action. After that g_Second dangles
    // and must not be used.
    GameObject* g_SecondObject = nullptr;
    // Set when the action creates a third object, which the test then has to destroy.
    GameObject* g_ThirdObject = nullptr;
    AnimationClip* g_WalkClip = nullptr;
    // Records the update and, on the first component's turn, carries out the chosen action while
    // the manager is still in the middle of its walk.
    void ActDuringFirstUpdate(Animation& animation)
    {
        g_Updated.push_back(&animation);
        if (&animation != g_First)
            return;
        // Cleared before the action, so the second manager update of a case just records and does
        // not, for instance, create another object.
        g_First = nullptr;   // once
        switch (g_DuringUpdateAction)
        {
            case DuringUpdate::DisableOther: g_Second->SetEnabled(false); break;
            case DuringUpdate::DisableAndEnableOther: g_Second->SetEnabled(false); g_Second->SetEnabled(true); break;
            case DuringUpdate::DestroyOther: DestroyGameObjectHierarchy(*g_SecondObject); g_SecondObject = nullptr; break;
            case DuringUpdate::DisableAndEnableItself: animation.SetEnabled(false); animation.SetEnabled(true); break;
            case DuringUpdate::AddThird:
            {
                g_ThirdObject = &CreateGameObject("Third", "Transform", "Animation", nullptr);
                Animation& third = *g_ThirdObject->QueryComponent<Animation>();
                third.AddClip(*g_WalkClip, "walk");
                third.Play("walk", 0);
                break;
            }
        }
    }
}

// The lists keep their order and skip or defer what leaves or joins while they are walked: the
// first component of the list acts on the lists during its update.
TEST_F(AnimationManagerTest, ComponentsLeavingOrJoiningDuringAnUpdate)
{
    // Expected results for one action: what the current walk does with the second component, and
    // how the list looks afterwards.
    struct Case
    {
        const char* name;
        DuringUpdate action;
        int secondUpdatesInTheCall;   // of the walk the action happens in
        int listedAfterTheCall;       // components in the frame list
        bool secondLast;              // the second ends the list after the call (else the first does)
    };
    // The list starts as first, second. Rejoining appends, so when the second rejoins it is still
    // last, and when the first rejoins the order becomes second, first. A newcomer ends up behind
    // both and gets no update until the next call.
    const Case cases[] = {
        { "leaving before its turn is skipped", DuringUpdate::DisableOther, 0, 1, false },
        { "rejoining before its turn waits for the next call", DuringUpdate::DisableAndEnableOther, 0, 2, true },
        { "destroyed before its turn is skipped", DuringUpdate::DestroyOther, 0, 1, false },
        { "rejoining during its own update is not updated again", DuringUpdate::DisableAndEnableItself, 1, 2, false },
        { "joining during the walk waits for the next call", DuringUpdate::AddThird, 1, 3, false },
    };
    m_Animation->SetClips({ PPtr<AnimationClip>(m_Clip.get()) });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& second = CreateGameObject("Second", "Transform", "Animation", nullptr);
        g_SecondObject = &second;
        g_Second = second.QueryComponent<Animation>();
        g_Second->AddClip(*m_Clip, "walk");
        g_Second->Play("walk", 0);
        // The frame list: the component under test, then the second (m_Other stays out).
        m_Other->QueryComponent<Animation>()->SetEnabled(false);
        // Enabling appends to the list, so switching both off and on in this order gives first,
        // second, whatever order the previous case left behind.
        m_Animation->SetEnabled(false);
        m_Animation->SetEnabled(true);
        g_Second->SetEnabled(false);
        g_Second->SetEnabled(true);
        ASSERT_EQ((AnimationManager::ComponentList{ m_Animation, g_Second }), m_Manager->GetFrameList());

        Animation::SetSampleFunction(&ActDuringFirstUpdate);
        g_DuringUpdateAction = c.action;
        g_First = m_Animation;
        g_ThirdObject = nullptr;
        g_WalkClip = m_Clip.get();
        g_Updated.clear();
        GetTimeManager().SetTime(GetTimeManager().GetCurTime() + 0.1);
        m_Manager->Update();
        EXPECT_EQ(1, UpdatesOf(m_Animation));
        // If the action destroyed the second object, g_Second no longer points at a component and
        // its count is not asked for.
        if (g_SecondObject != nullptr)
        {
            EXPECT_EQ(c.secondUpdatesInTheCall, UpdatesOf(g_Second));
        }
        // Refers to the manager's own list, not a copy, so the checks after the next update see
        // its state at that time.
        const AnimationManager::ComponentList& listed = m_Manager->GetFrameList();
        EXPECT_EQ(static_cast<size_t>(c.listedAfterTheCall), listed.size());
        ASSERT_FALSE(listed.empty());
        if (c.action != DuringUpdate::AddThird)
        {
            EXPECT_EQ(c.secondLast ? g_Second : m_Animation, listed.back());
        }
        else
        {
            ASSERT_NE(nullptr, g_ThirdObject);
            EXPECT_EQ(g_ThirdObject->QueryComponent<Animation>(), listed.back());
        }

        // The next call advances every listed component once.
        g_Updated.clear();
        GetTimeManager().SetTime(GetTimeManager().GetCurTime() + 0.1);
        m_Manager->Update();
        // The total equals the number of listed components and the loop finds each of them once,
        // so no unlisted component was updated.
        EXPECT_EQ(listed.size(), g_Updated.size());
        for (Animation* animation : listed)
            EXPECT_EQ(1, UpdatesOf(animation));

        // Puts the plain recorder back before the objects of this case go, so the acting function
        // does not run in the setup of the next case.
        Animation::SetSampleFunction(&RecordUpdate);
        // Whatever this case created is destroyed here, so the next one begins with the two
        // components of the fixture.
        if (g_ThirdObject != nullptr)
            DestroyGameObjectHierarchy(*g_ThirdObject);
        if (g_SecondObject != nullptr)
            DestroyGameObjectHierarchy(*g_SecondObject);
    }
}
