// The Animator component: its class and stored form, the skeleton binding, the records made and
// freed through its counting allocator, the clips bound to the skeleton, culling, and release on
// controller and clip changes.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/torvane/ClipEval.h"
#include "Runtime/torvane/ClipSampling.h"
#include "Runtime/torvane/ControllerRecords.h"
#include "tests/Runtime/Animation/AnimatorTestSupport.h"
#include "tests/Runtime/BaseClasses/SmallStackThread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AnimatorTest;
using namespace torvane;

namespace
{
    // Character > Hips > (Spine > Arm, Leg), Arm (a second one, later in depth-first order).
    class AnimatorBindingTest : public AnimatorFixture
    {
    protected:
        // Builds the hierarchy from the top down, since each Child call needs its parent object.
        // The pointers stay valid for the test's length unless a test destroys the object, as the
        // culling test does with leg.
        void SetUp() override
        {
            // The base fixture has to run first: character, the parent used on the next line, is
            // not set up in this class.
            AnimatorFixture::SetUp();
            hips = &Child("Hips", *character);
            spine = &Child("Spine", *hips);
            arm = &Child("Arm", *spine);
            leg = &Child("Leg", *hips);
            // Shares its name with the object under Spine, so a lookup by name has two candidates
            // and the tests can tell which one was taken.
            otherArm = &Child("Arm", *character);
        }
        // Makes a new Pelmor on each call. The second value of a node is the index of its parent,
        // so entries in extra can refer to the five fixed nodes by 0 to 4. With humanNodes at -1
        // the animator is generic.
        Pelmor& Rig(std::vector<RigNode> extra = {}, int32_t humanNodes = -1)
        {
            std::vector<RigNode> nodes = {{"Root", -1}, {"Hips", 0}, {"Spine", 1}, {"Arm", 2}, {"Leg", 1}};
            // Extra nodes go at the end, so the fixed ones keep their indices (Hips 1, Leg 4) and
            // the first extra node is 5. Expectations elsewhere that use these numbers depend on
            // it.
            nodes.insert(nodes.end(), extra.begin(), extra.end());
            return tool.MakePelmor(nodes, humanNodes);
        }
        // Bindings are compared by the Transform's instance ID, not the GameObject's. The object
        // must have a Transform, because the result of the query is not checked.
        static int32_t ID(GameObject* object) { return object->QueryComponent<Transform>()->GetInstanceID(); }

        GameObject *hips = nullptr, *spine = nullptr, *arm = nullptr, *leg = nullptr, *otherArm = nullptr;
    };
}

TEST_F(AnimatorFixture, ClassDefaultsAndStoredForm)
{
    const ClassInfo* info = Object::GetClassInfo(ClassID(Animator));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ("Animator", info->name);
    EXPECT_EQ(sizeof(Animator), info->size);
    EXPECT_EQ(ClassID(Behaviour), info->base->classID);
    // The number is spelled out, so a renumbered class fails here even if the ClassID macro
    // follows the change.
    EXPECT_EQ(95, animator->GetClassID());

    Animator* fresh = static_cast<Animator*>(CreateObjectOfClass(ClassID(Animator), 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(Animator::kCullingBasedOnRenderers, fresh->GetCullingMode());
    EXPECT_TRUE(fresh->GetApplyRootMotion());
    EXPECT_FALSE(fresh->GetAnimatePhysics());
    EXPECT_EQ(1.0f, fresh->GetSpeed());
    // An index of -1 means the animator is in neither of the manager's lists.
    EXPECT_EQ(-1, fresh->GetFrameListIndex());
    EXPECT_EQ(-1, fresh->GetFixedListIndex());
    EXPECT_FALSE(fresh->IsVisible());
    EXPECT_FALSE(fresh->HasBindings());

    // All three values differ from the defaults checked above, so finding them in the second
    // object proves that they came from the stream. The mode 7 also shows that the setter and the
    // transfer keep a number as given, without clamping it.
    fresh->SetCullingMode(7);
    fresh->SetApplyRootMotion(false);
    fresh->SetAnimatePhysics(true);
    dynamic_array<uint8_t> stream;
    WriteObjectToVector(*fresh, stream, 0);
    // References, the culling mode, then the two bools with no alignment after them.
    ASSERT_GE(stream.size(), 22u);
    // Takes the last six bytes: four for the culling mode and one for each bool. The size
    // assertion before it keeps end() - 6 inside the stream.
    const std::vector<uint8_t> tail(stream.end() - 6, stream.end());
    // The mode 7 is stored with its low byte first, then root motion (0), then animate physics
    // (1).
    EXPECT_EQ((std::vector<uint8_t> {7, 0, 0, 0, 0, 1}), tail);
    // A stream of 22 bytes leaves 22 % 4 = 2. Padding to four bytes after the bools would leave 0.
    EXPECT_EQ(2u, stream.size() % 4) << "no alignment step after the bools";

    Animator* read = static_cast<Animator*>(CreateObjectOfClass(ClassID(Animator), 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectFromVector(*read, stream, 0);
    EXPECT_EQ(7, read->GetCullingMode());
    EXPECT_FALSE(read->GetApplyRootMotion());
    EXPECT_TRUE(read->GetAnimatePhysics());
    // A stored animator has no Pelmor or controller it can resolve: it stays unbound.
    EXPECT_FALSE(read->IsBound());
    // Initialize reports failure for an unbound animator instead of needing its references to be
    // there.
    EXPECT_FALSE(read->Initialize());
    DeleteObjectWithLabel(read);
    DeleteObjectWithLabel(fresh);
}

TEST_F(AnimatorBindingTest, BindSkeletonTakesTheFirstTransformOfEachNameDepthFirst)
{
    LogCapture log;
    // Tail becomes node 5, a child of Hips.
    animator->SetPelmor(&Rig({{"Tail", 1}}));
    ASSERT_TRUE(animator->BindSkeleton());
    // Arm under Spine comes before the root's later child Arm; Tail has no transform.
    const std::vector<int32_t> transforms(animator->GetBoundTransforms().begin(), animator->GetBoundTransforms().end());
    const std::vector<int32_t> nodes(animator->GetBoundNodes().begin(), animator->GetBoundNodes().end());
    // Six nodes give five entries. A node without a transform gets no entry in either array, so
    // the two stay parallel: entry i pairs transform i with node i.
    EXPECT_EQ((std::vector<int32_t> {ID(character), ID(hips), ID(spine), ID(arm), ID(leg)}), transforms);
    EXPECT_EQ((std::vector<int32_t> {0, 1, 2, 3, 4}), nodes);
    EXPECT_EQ(1u, log.CountContaining("[torvane]: BindSkeleton: cannot find Transform 'Tail'"));
    for (const CapturedLog& entry : log.Entries())
        if (entry.message.find("cannot find Transform") != std::string::npos)
        {
            // A missing transform is reported as a plain log, not as a warning or an error, and
            // the binding still succeeds.
            EXPECT_EQ(kLogTypeLog, entry.type);
        }
}

// The binding's search below the character walks a 100,000-level chain on a thread with a small
// stack: the deepest level is found, and a name nowhere in it is looked for through every level.
TEST_F(AnimatorFixture, BindSkeletonFindsTheDeepestLevelOfAOneHundredThousandLevelChain)
{
    constexpr int kDepth = 100000;
    Transform* father = character->QueryComponent<Transform>();
    Transform* deepest = nullptr;
    for (int i = 0; i < kDepth; ++i)
    {
        // The levels above the last share one name, so the search has to pass 99,999 transforms
        // that do not match before it reaches the one it wants.
        GameObject& level = CreateGameObject(i + 1 == kDepth ? "Deepest" : "Level", "Transform", nullptr);
        Transform* transform = level.QueryComponent<Transform>();
        LazyObjectReference<Transform> entry;
        entry.SetObject(transform);
        // The link is written by hand in both directions: the child goes into the father's list
        // here, and the father is set on the child next. A search going down needs the first of
        // these.
        father->GetChildrenInternal().push_back(entry);
        transform->SetParentInternal(father);
        father = transform;
        deepest = transform;
    }
    LogCapture log;
    // Deepest is a direct child of the root in the rig but 100,000 levels below the character in
    // the scene. It is still expected to bind, so a node is matched by name anywhere below, not by
    // its depth.
    animator->SetPelmor(&tool.MakePelmor({{"Root", -1}, {"Deepest", 0}, {"Nowhere", 0}}, -1));
    bool bound = false;
    // Run's own result and that of BindSkeleton are checked apart, the latter through the captured
    // variable. A search that called itself once per level would use up the small stack here.
    ASSERT_TRUE(SmallStackThread::Run([&] { bound = animator->BindSkeleton(); }));
    ASSERT_TRUE(bound);
    const std::vector<int32_t> transforms(animator->GetBoundTransforms().begin(), animator->GetBoundTransforms().end());
    EXPECT_EQ((std::vector<int32_t> {character->QueryComponent<Transform>()->GetInstanceID(), deepest->GetInstanceID()}), transforms);
    EXPECT_EQ(1u, log.CountContaining("[torvane]: BindSkeleton: cannot find Transform 'Nowhere'"));
}

TEST_F(AnimatorBindingTest, SkeletonBindingFailures)
{
    struct Case
    {
        const char* name;
        bool withPelmor;
        bool nameless;         // a node whose identifier has no name
        const char* expectLog;
    };
    const Case cases[] = {
        {"no Pelmor", false, false, "Pelmor binding is not valid"},
        {"an identifier without a name", true, true, "Binding Skeleton to Pelmor failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // The fourth value of the node tells whether its identifier gets a name, hence the
        // negation. The case without a Pelmor passes null and ignores the flag.
        animator->SetPelmor(c.withPelmor ? &Rig({{"Nameless", 1, {}, !c.nameless}}) : nullptr);
        EXPECT_FALSE(animator->BindSkeleton());
        // A failed binding leaves nothing half done. The nameless node has index 5, after five
        // nodes that do have transforms, yet none of those stays in the arrays. This differs from
        // a named node without a transform, which is merely left out.
        EXPECT_TRUE(animator->GetBoundTransforms().empty());
        EXPECT_TRUE(animator->GetBoundNodes().empty());
        // Counted before Initialize is called, so messages from that call cannot add to the
        // number.
        EXPECT_EQ(1u, log.CountContaining(c.expectLog));
        EXPECT_FALSE(animator->Initialize());
        EXPECT_FALSE(animator->HasBindings());
        EXPECT_EQ(0, animator->GetAllocator().GetLiveBlockCount());
    }
}

TEST_F(AnimatorBindingTest, MissingReferencesLeaveItUnboundAndItIsRetried)
{
    AnimationClip& clip = tool.MakeClip("walk", {{NodeID("Hips"), kPlugPositionX, 0, 1}});
    AnimatorController& controller = tool.SingleStateLayers({&clip});
    Pelmor& pelmor = Rig();
    struct Case
    {
        const char* name;
        Pelmor* pelmor;
        AnimatorController* controller;
        bool bound;
    };
    // The cases run in turn on one animator, and the complete one comes last, so the incomplete
    // ones start without bindings left by an earlier case.
    const Case cases[] = {
        {"neither", nullptr, nullptr, false},
        {"no controller", &pelmor, nullptr, false},
        {"no Pelmor", nullptr, &controller, false},
        {"both", &pelmor, &controller, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        animator->SetPelmor(c.pelmor);
        animator->SetController(c.controller);
        // IsBound does more than report: it tries to bind when there are no bindings, while
        // HasBindings just tells the current state. It therefore has to come before the checks
        // below.
        EXPECT_EQ(c.bound, animator->IsBound());
        EXPECT_EQ(c.bound, animator->HasBindings());
        EXPECT_EQ(c.bound, animator->GetControllerState() != nullptr);
        // The controller counts an animator once it is bound, not when it is assigned: with a
        // controller but no Pelmor the count stays 0.
        EXPECT_EQ(c.bound ? 1 : 0, controller.GetAnimatorCount());
        if (!c.bound)
        {
            // The runtime state depends on the Pelmor alone, so a non-null pointer here does not
            // mean that the animator is bound. GetControllerState is the one that tells.
            EXPECT_EQ(c.pelmor != nullptr, animator->GetRuntimeState() != nullptr) << "the Pelmor's records wait for the controller";
        }
    }
    animator->ReleaseBindings();
    EXPECT_EQ(0, animator->GetAllocator().GetLiveBlockCount());
    EXPECT_EQ(0, controller.GetAnimatorCount());
}

TEST_F(AnimatorBindingTest, RecordsAreMadeAndFreedInTheLibrarysOrderWithoutLeaks)
{
    AnimationClip& walk = tool.MakeClip("walk", {{NodeID("Hips"), kPlugPositionX, 0, 1}});
    AnimationClip& wave = tool.MakeClip("wave", {{NodeID("Arm"), kPlugPositionX + 5, 0, 1}});
    // The second list gives the blending of each layer: 0 for override, 1 for additive.
    AnimatorController& controller = tool.SingleStateLayers({&walk, &wave}, {0, 1});
    animator->SetPelmor(&Rig());
    animator->SetController(&controller);
    // Each round after the first binds again from the same references, which ReleaseBindings
    // leaves in place. Repeating it shows blocks left over from an earlier round and pointers that
    // were not reset.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(animator->IsBound());
        EXPECT_GT(animator->GetAllocator().GetLiveBlockCount(), 0);
        // The Pelmor's scratch and runtime state point to the controller's records and hold no
        // copies of their own, so these links are good just as long as the controller's records
        // live.
        EXPECT_EQ(animator->GetPelmorScratch()->m_Controller, animator->GetControllerScratch());
        EXPECT_EQ(animator->GetRuntimeState()->m_Controller.Get(), animator->GetControllerState());
        EXPECT_EQ(2u, animator->GetLayerCount());
        EXPECT_EQ(1.0f, animator->GetControllerState()->m_LayerWeights[1]) << "the controller's default layer weight";
        // The additive layer's leaf has its reference pose; the override layer's has none.
        EXPECT_EQ(nullptr, animator->GetScratchTable()->m_Layers[0][0]->m_ReferenceRigPose);
        EXPECT_NE(nullptr, animator->GetScratchTable()->m_Layers[1][0]->m_ReferenceRigPose);
        animator->ReleaseBindings();
        EXPECT_EQ(0, animator->GetAllocator().GetLiveBlockCount()) << "every record freed";
        EXPECT_EQ(nullptr, animator->GetUpdateArgs());
        EXPECT_EQ(nullptr, animator->GetClipTable());
    }
}

TEST_F(AnimatorBindingTest, GenericCurvesBindToTheirXformComponents)
{
    // One curve per plug PositionX .. ScaleZ on Leg, one on a node the rig lacks, one of a plug
    // that names no xform component.
    std::vector<CurveDesc> curves;
    // The end is included, which gives ten curves, numbered 0 to 9. The pairs read below follow
    // the order in which the curves are added, so the later ones are 10, 11 and 12.
    for (int plug = kPlugPositionX; plug <= kPlugScaleZ; ++plug)
        curves.push_back({NodeID("Leg"), plug, 0, 1});
    curves.push_back({NodeID("Nowhere"), kPlugPositionX, 0, 1});
    curves.push_back({0, kPlugPositionX + 1, 0, 1});
    // The node exists in the rig, so it must be the plug that makes this curve fail to bind. A
    // known node is not enough.
    curves.push_back({NodeID("Leg"), kPlugGravityWeight, 0, 1});
    AnimationClip& clip = tool.MakeClip("walk", curves);
    animator->SetPelmor(&Rig());
    animator->SetController(&tool.SingleStateLayers({&clip}));
    ASSERT_TRUE(animator->IsBound());
    const ClipCurvePair* pairs = animator->GetScratchTable()->m_Layers[0][0]->m_Cache->m_Pairs;
    // Slot 3 is skipped: position has slots 0 to 2, rotation 4 to 7 and scale 8 to 10. The curve k
    // = 3, the first one of rotation, therefore expects slot 4, and k = 9 expects slot 10.
    const int32_t expectSlots[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10};
    for (int k = 0; k < 10; ++k)
    {
        SCOPED_TRACE(k);
        // The first value of a pair is the node's index in the rig, 4 for Leg. The second is the
        // component slot.
        EXPECT_EQ(4, pairs[k].m_First);
        EXPECT_EQ(expectSlots[k], pairs[k].m_Second);
    }
    EXPECT_EQ(-1, pairs[10].m_First) << "a node the rig lacks";
    EXPECT_EQ(0, pairs[11].m_First) << "identifier 0 is the root";
    EXPECT_EQ(1, pairs[11].m_Second);
    EXPECT_EQ(-1, pairs[12].m_First) << "no xform component";
}

TEST_F(AnimatorBindingTest, ClipSlotsOfDeletedOrEmptyClipsStayNullAndTheRestBind)
{
    AnimationClip& a = tool.MakeClip("a", {{NodeID("Hips"), kPlugPositionX, 0, 1}});
    AnimationClip& gone = tool.MakeClip("gone", {{NodeID("Hips"), kPlugPositionX + 1, 0, 1}});
    AnimationClip& empty = tool.MakeClip("empty", {});
    AnimationClip& c = tool.MakeClip("c", {{NodeID("Hips"), kPlugPositionX + 2, 0, 1}});
    // One state blending four leaves.
    AnimatorController& controller = tool.MakeController(
        {.layers = {{0, 0, 0}}, .stateMachines = {{.states = {{.trees = {TorvaneTest::Tree1D(TorvaneTest::kSpeed, {0, 1, 2, 3}, {0, 1, 2, 3})}}}}},
         .parameters = {{TorvaneTest::kSpeed, kFloatType}}},
        {&a, &gone, &empty, &c});
    animator->SetPelmor(&Rig());
    animator->SetController(&controller);
    ASSERT_TRUE(animator->IsBound());
    // The clip without curves is counted too, because it resolves as an object. It is refused
    // later, when its leaf is bound.
    EXPECT_EQ(4, controller.GetClipUserCount()) << "a user of each clip that resolves";
    tool.DeleteClip(gone);
    EXPECT_FALSE(animator->HasBindings()) << "the deletion released the bindings";
    EXPECT_EQ(0, animator->GetAllocator().GetLiveBlockCount());

    // Capturing starts after the first binding, so the message counted below comes from the second
    // one alone.
    LogCapture log;
    ASSERT_TRUE(animator->IsBound()) << "the next update binds again";
    EXPECT_EQ(1u, log.CountContaining("Animatorcontroller failed to load AnimationClip empty"));
    // The count stays at four although two leaves have no clip. Their places are kept as null, so
    // a leaf index goes on matching the controller's clip index.
    ASSERT_EQ(4u, animator->GetLeafCount(0));
    const bool expectBound[] = {true, false, false, true};
    for (uint32_t leaf = 0; leaf < 4; ++leaf)
    {
        SCOPED_TRACE(leaf);
        // The three tables must agree on each leaf. Code that walks them has to expect null for
        // leaves 1 and 2, the deleted and the empty clip.
        EXPECT_EQ(expectBound[leaf], animator->GetClipTable()->m_Layers[0][leaf].m_Constant != nullptr);
        EXPECT_EQ(expectBound[leaf], animator->GetScratchTable()->m_Layers[0][leaf] != nullptr);
        EXPECT_EQ(expectBound[leaf], animator->GetControllerScratch()->m_LayerOutputs[0][leaf] != nullptr);
    }
}

TEST_F(AnimatorBindingTest, HumanAndGenericClipWarnings)
{
    struct Case
    {
        const char* name;
        int32_t humanNodes;     // -1 generic
        bool humanClip;
        const char* node;
        const char* expect;     // null: no warning
    };
    // With two human nodes the clip on Hips (index 1) gives a warning and the one on Leg (index 4)
    // does not, so the warning depends on which nodes the clip moves, not just on the kind of
    // clip.
    const Case cases[] = {
        {"generic clip on human nodes", 2, false, "Hips",
         "Human Animator [Character], has a generic AnimationClip [clip],  with animation on human transforms, animation on those transforms will be "
         "discarded"},
        {"generic clip off the human nodes", 2, false, "Leg", nullptr},
        {"human clip on a generic animator", -1, true, "Hips", "Generic Animator [Character] has a human AnimationClip [clip] that cannot be applied on non-human Animator"},
        {"generic clip on a generic animator", -1, false, "Hips", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip& clip = tool.MakeClip("clip", {{NodeID(c.node), kPlugPositionX, 0, 1}}, c.humanClip);
        animator->SetPelmor(&Rig({}, c.humanNodes));
        animator->SetController(&tool.SingleStateLayers({&clip}));
        // Created after the references are set and just before IsBound, so the messages captured
        // are those of the binding.
        LogCapture log;
        ASSERT_TRUE(animator->IsBound());
        EXPECT_EQ(c.humanNodes > 0, animator->IsHumanoid());
        size_t warnings = 0;
        for (const CapturedLog& entry : log.Entries())
            warnings += entry.type == kLogTypeWarning ? 1 : 0;
        // Counts warnings of every kind, not just the expected text, so a case with a null
        // expectation fails on any warning at all.
        EXPECT_EQ(c.expect != nullptr ? 1u : 0u, warnings);
        if (c.expect != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.expect));
        }
        // The bindings go first, so the clip is no longer in use when it is deleted and the next
        // case starts unbound.
        animator->ReleaseBindings();
        tool.DeleteClip(clip);
    }
}

TEST_F(AnimatorBindingTest, BoneMasksAndClipDrivenValues)
{
    constexpr uint32_t kDriven = 77, kOther = 78;
    // The second curve carries the identifier of a controller parameter instead of a node, with
    // the plug -1. This is what makes the parameter driven by the clip.
    AnimationClip& clip = tool.MakeClip("clip", {{NodeID("Hips"), kPlugPositionX, 0, 1}, {kDriven, -1, 0, 1}});
    TorvaneTest::LayerDesc layer {0, 0, 0};
    layer.mask = {{0, 1.0f}, {NodeID("Leg"), 0.5f}, {NodeID("Nowhere"), 1.0f}};
    AnimatorController& controller = tool.MakeController(
        {.layers = {layer}, .stateMachines = {{.states = {{.trees = {TorvaneTest::SingleClip(0)}}}}}, .parameters = {{kOther, kFloatType}, {kDriven, kFloatType}}},
        {&clip});
    animator->SetPelmor(&Rig());
    animator->SetController(&controller);
    ASSERT_TRUE(animator->IsBound());
    const BoneMask* mask = animator->GetControllerState()->m_Masks[0].Get();
    ASSERT_NE(nullptr, mask);
    ASSERT_EQ(2u, mask->m_Count) << "an identifier of no node is dropped";
    EXPECT_EQ(0u, mask->m_Data[0].m_Index);
    // The mask stores node indices, not the identifiers it was described with: Leg's identifier
    // has become 4. The dropped entry leaves no gap.
    EXPECT_EQ(4u, mask->m_Data[1].m_Index);
    EXPECT_EQ(0.5f, mask->m_Data[1].m_Weight);
    // The flags follow the order of the controller's parameters. kOther comes first and has no
    // curve, so it gives 0; kDriven comes second and gives 1.
    EXPECT_EQ(0, animator->GetControllerState()->m_ClipDriven[0]);
    EXPECT_EQ(1, animator->GetControllerState()->m_ClipDriven[1]);
    animator->ReleaseBindings();
    EXPECT_EQ(0, animator->GetAllocator().GetLiveBlockCount()) << "the masks too";
}

TEST_F(AnimatorBindingTest, AControllerChangeReleasesAndTheNextUpdateRebinds)
{
    AnimationClip& clip = tool.MakeClip("walk", {{NodeID("Hips"), kPlugPositionX, 0, 1}});
    AnimatorController& controller = tool.SingleStateLayers({&clip});
    animator->SetPelmor(&Rig());
    animator->SetController(&controller);
    ASSERT_TRUE(animator->IsBound());
    AnimationClip& other = tool.MakeClip("run", {{NodeID("Leg"), kPlugPositionX + 1, 0, 1}});
    // The change is made on the controller, with no call on the animator, so the controller has to
    // reach the animators bound to it. Records kept past this point would still describe the old
    // clip.
    controller.SetClips({PPtr<AnimationClip>(&other)});
    EXPECT_FALSE(animator->HasBindings());
    EXPECT_EQ(0, animator->GetAllocator().GetLiveBlockCount());
    ASSERT_TRUE(animator->IsBound());
    // The old clip's curve was on Hips, node 1, so finding Leg's 4 shows that the pair was worked
    // out anew.
    EXPECT_EQ(4, animator->GetScratchTable()->m_Layers[0][0]->m_Cache->m_Pairs[0].m_First) << "bound to the new clip";
}

TEST_F(AnimatorBindingTest, OnTransformChangedCopiesTheWorldPoseIntoTheRoot)
{
    AnimationClip& clip = tool.MakeClip("walk", {{NodeID("Hips"), kPlugPositionX, 0, 1}});
    // Set before the binding, so that the root's first value can be told from an untouched one.
    character->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    animator->SetPelmor(&Rig());
    animator->SetController(&tool.SingleStateLayers({&clip}));
    ASSERT_TRUE(animator->IsBound());
    EXPECT_EQ(1.0f, animator->GetRuntimeState()->m_RootX.t.x) << "written at binding";
    Transform* transform = character->QueryComponent<Transform>();
    // The silent setter sends no message, so the root keeps its old values until the direct calls
    // below. The quaternion is a half turn about y, which is why q.y is expected to be 1.
    transform->SetPositionAndRotationSilently(Vector3f(4, 5, 6), Quaternionf(0, 1, 0, 0));
    animator->OnTransformChanged(2);
    EXPECT_EQ(1.0f, animator->GetRuntimeState()->m_RootX.t.x) << "flag 2: rotation only";
    EXPECT_NEAR(1.0f, animator->GetRuntimeState()->m_RootX.q.y, 1e-6f);
    // Flag 1 copies the position, which had stayed at 1 through the call with flag 2 and now
    // becomes 4.
    animator->OnTransformChanged(1);
    EXPECT_EQ(4.0f, animator->GetRuntimeState()->m_RootX.t.x);
    transform->SetPosition(Vector3f(7, 0, 0));
    EXPECT_EQ(7.0f, animator->GetRuntimeState()->m_RootX.t.x) << "through the message";
}

// ---- Culling ------------------------------------------------------------------------------------

TEST_F(AnimatorBindingTest, CullingByRenderers)
{
    AnimationClip& clip = tool.MakeClip("walk", {{NodeID("Hips"), kPlugPositionX, 0, 1}});
    animator->SetPelmor(&Rig());
    animator->SetController(&tool.SingleStateLayers({&clip}));
    animator->SetCullingMode(Animator::kCullingAlwaysAnimate);
    EXPECT_TRUE(animator->Initialize()) << "mode 0: always visible";
    EXPECT_TRUE(animator->GetCullingRenderers().empty());
    animator->SetCullingMode(Animator::kCullingBasedOnRenderers);
    // The result tells whether the animator is visible, not whether it could be bound: it is false
    // here although the bindings exist, as the next check shows.
    EXPECT_FALSE(animator->Initialize()) << "mode 1 without a renderer: invisible";
    EXPECT_TRUE(animator->HasBindings());
    EXPECT_FALSE(animator->IsVisible());

    AddComponents(*spine, "MeshRenderer", nullptr);
    AddComponents(*leg, "MeshRenderer", nullptr);
    Renderer* spineRenderer = spine->QueryComponent<Renderer>();
    Renderer* legRenderer = leg->QueryComponent<Renderer>();
    // The renderers were added after the earlier calls. Initialize gathers them anew, but none has
    // been seen yet, so the result stays false with two in the list.
    EXPECT_FALSE(animator->Initialize());
    ASSERT_EQ(2u, animator->GetCullingRenderers().size());
    struct Step
    {
        const char* name;
        Renderer* renderer;
        bool visible;
        bool expectVisible;
    };
    // The steps build on each other, so their order matters. The spine is seen; the leg going
    // unseen changes nothing, as the spine still counts; the spine going unseen leaves none; then
    // the leg alone is enough.
    const Step steps[] = {
        {"event 0 reports visible", spineRenderer, true, true},
        {"the other renderer is not seen either", legRenderer, false, true},
        {"event 1 re-evaluates: nothing seen", spineRenderer, false, false},
        {"the leg becomes visible", legRenderer, true, true},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        if (s.visible)
            s.renderer->NotifyVisible();
        else
            s.renderer->NotifyInvisible();
        EXPECT_EQ(s.expectVisible, animator->IsVisible());
    }
    // Event 2: the renderer leaves the list and the rest decide.
    DestroyGameObjectHierarchy(*leg);
    // The object is gone, so the fixture's pointer must not be used again.
    leg = nullptr;
    EXPECT_EQ((std::vector<Renderer*> {spineRenderer}), animator->GetCullingRenderers());
    // The leg's renderer was the one still seen. With it destroyed just the unseen spine is left,
    // so the animator turns invisible without any further notice from a renderer.
    EXPECT_FALSE(animator->IsVisible());
    animator->ReleaseBindings();
    // The list holds plain pointers to renderers, so it is emptied along with the bindings.
    EXPECT_TRUE(animator->GetCullingRenderers().empty());
}
