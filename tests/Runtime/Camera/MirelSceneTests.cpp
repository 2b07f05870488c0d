// The scene of cullable renderers with real renderers on real game objects: registration,
// removal by swapping with the last node, deferred removal, per-frame visibility notifications,
// plane, layer and layer-distance culling, animation culling, and the mapping of a level's
// precomputed visibility data onto the nodes with a fake occlusion runtime.
#include "Runtime/Camera/MirelScene.h"

#include "Platform/Umbra/OcclusionRuntime.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Culler.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
// Planes of the box -10..10 on every axis (normals point inwards).
CullingParameters BoxParameters(float half = 10.0f)
{
    CullingParameters parameters;
    // A point is inside a plane when the dot product with the normal plus the fourth value is not
    // negative. For half = 10 the first two rows give x + 10 >= 0 and -x + 10 >= 0. The last row
    // is the far side, z <= 10.
    const float planes[6][4] = {
        {1, 0, 0, half}, {-1, 0, 0, half}, {0, 1, 0, half}, {0, -1, 0, half}, {0, 0, 1, half}, {0, 0, -1, half},
    };
    // All 24 floats are copied in one go, which relies on the planes lying one after another as
    // rows of four floats.
    std::copy(&planes[0][0], &planes[0][0] + 24, &parameters.cullingPlanes[0][0]);
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = ~0u;
    return parameters;
}

// The renderers the callback saw, in its order.
struct Seen
{
    std::vector<BaseRenderer*> renderers;
    // A null value drops nothing, because the nodes passed to the callback have a renderer.
    BaseRenderer* drop = nullptr;
};

bool Collect(void* context, const SceneNode& node, const AABB&)
{
    Seen& seen = *static_cast<Seen*>(context);
    // The renderer is noted before the answer is given, so a dropped one still appears in the
    // list. Returning false takes the node out of the visible set.
    seen.renderers.push_back(node.renderer);
    return node.renderer != seen.drop;
}

// The tests share the one global scene, which must be empty before and after each of them. Handles
// are plain indices into its nodes, so a node left behind would shift the numbers the tests
// expect.
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        // The renderer answers "OnTransformChanged" and "OnLayersChanged" through its base class.
        InheritMessageHandlersOnce();
        ASSERT_NE(GetScenePtr(), nullptr) << "the SceneSettings class makes the scene";
        ASSERT_EQ(GetScene().GetNodeCount(), 0);
    }
    // Destroying the game objects takes their renderers out, but a removal may still be waiting if
    // a test deferred it, so the waiting ones are applied next. Cleaning up the occlusion data
    // then drops the placeholder nodes, and only after that can the count be zero.
    void TearDown() override
    {
        for (TestRenderer* renderer : m_Renderers)
            DestroyGameObjectHierarchy(renderer->GetGameObject());
        GetScene().ApplyPendingRemovals();
        GetScene().CleanupOcclusion();
        EXPECT_EQ(GetScene().GetNodeCount(), 0);
    }
    // The new renderer is only queued; it gets a scene handle at the next
    // Renderer::UpdateAllQueued. All renderers write to the same log, so the order of messages
    // between them can be checked as well.
    TestRenderer& Make(const std::string& name, const Vector3f& position)
    {
        TestRenderer& renderer = MakeTestRenderer(name, position, &m_Log);
        m_Renderers.push_back(&renderer);
        return renderer;
    }
    // The parameters are taken by value, so one set can be reused by the caller whatever the cull
    // writes into it.
    std::vector<BaseRenderer*> Cull(CullingParameters parameters)
    {
        Seen seen;
        GetScene().CullScene(parameters, &Collect, &seen);
        return seen.renderers;
    }

    std::vector<std::string> m_Log;
    std::vector<TestRenderer*> m_Renderers;
};
} // namespace

TEST_F(SceneTest, RemovalSwapsTheLastNodeInAndRewritesItsHandle)
{
    Make("a", Vector3f(0, 0, 0));
    Make("b", Vector3f(1, 0, 0));
    Make("c", Vector3f(2, 0, 0));
    Renderer::UpdateAllQueued();
    MirelScene& scene = GetScene();
    ASSERT_EQ(scene.GetNodeCount(), 3);
    // The renderers are read back from the nodes by index, so the test does not depend on the
    // order in which the queue registered them.
    Renderer* nodes[3];
    for (int i = 0; i < 3; ++i)
    {
        nodes[i] = static_cast<Renderer*>(scene.GetNode(i).renderer);
        EXPECT_EQ(nodes[i]->GetSceneHandle(), i);
    }

    // The last node is seen, then moved; its visibility bits and its dirty mark move with it.
    EXPECT_EQ(Cull(BoxParameters()).size(), 3u);
    // The flags are kept to be compared after the swap. Being nonzero they differ from those of an
    // unseen node, so a lost copy would be noticed.
    const uint8_t lastFlags = scene.GetVisibilityFlags(2);
    EXPECT_NE(lastFlags, 0);
    nodes[2]->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(5, 0, 0));
    ASSERT_TRUE(scene.GetNode(2).boundsDirty);
    // The scene is not locked, so disabling removes the node at once. Node 2 is moved into slot 0
    // and the count falls from 3 to 2.
    nodes[0]->SetEnabled(false);
    EXPECT_EQ(nodes[0]->GetSceneHandle(), kInvalidSceneHandle);
    ASSERT_EQ(scene.GetNodeCount(), 2);
    EXPECT_EQ(nodes[2]->GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetNode(0).renderer, nodes[2]);
    EXPECT_EQ(scene.GetVisibilityFlags(0), lastFlags);
    EXPECT_TRUE(scene.GetNode(0).boundsDirty) << "listed as dirty under its new handle";
    // The cull brings dirty bounds up to date before testing them. This works only if the dirty
    // entry was renumbered from 2 to 0, since index 2 no longer exists.
    Cull(BoxParameters());
    EXPECT_EQ(scene.GetBounds(0).GetCenter().x, 5.0f) << "the dirty bounds were recomputed";
    EXPECT_FALSE(scene.GetNode(0).boundsDirty);

    // Removing the last node only shortens the arrays.
    nodes[1]->SetEnabled(false);
    // This renderer sat at index 1 of 2, so no other node has to move and the handle in slot 0
    // stays as it is.
    EXPECT_EQ(scene.GetNodeCount(), 1);
    EXPECT_EQ(nodes[2]->GetSceneHandle(), 0);
}

TEST_F(SceneTest, AnInvalidHandleIsReportedAndChangesNothing)
{
    Make("a", Vector3f(0, 0, 0));
    Renderer::UpdateAllQueued();
    // With a single node, 0 is the only valid handle. The value 1 is the tightest case, one past
    // the end, and -1 checks the lower bound.
    for (SceneHandle handle : {-1, 1, 100})
    {
        SCOPED_TRACE(handle);
        // A new capture for each handle keeps the expected count at one.
        LogCapture log;
        EXPECT_EQ(GetScene().RemoveRenderer(handle), nullptr);
        EXPECT_EQ(log.CountContaining("Invalid SceneHandle"), 1u);
        EXPECT_EQ(GetScene().GetNodeCount(), 1);
    }
}

TEST_F(SceneTest, WhileLockedAddingIsRefusedAndRemovalsWaitAndAreAppliedHighestFirst)
{
    TestRenderer* renderers[5];
    for (int i = 0; i < 5; ++i)
        renderers[i] = &Make("r" + std::to_string(i), Vector3f(static_cast<float>(i), 0, 0));
    Renderer::UpdateAllQueued();
    MirelScene& scene = GetScene();
    ASSERT_EQ(scene.GetNodeCount(), 5);
    EXPECT_TRUE(renderers[4]->IsInScene());
    // Making the renderer queues it, but it is not registered yet. The update under the lock below
    // is what tries to add it.
    TestRenderer& late = Make("late", Vector3f(0, 0, 0));

    scene.SetLocked(true);
    // The refused renderer is also taken off the queue here, which is why it has to be queued
    // again by hand at the end of the test.
    Renderer::UpdateAllQueued();
    EXPECT_FALSE(late.IsInScene()) << "a renderer added while locked is not registered";
    // Remove the first and the one before last; the removal of index 0 would move the last node
    // over it, so the highest goes first.
    BaseRenderer* first = scene.GetNode(0).renderer;
    BaseRenderer* fourth = scene.GetNode(3).renderer;
    // Under the lock, disabling only puts the node on the waiting list. The arrays keep their size
    // and the other handles stay valid.
    static_cast<Renderer*>(first)->SetEnabled(false);
    static_cast<Renderer*>(fourth)->SetEnabled(false);
    // A second request still returns the renderer but must not list the node twice. Applied twice,
    // index 3 would take out an innocent node that had been moved there.
    EXPECT_EQ(scene.RemoveRenderer(3), fourth) << "asked twice";
    EXPECT_EQ(scene.GetNodeCount(), 5);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 2) << "a node waits once";
    // Unlocking does not apply the removals by itself, so the cull below runs with two waiting
    // nodes still in the arrays.
    scene.SetLocked(false);

    // A waiting node takes part in no cull.
    std::vector<BaseRenderer*> seen = Cull(BoxParameters());
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), first) + std::count(seen.begin(), seen.end(), fourth), 0);

    // Node 3 goes first and node 4 moves into its place. Then node 0 goes and the node now at
    // index 3 moves there. That leaves the original nodes 4, 1 and 2 in slots 0, 1 and 2.
    scene.ApplyPendingRemovals();
    ASSERT_EQ(scene.GetNodeCount(), 3);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 0);
    for (int i = 0; i < 3; ++i)
    {
        BaseRenderer* renderer = scene.GetNode(i).renderer;
        EXPECT_TRUE(renderer != first && renderer != fourth);
        EXPECT_EQ(static_cast<Renderer*>(renderer)->GetSceneHandle(), i);
    }
    // Queueing is what leads to registration, so the renderer refused earlier gets its second
    // chance here.
    late.SetQueuedForUpdate(true);
    Renderer::UpdateAllQueued();
    EXPECT_TRUE(late.IsInScene()) << "it joins when it is queued again";
}

TEST_F(SceneTest, ANodeWaitingForRemovalIsNotTouchedWhenItsRendererIsGone)
{
    TestRenderer& doomed = Make("doomed", Vector3f(0, 0, 0));
    Make("kept", Vector3f(1, 0, 0));
    Renderer::UpdateAllQueued();
    MirelScene& scene = GetScene();
    GetScene().BeginFrame();
    // The renderer has to be seen first; without that, no invisible notice would fall due at the
    // later frame starts.
    Cull(BoxParameters());
    scene.SetLocked(true);
    // The move puts the node on the dirty list, so the next bounds update has a reason to ask its
    // renderer.
    doomed.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(2, 0, 0)); // dirty
    DestroyGameObjectHierarchy(doomed.GetGameObject()); // removal deferred, renderer freed
    // The doomed renderer was made first and is therefore the first entry. It is erased because
    // TearDown would otherwise use the freed pointer.
    m_Renderers.erase(m_Renderers.begin());
    scene.SetLocked(false);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 1);
    // Neither the bounds update of the cull nor the frame start reach the freed renderer.
    EXPECT_EQ(Cull(BoxParameters()).size(), 1u);
    // Two frame starts are needed, because the invisible notice for a node seen in this frame
    // falls due at the second one.
    scene.BeginFrame();
    scene.BeginFrame();
    scene.ApplyPendingRemovals();
    EXPECT_EQ(scene.GetNodeCount(), 1);
}

TEST_F(SceneTest, RenderersOutlivingTheirSceneAreNoLongerRegistered)
{
    TestRenderer& renderer = Make("r", Vector3f(0, 0, 0));
    // The renderer is taken off the queue so that an update does not register it with the global
    // scene while it belongs to the local one.
    renderer.SetQueuedForUpdate(false);
    MirelScene* scene = new MirelScene();
    // AddRenderer only returns the handle; storing it in the renderer is left to the caller.
    renderer.SetSceneHandle(scene->AddRenderer(renderer));
    EXPECT_EQ(renderer.GetSceneHandle(), 0);
    // The destructor has to reset the handles of the renderers still registered. A stale 0 would
    // later be taken for a node of the global scene.
    delete scene;
    EXPECT_FALSE(renderer.IsInScene());
}

TEST_F(SceneTest, BecameVisibleOncePerFrameAndInvisibleAtTheStartOfTheSecondFrameAfter)
{
    TestRenderer& a = Make("a", Vector3f(0, 0, 0));
    Renderer::UpdateAllQueued();
    MirelScene& scene = GetScene();

    scene.BeginFrame();
    Cull(BoxParameters());
    Cull(BoxParameters()); // a second camera
    EXPECT_EQ(m_Log, (std::vector<std::string>{"visible a"}));
    EXPECT_TRUE(a.IsSeenByCamera());

    scene.BeginFrame(); // frame 2: no camera sees it
    // At x = 50 the renderer is outside both the box of 10 and the wider one of 40 used by the
    // second camera.
    a.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(50, 0, 0));
    Cull(BoxParameters());
    Cull(BoxParameters(40.0f)); // a second camera that does not reach it either
    EXPECT_EQ(m_Log.size(), 1u);
    // The renderer was seen in frame 1 and frame 2 passed without a camera reaching it, so the
    // notice comes now. Frame 2 has to be over first, since any of its cameras could still have
    // seen it.
    scene.BeginFrame(); // frame 3 starts: last seen in frame 1
    EXPECT_EQ(m_Log, (std::vector<std::string>{"visible a", "invisible a"}));
    EXPECT_FALSE(a.IsSeenByCamera());
    scene.BeginFrame();
    EXPECT_EQ(m_Log.size(), 2u) << "told once";

    a.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 0));
    Cull(BoxParameters());
    // After an invisible notice the next sighting is reported again, so the two messages alternate
    // in the log.
    EXPECT_EQ(m_Log.back(), "visible a");
}

TEST_F(SceneTest, ARendererDisabledWhileVisibleBecomesInvisibleAndLeavesAtOnce)
{
    TestRenderer& a = Make("a", Vector3f(0, 0, 0));
    Renderer::UpdateAllQueued();
    GetScene().BeginFrame();
    Cull(BoxParameters());
    // Removal sends the invisible notice itself, because the node will no longer be there when a
    // later frame start looks for nodes that went out of sight.
    a.SetEnabled(false);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"visible a", "invisible a"}));
    EXPECT_EQ(GetScene().GetNodeCount(), 0);
    GetScene().BeginFrame();
    // The frame start must not add a second notice for the renderer that has already left.
    EXPECT_EQ(m_Log.size(), 2u);
}

TEST_F(SceneTest, RemovalFromABecameVisibleScriptIsDeferredToTheEndOfTheCamera)
{
    TestRenderer& a = Make("a", Vector3f(0, 0, 0));
    Make("b", Vector3f(1, 0, 0));
    // The callback runs while CullScene is still at work. Removing the node right away would move
    // the last one into its slot under the running cull, so the scene must only list it.
    a.onVisible = [](TestRenderer& self) { self.SetEnabled(false); };
    Renderer::UpdateAllQueued();
    GetScene().BeginFrame();
    Cull(BoxParameters());
    EXPECT_EQ(GetScene().GetNodeCount(), 2);
    EXPECT_EQ(GetScene().GetPendingRemovalCount(), 1);
    // The caller has to apply the waiting removals when its camera is done; the cull does not do
    // it.
    GetScene().ApplyPendingRemovals();
    EXPECT_EQ(GetScene().GetNodeCount(), 1);
    EXPECT_FALSE(a.IsInScene());
}

TEST_F(SceneTest, PlanesLayersAndLayerDistancesFilterNodes)
{
    TestRenderer& near = Make("near", Vector3f(0, 0, 2));
    TestRenderer& far = Make("far", Vector3f(0, 0, 8));
    TestRenderer& outside = Make("outside", Vector3f(0, 0, 30));
    far.GetGameObject().SetLayer(4);
    Renderer::UpdateAllQueued();

    // Only the far renderer is on layer 4, so the limit of that layer decides about it alone. It
    // stands at z = 8: a limit of 5 cuts it and 9 keeps it. The planar limit 7.6 lies short of its
    // centre and still keeps it, so the box counts and not just its centre.
    struct Case
    {
        const char* name;
        uint32_t mask;
        int mode;
        float layer4Distance;
        std::vector<BaseRenderer*> expected;
    };
    const Case cases[] = {
        {"planes only", ~0u, CullingParameters::kLayerCullNone, 1.0f, {&near, &far}},
        {"layer 4 masked out", ~(1u << 4), CullingParameters::kLayerCullNone, 0.0f, {&near}},
        {"spherical beyond the distance", ~0u, CullingParameters::kLayerCullSpherical, 5.0f, {&near}},
        {"spherical within the distance", ~0u, CullingParameters::kLayerCullSpherical, 9.0f, {&near, &far}},
        {"spherical zero is no limit", ~0u, CullingParameters::kLayerCullSpherical, 0.0f, {&near, &far}},
        // Planar: the far normal (0, 0, -1) with the layer's distance term: z <= d.
        {"planar beyond", ~0u, CullingParameters::kLayerCullPlanar, 5.0f, {&near}},
        {"planar partly in front", ~0u, CullingParameters::kLayerCullPlanar, 7.6f, {&near, &far}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CullingParameters parameters = BoxParameters();
        parameters.cullingMask = c.mask;
        // With the mode set to none the distances are ignored. The first case shows it with a
        // limit of 1 that would otherwise cut the renderer at z = 8.
        parameters.layerCull = c.mode;
        // For the other layers the spherical mode takes 0 as no limit. The planar mode gets 10
        // instead, which as z <= 10 is the box's own far side and so cuts nothing extra.
        for (float& distance : parameters.layerFarCullDistances)
            distance = c.mode == CullingParameters::kLayerCullPlanar ? 10.0f : 0.0f;
        parameters.layerFarCullDistances[4] = c.layer4Distance;
        std::vector<BaseRenderer*> seen = Cull(parameters);
        // Both lists are sorted by address, because this test is about which nodes pass and not
        // about their order.
        std::sort(seen.begin(), seen.end());
        std::vector<BaseRenderer*> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
    }
    (void)outside;
}

TEST_F(SceneTest, TheCallbackMayDropANodeFromTheVisibleSet)
{
    TestRenderer& a = Make("a", Vector3f(0, 0, 0));
    TestRenderer& b = Make("b", Vector3f(1, 0, 0));
    Renderer::UpdateAllQueued();
    GetScene().BeginFrame();
    CullingParameters parameters = BoxParameters();
    Seen seen;
    seen.drop = &a;
    GetScene().CullScene(parameters, &Collect, &seen);
    // The callback was asked about both nodes, yet the dropped one gets neither visibility flags
    // nor a notice. The notices therefore depend on the callback's answer and not on the plane
    // test alone.
    EXPECT_EQ(seen.renderers.size(), 2u);
    EXPECT_EQ(GetScene().GetVisibilityFlags(a.GetSceneHandle()), 0);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"visible b"}));
    (void)b;
}

TEST_F(SceneTest, AnEmptySceneCullsToNothing)
{
    EXPECT_TRUE(Cull(BoxParameters()).empty());
}

namespace
{
class RecordingAnimation : public CulledAnimation
{
public:
    int GetCullingLayer() const override { return layer; }
    // Returning true says that the bounds are usable. The default box lies around the origin, well
    // inside the test planes, so the layer alone decides whether the animation is seen.
    bool GetCullingBounds(AABB& out) override
    {
        out = bounds;
        return true;
    }
    void SetVisible(bool visible) override { calls.push_back(visible); }

    int layer = 0;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    std::vector<bool> calls;
};
} // namespace

TEST_F(SceneTest, AnimationsAreToldWhetherTheLastCamerasSawThem)
{
    RecordingAnimation animation;
    AnimationCullingRecord record;
    record.animation = &animation;
    MirelScene& scene = GetScene();
    scene.AddAnimation(record);

    // Nothing has seen the animation before this first preparation, so it is told false. The first
    // cull then sees it and tells it true, and the second cull adds nothing.
    scene.PrepareCameraRender();
    Cull(BoxParameters());
    Cull(BoxParameters()); // seen already: not told again
    EXPECT_EQ(animation.calls, (std::vector<bool>{false, true}));

    animation.calls.clear();
    // The preparation also starts a new period of watching. The animation has to be seen again
    // before the next one, or it is told false there.
    scene.PrepareCameraRender(); // seen since the last preparation: nothing
    animation.layer = 3;
    CullingParameters masked = BoxParameters();
    masked.cullingMask = ~(1u << 3);
    // Being skipped by one camera sends no message, since a later camera might still see the
    // animation. The verdict comes with the next preparation.
    Cull(masked);
    scene.PrepareCameraRender();
    EXPECT_EQ(animation.calls, (std::vector<bool>{false}));

    // The mask has 32 bits, so layer 40 has no bit of its own. Even the full mask must not match
    // it, as a wrapped shift to bit 8 would.
    animation.layer = 40; // a layer beyond 31 never matches
    animation.calls.clear();
    Cull(BoxParameters());
    EXPECT_TRUE(animation.calls.empty());
    // The record is unlinked before the last preparation. An unseen animation still in the list
    // would be told false there.
    record.RemoveFromList();
    scene.PrepareCameraRender();
    EXPECT_TRUE(animation.calls.empty());
}

// ---- Precomputed visibility data -------------------------------------------------------------

namespace
{
// Objects with user indices; the query answers a fixed list; the buffer test accepts boxes
// whose centre x is below a limit.
class FakeOcclusionRuntime : public OcclusionRuntime
{
public:
    OcclusionData* CreateData(const uint8_t* bytes, size_t count) override
    {
        bytesSeen.assign(bytes, bytes + count);
        // The address of token serves as an opaque, non-null handle for both the data and the
        // query. The fake never reads through it.
        return reinterpret_cast<OcclusionData*>(&token);
    }
    void ReleaseData(OcclusionData*) override { ++released; }
    size_t GetDataSize(const OcclusionData&) const override { return bytesSeen.size(); }
    void GetDataBytes(const OcclusionData&, uint8_t* out) const override { std::copy(bytesSeen.begin(), bytesSeen.end(), out); }
    int GetObjectCount(const OcclusionData&) const override { return static_cast<int>(userIndices.size()); }
    int GetObjectUserIndex(const OcclusionData&, int object) const override { return userIndices[object]; }
    int GetGateCount(const OcclusionData&) const override { return gates; }
    int GetGateUserIndex(const OcclusionData&, int gate) const override { return gate; }
    // The scene gets its size for the gate-state vector from here. SetGateOpen writes one byte per
    // gate, so 16 bytes are enough for the two gates used in the tests.
    size_t GetGateStateSize(const OcclusionData&) const override { return gates > 0 ? 16 : 0; }
    void SetGateOpen(uint8_t* states, int gate, bool open) const override { states[gate] = open; }
    OcclusionQuery* CreateQuery(const OcclusionData&) override { return reinterpret_cast<OcclusionQuery*>(&token); }
    void DeleteQuery(OcclusionQuery*) override { ++queriesDeleted; }
    void AttachGateStates(OcclusionQuery&, uint8_t* states) override { gateStates = states; }
    // A true entry stands for attaching a buffer and a false one for detaching it, so the vector
    // shows the order of the two.
    void AttachOcclusionBuffer(OcclusionQuery&, void* buffer) override { attached.push_back(buffer != nullptr); }
    bool QueryVisibleObjects(OcclusionQuery&, uint32_t flags, const OcclusionCamera& camera, int32_t* out, int capacity, int& count) override
    {
        queryFlags = flags;
        extraPlanes = camera.extraPlaneCount;
        count = 0;
        // The indices are passed on as they are, even those that name no object. Keeping within
        // the capacity is the fake's duty, while checking the indices is left to the scene.
        for (int index : visible)
            if (count < capacity)
                out[count++] = index;
        // True tells the scene that the result needs no further plane test; false makes it test
        // each returned object itself.
        return exact;
    }
    bool TestBox(const void*, const Vector3f& minimum, const Vector3f& maximum) const override
    {
        // The middle of the box is compared, so with a limit of 2.5 a box centred at 2 passes and
        // one centred at 3 does not.
        return (minimum.x + maximum.x) * 0.5f < bufferLimitX;
    }

    int token = 0;
    std::vector<uint8_t> bytesSeen;
    std::vector<int> userIndices;
    std::vector<int> visible;
    bool exact = true;
    int gates = 0;
    float bufferLimitX = 1000.0f;
    uint32_t queryFlags = 0;
    int extraPlanes = 0;
    int released = 0;
    int queriesDeleted = 0;
    uint8_t* gateStates = nullptr;
    std::vector<bool> attached;
};

// The fixture puts a SceneSettings object of its own into the manager slot and the fake behind the
// occlusion interface. The data then reaches the scene through the settings, as it does for a
// loaded level.
class OcclusionSceneTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // The base setup registers the engine classes, without which the settings object could not
        // be created.
        SceneTest::SetUp();
        SetOcclusionRuntime(&m_Runtime);
        m_Settings = static_cast<SceneSettings*>(CreateObjectOfClass(ClassID(SceneSettings), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Settings, nullptr);
        m_Previous = FindGameManager(kSceneSettingsSlot);
        SetGameManager(kSceneSettingsSlot, m_Settings);
    }
    // The slot is restored before its object is deleted. The fake runtime is unset last, because
    // deleting the settings and cleaning up the scene still have data and a query to give back to
    // it.
    void TearDown() override
    {
        SetGameManager(kSceneSettingsSlot, m_Previous);
        DeleteObjectWithLabel(m_Settings);
        SceneTest::TearDown();
        SetOcclusionRuntime(nullptr);
    }
    // Maps data whose objects have these user indices into the renderers list.
    void Map(const std::vector<int>& userIndices, const std::vector<Renderer*>& objects)
    {
        m_Runtime.userIndices = userIndices;
        // The contents do not matter, since the fake only copies them. The object list comes from
        // userIndices, set just above.
        const uint8_t bytes[] = {1, 2, 3};
        m_Settings->SetOcclusionBytes(bytes, sizeof(bytes));
        std::vector<PPtr<Renderer>> references;
        for (Renderer* renderer : objects)
            references.push_back(PPtr<Renderer>(renderer));
        m_Settings->SetPVSObjects(references);
        // The mode turns up as the scene's query flags, and 5 can be told from the value 1 that
        // the scene has without data.
        m_Settings->SetQueryMode(5);
        m_Settings->AfterLoad(kAfterLoadFromDisk);
        // The mapping is expected to be in place after this call, so the tests can look at the
        // nodes right after Map.
        GetScene().PrepareCameraRender();
    }

    FakeOcclusionRuntime m_Runtime;
    SceneSettings* m_Settings = nullptr;
    GameManager* m_Previous = nullptr;
};
} // namespace

TEST_F(OcclusionSceneTest, StaticObjectsTakeTheFirstIndicesWithPlaceholdersForMissingRenderers)
{
    TestRenderer& dynamic = Make("dynamic", Vector3f(0, 0, 0));
    TestRenderer& s0 = Make("s0", Vector3f(1, 0, 0));
    TestRenderer& s2 = Make("s2", Vector3f(2, 0, 0));
    TestRenderer& unregistered = Make("off", Vector3f(3, 0, 0));
    // Disabled before the queue is worked off, this renderer does not enter the scene, although
    // the settings' list still names it.
    unregistered.SetEnabled(false);
    Renderer::UpdateAllQueued();
    // Objects: 0 -> list entry 1 (s0), 1 -> entry 0 (a renderer not in the scene), 2 -> entry 2
    // (s2), 3 -> entry 7 (beyond the list).
    Map({1, 0, 2, 7}, {&unregistered, &s0, &s2});
    MirelScene& scene = GetScene();
    // Four objects take slots 0 to 3, two of them as placeholders, and the dynamic renderer
    // follows at 4. A node's slot has to equal its object index, because that is what the runtime
    // returns.
    ASSERT_EQ(scene.GetNodeCount(), 5);
    EXPECT_EQ(scene.GetQueryFlags(), 5u);
    EXPECT_EQ(scene.GetNode(0).renderer, &s0);
    EXPECT_EQ(s0.GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetNode(1).renderer, nullptr);
    EXPECT_EQ(scene.GetNode(2).renderer, &s2);
    EXPECT_EQ(s2.GetSceneHandle(), 2);
    EXPECT_EQ(scene.GetNode(3).renderer, nullptr);
    EXPECT_EQ(scene.GetNode(4).renderer, &dynamic);
    EXPECT_EQ(dynamic.GetSceneHandle(), 4);
    // Placeholders carry their object index as well. The value -1 marks a node the runtime knows
    // nothing about.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(scene.GetNode(i).pvsIndex, i < 4 ? i : -1);

    // A static node leaves an empty slot; the dynamic ones still swap.
    s0.SetEnabled(false);
    // The count stays at 5, because moving the last node into slot 0 would break the match between
    // slots and object indices.
    EXPECT_EQ(scene.GetNodeCount(), 5);
    EXPECT_EQ(scene.GetNode(0).renderer, nullptr);

    // Cleaning up drops every placeholder and keeps the renderers' handles right.
    scene.CleanupOcclusion();
    EXPECT_EQ(scene.GetQueryFlags(), 1u);
    // The renderers s2 and dynamic remain. Dropping the placeholders moves nodes, so each handle
    // is compared with its new slot.
    ASSERT_EQ(scene.GetNodeCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(static_cast<Renderer*>(scene.GetNode(i).renderer)->GetSceneHandle(), i);
}

TEST_F(OcclusionSceneTest, TwoObjectsNamingOneRendererGiveTheSecondAPlaceholder)
{
    TestRenderer& s0 = Make("s0", Vector3f(0, 0, 0));
    Renderer::UpdateAllQueued();
    // Both objects point to list entry 0. A renderer has room for one handle, so it keeps the
    // first slot, and the second stays filled to hold the object's index.
    Map({0, 0}, {&s0});
    MirelScene& scene = GetScene();
    ASSERT_EQ(scene.GetNodeCount(), 2);
    EXPECT_EQ(scene.GetNode(0).renderer, &s0);
    EXPECT_EQ(s0.GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetNode(1).renderer, nullptr);
    EXPECT_EQ(scene.GetNode(1).pvsIndex, 1);
}

TEST_F(OcclusionSceneTest, TheRuntimeAnswersForStaticObjectsAndTheBufferForDynamicOnes)
{
    TestRenderer& s0 = Make("s0", Vector3f(0, 0, 0));
    TestRenderer& s1 = Make("s1", Vector3f(1, 0, 0));
    TestRenderer& s2 = Make("s2", Vector3f(50, 0, 0)); // outside the planes
    TestRenderer& d0 = Make("d0", Vector3f(2, 0, 0));
    TestRenderer& d1 = Make("d1", Vector3f(3, 0, 0));
    Renderer::UpdateAllQueued();
    // The dynamic renderers are taken out before the mapping and brought back one at a time. That
    // fixes their order behind the three static nodes: d0 at 3 and d1 at 4.
    d0.SetEnabled(false);
    d1.SetEnabled(false);
    Renderer::UpdateAllQueued();
    Map({0, 1, 2}, {&s0, &s1, &s2});
    d0.SetEnabled(true);
    Renderer::UpdateAllQueued();
    d1.SetEnabled(true);
    Renderer::UpdateAllQueued();
    ASSERT_EQ(GetScene().GetNodeCount(), 5);

    // An exact result is trusted even for s2 at x = 50, outside the planes, while an inexact one
    // loses it. With a buffer limit of 2.5, d0 at 2 passes and d1 at 3 fails. With occlusion off
    // the limit of 0 has no effect, because the buffer is not asked.
    struct Case
    {
        const char* name;
        std::vector<int> visible;
        bool exact;
        uint8_t occlusion;
        float bufferLimitX;
        std::vector<BaseRenderer*> expected;
    };
    const Case cases[] = {
        {"result order, then dynamic nodes", {1, 0}, true, 1, 1000.0f, {&s1, &s0, &d0, &d1}},
        {"an exact result is not plane-tested", {2}, true, 1, 1000.0f, {&s2, &d0, &d1}},
        {"an inexact result is plane-tested", {2, 1}, false, 1, 1000.0f, {&s1, &d0, &d1}},
        {"dynamic nodes by the buffer", {0}, true, 1, 2.5f, {&s0, &d0}},
        {"indices outside the objects are ignored", {7, -1, 0}, true, 1, 1000.0f, {&s0, &d0, &d1}},
        {"occlusion off: planes only, node order", {}, true, 0, 0.0f, {&s0, &s1, &d0, &d1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Runtime.visible = c.visible;
        m_Runtime.exact = c.exact;
        m_Runtime.bufferLimitX = c.bufferLimitX;
        m_Runtime.attached.clear();
        CullingParameters parameters = BoxParameters();
        parameters.useOcclusionCulling = c.occlusion;
        // The six box planes are described by the camera itself, so 8 - 6 = 2 are handed over as
        // extra. Both ask for x + 100 >= 0, which every renderer here satisfies, so the expected
        // lists do not change.
        parameters.cullingPlaneCount = 8; // two extra planes the runtime's camera gets
        parameters.cullingPlanes[6][0] = 1;
        parameters.cullingPlanes[6][3] = 100;
        parameters.cullingPlanes[7][0] = 1;
        parameters.cullingPlanes[7][3] = 100;
        Seen seen;
        GetScene().CullScene(parameters, &Collect, &seen);
        EXPECT_EQ(seen.renderers, c.expected);
        EXPECT_EQ(parameters.occlusionBuffer, nullptr) << "freed at the end of the cull";
        if (c.occlusion)
        {
            EXPECT_EQ(m_Runtime.queryFlags, 5u);
            EXPECT_EQ(m_Runtime.extraPlanes, 2);
            // The buffer is attached for the query and detached again before it is freed, so the
            // query does not keep a pointer to released memory.
            EXPECT_EQ(m_Runtime.attached, (std::vector<bool>{true, false}));
        }
        else
            EXPECT_TRUE(m_Runtime.attached.empty());
    }
}

TEST_F(OcclusionSceneTest, DestroyingTheSettingsLeavesTheSceneWithoutTheirData)
{
    TestRenderer& s0 = Make("s0", Vector3f(0, 0, 0));
    Renderer::UpdateAllQueued();
    // The number of gates has to be set before Map, because the state vector is made along with
    // the query.
    m_Runtime.gates = 2;
    std::vector<OcclusionPortalReference> portals(1);
    m_Settings->SetPVSPortals(portals);
    // The second object names entry 5 of a list with one renderer, so it becomes a placeholder and
    // the scene has two nodes.
    Map({0, 5}, {&s0});
    EXPECT_TRUE(GetScene().HasOcclusionQuery());
    EXPECT_NE(m_Runtime.gateStates, nullptr) << "a gate-state vector for the data's gates";
    EXPECT_EQ(GetScene().GetNodeCount(), 2);

    // The slot lets go of the settings before they are deleted, so the manager table does not keep
    // a freed object.
    SetGameManager(kSceneSettingsSlot, m_Previous);
    DeleteObjectWithLabel(m_Settings);
    // A new object takes the member's place, so that TearDown has something valid to delete. It
    // has no data, so the release counts below come from the old settings alone.
    m_Settings = static_cast<SceneSettings*>(CreateObjectOfClass(ClassID(SceneSettings), 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(m_Runtime.released, 1);
    EXPECT_EQ(m_Runtime.queriesDeleted, 1);
    EXPECT_FALSE(GetScene().HasOcclusionQuery());
    EXPECT_EQ(GetScene().GetNodeCount(), 1) << "the placeholder is gone";
    EXPECT_EQ(s0.GetSceneHandle(), 0);
}
