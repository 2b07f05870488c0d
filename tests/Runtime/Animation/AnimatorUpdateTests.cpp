// The animator's two passes and the animator manager: root motion and its script take-over, the
// pose written into the bound transforms, culling between the passes, the delta times, the IK
// steps of humanoid animators, and the manager's lists.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/torvane/ControllerRecords.h"
#include "tests/Runtime/Animation/AnimatorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace AnimatorTest;
using namespace torvane;

namespace
{
    // Character > Hips > Leg, Character > Other (no node). Hips has a default local position
    // of (0, 1, 0); the clip moves Hips x 0 -> 2 and Leg y 0 -> 4 over one second, and the root
    // x 0 -> 8 when asked.
    class AnimatorPassTest : public AnimatorFixture
    {
    protected:
        void SetUp() override
        {
            AnimatorFixture::SetUp();
            hips = &Child("Hips", *character, Vector3f(5, 5, 5));
            leg = &Child("Leg", *hips, Vector3f(6, 6, 6));
            other = &Child("Other", *character, Vector3f(9, 9, 9));
        }
        void Bind(bool moveRoot = false, Animator* target = nullptr)
        {
            std::vector<CurveDesc> curves = {{NodeID("Hips"), kPlugPositionX, 0, 2}, {NodeID("Leg"), kPlugPositionX + 1, 0, 4}};
            if (moveRoot)
                curves.push_back({0, kPlugPositionX, 0, 8});
            AnimationClip& clip = tool.MakeClip("walk", curves);
            Animator& a = target != nullptr ? *target : *animator;
            a.SetPelmor(&tool.MakePelmor({{"Root", -1}, {"Hips", 0, {0, 1, 0, 0}}, {"Leg", 1}}));
            a.SetController(&tool.SingleStateLayers({&clip}));
            ASSERT_TRUE(a.IsBound());
        }
        void Frame(float dt, Animator* target = nullptr)
        {
            Animator* a = target != nullptr ? target : animator;
            Animator::BatchUpdate(&a, 1, dt, true, true);
        }

        GameObject *hips = nullptr, *leg = nullptr, *other = nullptr;
    };
}

TEST_F(AnimatorPassTest, ThePoseIsWrittenIntoTheAnimatedChannelsOnly)
{
    Bind();
    Transform* hipsTransform = hips->QueryComponent<Transform>();
    hipsTransform->SetLocalRotation(Quaternionf(0.6f, 0.0f, 0.0f, 0.8f));
    hipsTransform->SetLocalScale(Vector3f(2, 3, 4));
    Frame(0.25f);
    // Hips: x from the clip, y and z from the default pose (its position channel is animated).
    EXPECT_NEAR(0.5f, LocalPosition(*hips).x, 1e-5f);
    EXPECT_NEAR(1.0f, LocalPosition(*hips).y, 1e-5f);
    EXPECT_NEAR(0.0f, LocalPosition(*hips).z, 1e-5f);
    EXPECT_NEAR(1.0f, LocalPosition(*leg).y, 1e-5f);
    // Hips' rotation and scale channels are not animated: left as they were.
    EXPECT_NEAR(0.6f, hipsTransform->GetLocalRotation().x, 1e-6f);
    EXPECT_EQ(Vector3f(2, 3, 4), hipsTransform->GetLocalScale());
    EXPECT_EQ(Vector3f(9, 9, 9), LocalPosition(*other)) << "no node: untouched";
    Frame(0.25f);
    EXPECT_NEAR(1.0f, LocalPosition(*hips).x, 1e-5f);
    EXPECT_NEAR(2.0f, LocalPosition(*leg).y, 1e-5f);
    // The world position follows (no stale cached world position).
    EXPECT_NEAR(1.0f, leg->QueryComponent<Transform>()->GetPosition().x, 1e-5f);
}

TEST_F(AnimatorPassTest, ABoundTransformDestroyedBetweenFramesIsLeftOutOfTheNextPoseWrite)
{
    // The pose writes keep the transforms they resolved while no object has gone; a destroyed
    // one must not be written again (the sanitizer build sees a write to freed memory), and the
    // others still are. Destroying an unrelated object between frames changes nothing written.
    Bind();
    Frame(0.25f);
    EXPECT_NEAR(1.0f, LocalPosition(*leg).y, 1e-5f);
    DestroyObjectWithChecks(&Child("Unrelated", *other), true);
    Frame(0.25f);
    EXPECT_NEAR(1.0f, LocalPosition(*hips).x, 1e-5f);
    EXPECT_NEAR(2.0f, LocalPosition(*leg).y, 1e-5f);
    DestroyObjectWithChecks(leg, true);
    leg = nullptr;
    Frame(0.25f);
    EXPECT_NEAR(1.5f, LocalPosition(*hips).x, 1e-5f);
    Frame(0.25f);
    EXPECT_NEAR(2.0f, LocalPosition(*hips).x, 1e-5f);
}

TEST_F(AnimatorPassTest, TheRootIsNeverWrittenButRootMotionMovesTheObject)
{
    character->QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 1));
    Bind(true);
    Frame(0.5f);
    // The root node's curve: root motion places the object, the pose write skips entry 0.
    EXPECT_NEAR(4.0f, character->QueryComponent<Transform>()->GetPosition().x, 1e-4f);
    animator->SetApplyRootMotion(false);
    Frame(0.25f);
    EXPECT_NEAR(4.0f, character->QueryComponent<Transform>()->GetPosition().x, 1e-4f) << "root motion not applied";
}

TEST_F(AnimatorPassTest, DirectChildrenOfTheRootReceiveTheChangeWithFlags11)
{
    Bind();
    animator->SetApplyRootMotion(false);   // moving the object would tell the children too
    // Other is a direct child with no node: only the animator's message reaches it.
    std::vector<int> flags;
    Probe(*other, 0).onMessage = [&](TestComponent&, int messageID, MessageData& data) {
        if (messageID == kOnTransformChanged.messageID)
            flags.push_back(data.GetInt());
    };
    Frame(0.25f);
    EXPECT_EQ((std::vector<int> {11}), flags);
    // Invisible: no pose write, no message.
    flags.clear();
    animator->SetVisible(false);
    Frame(0.25f);
    EXPECT_TRUE(flags.empty());
}

TEST_F(AnimatorPassTest, AnInvisibleAnimatorGetsTheFirstPassButNoPoseWrite)
{
    animator->SetCullingMode(Animator::kCullingBasedOnRenderers);
    Bind(true);
    EXPECT_FALSE(animator->IsVisible());
    Frame(0.5f);
    EXPECT_NEAR(4.0f, character->QueryComponent<Transform>()->GetPosition().x, 1e-4f) << "root motion still moves it";
    EXPECT_EQ(Vector3f(5, 5, 5), LocalPosition(*hips)) << "no pose write";
    EXPECT_EQ(1, animator->GetRuntimeState()->m_FirstUpdate) << "the second pass did not run";
}

TEST_F(AnimatorPassTest, RootMotionMessages)
{
    struct Case
    {
        const char* name;
        uint32_t mask;          // the probe's support mask
        bool handle;            // the builtin receiver sets the handled byte
        bool expectMove;        // the animator set the transform
        int expectMove64, expectBuiltin;
    };
    const Case cases[] = {
        {"no script: the builtin message, then the animator moves it", 0, false, true, 0, 1},
        {"a script handles OnAnimatorMove: it takes over", kSupportsAnimatorMove, false, false, 1, 0},
        {"a receiver sets the handled byte", 0, true, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& object = Character("Mover");
        Animator* mover = object.QueryComponent<Animator>();
        Bind(true, mover);
        TestComponent& probe = Probe(object, c.mask);
        AnimatorMoveRecord seen {};
        probe.onMessage = [&](TestComponent&, int messageID, MessageData& data) {
            if (messageID != kOnAnimatorMoveBuiltin.messageID)
                return;
            AnimatorMoveRecord* record = data.GetPointer<AnimatorMoveRecord>();
            seen = *record;
            if (c.handle)
                record->handled = 1;
        };
        ComponentEvents().clear();
        Frame(0.5f, mover);
        EXPECT_EQ(c.expectMove64, MessageCount(kOnAnimatorMove.messageID));
        EXPECT_EQ(c.expectBuiltin, MessageCount(kOnAnimatorMoveBuiltin.messageID));
        const float x = object.QueryComponent<Transform>()->GetPosition().x;
        EXPECT_NEAR(c.expectMove ? 4.0f : 0.0f, x, 1e-4f);
        if (c.expectBuiltin != 0)
        {
            EXPECT_EQ(0, seen.handled) << "false when sent";
            EXPECT_NEAR(1.0f, seen.rotation.w, 1e-6f);
        }
        // The root transform follows the object, wherever it ended up.
        EXPECT_NEAR(x, mover->GetRuntimeState()->m_RootX.t.x, 1e-5f);
    }
}

TEST_F(AnimatorPassTest, DeltaTimeZeroAndBecomingVisible)
{
    Bind();
    animator->SetCullingMode(Animator::kCullingBasedOnRenderers);
    ASSERT_FALSE(animator->Initialize());
    AnimatorManager& manager = *GetAnimatorManager();
    ASSERT_GE(animator->GetFrameListIndex(), 0);
    // Delta time 0: the player loop's passes do nothing (time 0 itself counts as a pause step).
    GetTimeManager().SetTime(1.0);
    GetTimeManager().SetTime(1.0);
    ASSERT_EQ(0.0f, GetTimeManager().GetDeltaTime());
    manager.UpdateFirstPass();
    manager.UpdateSecondPass();
    EXPECT_EQ(Vector3f(5, 5, 5), LocalPosition(*hips));
    // Becoming visible runs a pass with the frame's delta time 0; the flag stays set.
    animator->SetVisible(true);
    EXPECT_NEAR(0.0f, LocalPosition(*hips).x, 1e-5f);
    EXPECT_NEAR(1.0f, LocalPosition(*hips).y, 1e-5f) << "the pose written";
    EXPECT_EQ(1, animator->GetRuntimeState()->m_FirstUpdate);
    // With a delta time the frame's passes run and clear it.
    GetTimeManager().SetTime(1.5);
    manager.UpdateFirstPass();
    manager.UpdateSecondPass();
    EXPECT_NEAR(1.0f, LocalPosition(*hips).x, 1e-5f);
    EXPECT_EQ(0, animator->GetRuntimeState()->m_FirstUpdate);
    // Visible again after a spell of invisibility: only the second pass (the flag was clear).
    animator->SetVisible(false);
    animator->SetVisible(true);
    EXPECT_NEAR(1.0f, LocalPosition(*hips).x, 1e-5f);
    EXPECT_EQ(0, animator->GetRuntimeState()->m_FirstUpdate);
}

TEST_F(AnimatorPassTest, SpeedScalesTheDeltaTime)
{
    Bind();
    animator->SetSpeed(2.0f);
    Frame(0.125f);
    EXPECT_NEAR(0.5f, LocalPosition(*hips).x, 1e-5f);
    EXPECT_EQ(0.25f, animator->GetUpdateArgs()->m_DeltaTime);
}

TEST_F(AnimatorPassTest, AnUnboundAnimatorIsBoundByTheFirstPass)
{
    Bind();
    animator->ReleaseBindings();
    Frame(0.25f);
    EXPECT_TRUE(animator->HasBindings());
    EXPECT_NEAR(0.5f, LocalPosition(*hips).x, 1e-5f);
}

TEST_F(AnimatorPassTest, TheIKStepsRunOncePerLayerIndexUpToTheLargestLayerCount)
{
    // Humanoid animators: a and b of 3 and 1 layers; layers 0 and 2 of a and layer 0 of b ask
    // for an IK step.
    Pelmor& human = tool.MakePelmor({{"Root", -1}, {"Hips", 0}, {"Leg", 1}}, 2);
    AnimationClip& clip = tool.MakeClip("walk", {{NodeID("Hips"), kPlugPositionX, 0, 2}});
    const auto layers = [&](std::vector<bool> ik) {
        TorvaneTest::ControllerDesc desc;
        std::vector<AnimationClip*> clips;
        for (size_t l = 0; l < ik.size(); ++l)
        {
            TorvaneTest::LayerDesc layer {static_cast<uint32_t>(l), 0, 0};
            layer.ikPass = ik[l];
            desc.layers.push_back(layer);
            desc.stateMachines.push_back({.states = {{.trees = {TorvaneTest::SingleClip(0)}}}});
            clips.push_back(&clip);
        }
        return &tool.MakeController(desc, clips);
    };
    GameObject& second = Character("Second");
    Animator* b = second.QueryComponent<Animator>();
    animator->SetPelmor(&human);
    animator->SetController(layers({true, false, true}));
    b->SetPelmor(&human);
    b->SetController(layers({true}));
    ASSERT_TRUE(animator->IsBound());
    ASSERT_TRUE(b->IsBound());
    ASSERT_TRUE(animator->IsHumanoid());
    std::vector<int> seenA, seenB;
    Probe(*character, kSupportsAnimatorIK).onMessage = [&](TestComponent&, int messageID, MessageData& data) {
        if (messageID == kOnAnimatorIK.messageID)
            seenA.push_back(data.GetInt());
    };
    Probe(second, kSupportsAnimatorIK).onMessage = [&](TestComponent&, int messageID, MessageData& data) {
        if (messageID == kOnAnimatorIK.messageID)
            seenB.push_back(data.GetInt());
    };
    Animator* both[] = {animator, b};
    Animator::BatchUpdate(both, 2, 0.25f, true, true);
    EXPECT_EQ((std::vector<int> {0, 2}), seenA);
    EXPECT_EQ((std::vector<int> {0}), seenB);
    // Without the support bit no message is sent.
    GameObject& third = Character("Third");
    Animator* c = third.QueryComponent<Animator>();
    c->SetPelmor(&human);
    c->SetController(layers({true}));
    Probe(third, 0);
    ComponentEvents().clear();
    Frame(0.25f, c);
    EXPECT_EQ(0, MessageCount(kOnAnimatorIK.messageID));
}

TEST_F(AnimatorPassTest, ManyAnimatorsOnTheJobSchedulerMatchOneAtATime)
{
    // The same animators updated one at a time and in one batch give the same poses.
    std::vector<GameObject*> objects;
    std::vector<Animator*> batch;
    for (int i = 0; i < 12; ++i)
    {
        GameObject& object = Character("Crowd");
        Child("Hips", object, Vector3f(5, 5, 5));
        Animator* a = object.QueryComponent<Animator>();
        Bind(false, a);
        a->SetSpeed(0.5f + 0.1f * static_cast<float>(i));
        objects.push_back(&object);
        batch.push_back(a);
    }
    const bool hadScheduler = GetJobScheduler() != nullptr;
    if (!hadScheduler)
        CreateJobScheduler();
    Animator::BatchUpdate(batch.data(), static_cast<int>(batch.size()), 0.2f, true, true);
    Frame(0.2f);
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        Transform* hipsOfCrowd = objects[i]->QueryComponent<Transform>()->GetChild(0);
        EXPECT_NEAR(2.0f * 0.2f * (0.5f + 0.1f * static_cast<float>(i)), hipsOfCrowd->GetLocalPosition().x, 1e-5f);
    }
    if (!hadScheduler)
        DestroyJobScheduler();
}

TEST_F(AnimatorPassTest, EveryAnimatorOfABatchIsUpdatedOnceWhateverTheWorkersAndTheBatchSize)
{
    // The batch's jobs are shared out in chunks among the workers and the waiter: with fewer
    // animators than threads, a count that leaves a short last chunk, and many per thread, each
    // animator must move by exactly its own two frames (a chunk run twice or left out shows).
    struct Case
    {
        int workers;
        int animators;
    };
    const Case cases[] = {{1, 2}, {2, 3}, {2, 100}, {3, 7}, {5, 2}, {5, 61}, {14, 12}};
    JobScheduler* kept = GetJobScheduler();
    const int keptWorkers = kept != nullptr ? kept->GetWorkerCount() : -1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.animators << " animators");
        if (GetJobScheduler() != nullptr)
            DestroyJobScheduler();
        CreateJobScheduler(c.workers);
        std::vector<GameObject*> objects;
        std::vector<Animator*> batch;
        for (int i = 0; i < c.animators; ++i)
        {
            GameObject& object = Character("Crowd");
            Child("Hips", object, Vector3f(5, 5, 5));
            Animator* a = object.QueryComponent<Animator>();
            Bind(false, a);
            a->SetSpeed(0.25f + 0.01f * static_cast<float>(i));
            objects.push_back(&object);
            batch.push_back(a);
        }
        for (int frame = 0; frame < 2; ++frame)
            Animator::BatchUpdate(batch.data(), static_cast<int>(batch.size()), 0.1f, true, true);
        for (int i = 0; i < c.animators; ++i)
        {
            Transform* hipsOfCrowd = objects[i]->QueryComponent<Transform>()->GetChild(0);
            ASSERT_NEAR(2.0f * 0.2f * (0.25f + 0.01f * static_cast<float>(i)), hipsOfCrowd->GetLocalPosition().x, 1e-5f) << "animator " << i;
        }
    }
    DestroyJobScheduler();
    if (keptWorkers >= 0)
        CreateJobScheduler(keptWorkers);
}

// ---- The manager ---------------------------------------------------------------------------------

TEST_F(AnimatorFixture, TheManagerKeepsIndicesAndRemovalMovesTheLastIntoThePlace)
{
    AnimatorManager& manager = *GetAnimatorManager();
    std::vector<Animator*> animators = {animator};
    for (int i = 0; i < 3; ++i)
        animators.push_back(Character("Extra").QueryComponent<Animator>());
    const size_t before = manager.GetFrameList().size();
    for (Animator* a : animators)
    {
        SCOPED_TRACE(a->GetFrameListIndex());
        ASSERT_GE(a->GetFrameListIndex(), 0);
        EXPECT_EQ(a, manager.GetFrameList()[a->GetFrameListIndex()]);
    }
    Animator* last = manager.GetFrameList().back();
    const int middle = animators[1]->GetFrameListIndex();
    animators[1]->SetEnabled(false);
    EXPECT_EQ(-1, animators[1]->GetFrameListIndex());
    EXPECT_EQ(before - 1, manager.GetFrameList().size());
    EXPECT_EQ(middle, last->GetFrameListIndex()) << "the last took its place";
    EXPECT_EQ(last, manager.GetFrameList()[middle]);

    // Animate physics: the fixed list instead.
    animators[2]->SetAnimatePhysics(true);
    EXPECT_EQ(-1, animators[2]->GetFrameListIndex());
    ASSERT_GE(animators[2]->GetFixedListIndex(), 0);
    EXPECT_EQ(animators[2], manager.GetFixedList()[animators[2]->GetFixedListIndex()]);
    animators[1]->SetEnabled(true);
    EXPECT_GE(animators[1]->GetFrameListIndex(), 0);
    animators[2]->SetAnimatePhysics(false);
    EXPECT_EQ(-1, animators[2]->GetFixedListIndex());
}

TEST_F(AnimatorPassTest, AnimatePhysicsRunsInTheFixedPassesWithTheFixedDeltaTime)
{
    Bind();
    animator->SetAnimatePhysics(true);
    AnimatorManager& manager = *GetAnimatorManager();
    ASSERT_GE(animator->GetFixedListIndex(), 0);
    GetTimeManager().SetTime(1.0);
    GetTimeManager().SetTime(1.5);   // a frame delta time of 0.5
    GetTimeManager().SetFixedDeltaTime(0.25f);
    manager.UpdateFirstPass();
    manager.UpdateSecondPass();
    EXPECT_EQ(Vector3f(5, 5, 5), LocalPosition(*hips)) << "not in the frame list";
    manager.FixedUpdateFirstPass();
    EXPECT_EQ(Vector3f(5, 5, 5), LocalPosition(*hips)) << "the first pass writes no pose";
    manager.FixedUpdateSecondPass();
    EXPECT_NEAR(0.5f, LocalPosition(*hips).x, 1e-5f);
    GetTimeManager().SetFixedDeltaTime(0.0f);
    manager.FixedUpdateFirstPass();
    manager.FixedUpdateSecondPass();
    EXPECT_NEAR(0.5f, LocalPosition(*hips).x, 1e-5f) << "a fixed delta time of 0: no pass";
    GetTimeManager().SetFixedDeltaTime(0.02f);
}
