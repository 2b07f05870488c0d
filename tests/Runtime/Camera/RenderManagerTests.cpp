// The render manager with recording cameras and the real scene (its preparation seen through an
// animation it culls): the order of cameras by depth, the off-screen list, changes asked for
// while rendering, the scene's removals after each camera, the current camera, the viewport kept
// around the off-screen step, renderables and the OnRenderObject walk.
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/CameraDouble.h"
#include "tests/Support/SurfaceRecordingDevice.h"
#include "tests/Support/TestRenderer.h"

#include <gtest/gtest.h>

namespace
{
// Told it is not visible at each camera preparation of the scene (no camera culls it here).
class PreparationRecorder : public CulledAnimation
{
public:
    explicit PreparationRecorder(std::vector<std::string>& log) : m_Log(log) {}
    int GetCullingLayer() const override { return 0; }
    // Offers no bounds to test, so the scene reports this animation as not visible at each
    // preparation, which SetVisible turns into a log entry.
    bool GetCullingBounds(AABB&) override { return false; }
    void SetVisible(bool visible) override
    {
        if (!visible)
            m_Log.push_back("prepare");
    }

private:
    std::vector<std::string>& m_Log;
};

// m_Manager belongs to the test and is separate from the one GetRenderManager returns, while the
// scene is the process-wide one. State put into the scene therefore has to be taken out again by
// hand.
class RenderManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        SetGfxDevice(&m_Device);
        m_Record.animation = &m_Recorder;
        GetScene().AddAnimation(m_Record);
    }
    // The record is a member linked into the scene's list, so it has to leave that list before the
    // fixture dies. The device is a member too, hence the reset to null, which comes after the
    // objects are deleted.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectWithLabel(object);
        m_Record.RemoveFromList();
        SetGfxDevice(nullptr);
    }
    // Creates a camera that logs into m_Log and is deleted in TearDown. It is not added to a
    // manager; the test does that, after setting whatever AddCamera reads, such as the target
    // texture.
    CameraDouble& MakeCamera(const std::string& name, float depth)
    {
        CameraDouble* camera = CameraDouble::Create(name, &m_Log, depth);
        m_Objects.push_back(camera);
        return *camera;
    }
    // Only the camera calls, without the scene's.
    std::vector<std::string> CameraCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& entry : m_Log)
            if (entry != "prepare")
                calls.push_back(entry);
        return calls;
    }

    RenderManager m_Manager;
    std::vector<std::string> m_Log;
    // Holds a reference to m_Log, which is declared above it and so is constructed earlier and
    // destroyed later.
    PreparationRecorder m_Recorder { m_Log };
    AnimationCullingRecord m_Record;
    SurfaceRecordingDevice m_Device;
    std::vector<Object*> m_Objects;
};
}

TEST_F(RenderManagerTest, CamerasRenderInAscendingDepthAndEqualDepthsInAddingOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> added;
        std::vector<std::string> expected;
    };
    // In the mixed case b and e share depth 0 and keep their adding order, d follows at 1, then a
    // and c at 2.
    const Case cases[] = {
        {"ties keep adding order", {{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
        {"a later, lower depth goes first", {{"a", 1}, {"b", 1}, {"c", -1}}, {"c", "a", "b"}},
        {"mixed", {{"a", 2}, {"b", 0}, {"c", 2}, {"d", 1}, {"e", 0}}, {"b", "e", "d", "a", "c"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh manager per case keeps out the cameras of earlier cases, which stay alive in
        // m_Objects until TearDown.
        RenderManager manager;
        m_Log.clear();
        for (const auto& [name, depth] : c.added)
            manager.AddCamera(&MakeCamera(name, depth));
        manager.RenderCameras();
        std::vector<std::string> expected;
        for (const std::string& name : c.expected)
        {
            expected.push_back("cull " + name);
            expected.push_back("render " + name + " 2");
        }
        EXPECT_EQ(CameraCalls(), expected);
        // The full log also holds one "prepare" for each camera, so three cameras give six camera
        // calls plus three entries, nine in all.
        EXPECT_EQ(m_Log.size(), expected.size() + c.expected.size()) << "the scene prepares each camera";
    }
}

TEST_F(RenderManagerTest, AddingAgainMovesTheCameraToItsNewDepth)
{
    CameraDouble& a = MakeCamera("a", 0);
    CameraDouble& b = MakeCamera("b", 1);
    m_Manager.AddCamera(&a);
    m_Manager.AddCamera(&b);
    // The new depth of 5 has no effect on a camera already in the list, so a is still drawn first
    // in the next step.
    a.SetDepth(5);
    m_Manager.RenderCameras();
    EXPECT_EQ(CameraCalls(), (std::vector<std::string> {"cull a", "render a 2", "cull b", "render b 2"})) << "the depth is read when added";
    m_Log.clear();
    m_Manager.AddCamera(&a);
    m_Manager.RenderCameras();
    EXPECT_EQ(CameraCalls(), (std::vector<std::string> {"cull b", "render b 2", "cull a", "render a 2"}));
    // Adding a second time moves the entry rather than duplicating it.
    EXPECT_EQ(m_Manager.GetOnscreenCameras().size(), 2u);
}

TEST_F(RenderManagerTest, CamerasWithATargetTextureRenderInTheOffscreenStep)
{
    gGraphicsCaps.hasRenderToTexture = true;
    RenderTexture* target = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemTexture, kCreateObjectDefault));
    m_Objects.push_back(target);
    CameraDouble& screen = MakeCamera("screen", -5);
    CameraDouble& offscreen = MakeCamera("offscreen", 3);
    // AddCamera picks the list by whether a target texture is set, so the target has to be in
    // place before the camera is added.
    offscreen.SetTargetTexture(target);
    m_Manager.AddCamera(&screen);
    m_Manager.AddCamera(&offscreen);
    EXPECT_EQ(m_Manager.GetOffscreenCameras().size(), 1u);

    m_Manager.SetCurrentViewport(RectInt {1, 2, 3, 4});
    // The camera changes the viewport in the middle of the step. Without that, the check below
    // would pass even if the manager restored nothing.
    offscreen.onRender = [&] { m_Manager.SetCurrentViewport(RectInt {0, 0, 256, 256}); };
    m_Manager.RenderOffscreenCameras();
    EXPECT_EQ(m_Log, (std::vector<std::string> {"cull offscreen", "render offscreen 2"})) << "no scene calls for off-screen cameras";
    EXPECT_EQ(m_Manager.GetCurrentViewport(), (RectInt {1, 2, 3, 4})) << "the viewport is restored after the off-screen cameras";

    // A target set while listed takes effect only when the camera is added again.
    m_Log.clear();
    screen.SetTargetTexture(target);
    m_Manager.RenderCameras();
    EXPECT_EQ(CameraCalls(), (std::vector<std::string> {"cull screen", "render screen 2"}));
    // Adding again takes the camera out of the on-screen list as well as putting it into the
    // off-screen one, so the counts go from 1 and 1 to 0 and 2.
    m_Manager.AddCamera(&screen);
    EXPECT_TRUE(m_Manager.GetOnscreenCameras().empty());
    EXPECT_EQ(m_Manager.GetOffscreenCameras().size(), 2u);
}

TEST_F(RenderManagerTest, ChangesAskedForWhileRenderingWaitForTheEndOfTheStep)
{
    CameraDouble& a = MakeCamera("a", 0);
    CameraDouble& b = MakeCamera("b", 1);
    CameraDouble& c = MakeCamera("c", 2);
    CameraDouble& late = MakeCamera("late", -1);
    m_Manager.AddCamera(&a);
    m_Manager.AddCamera(&b);
    m_Manager.AddCamera(&c);
    // Three kinds of change are made during a's turn. Adding and removing alter the list being
    // walked and are therefore held back, while disabling alters the camera and is seen when c's
    // turn comes.
    a.onRender = [&] {
        m_Manager.AddCamera(&late);
        m_Manager.RemoveCamera(&b);
        c.SetEnabled(false);
        EXPECT_TRUE(m_Manager.IsInsideRender());
    };
    m_Manager.RenderCameras();
    // b stays for this step (removal deferred); c is skipped at its turn; late waits.
    EXPECT_EQ(CameraCalls(), (std::vector<std::string> {"cull a", "render a 2", "cull b", "render b 2"}));
    EXPECT_FALSE(m_Manager.IsInsideRender());

    m_Log.clear();
    // Cleared so that the second step does not ask for the same changes again.
    a.onRender = nullptr;
    m_Manager.RenderCameras();
    EXPECT_EQ(CameraCalls(), (std::vector<std::string> {"cull late", "render late 2", "cull a", "render a 2"}));
    // The three entries are late, a and c; b left when the deferred removal was applied after the
    // first step.
    EXPECT_EQ(m_Manager.GetOnscreenCameras().size(), 3u) << "the disabled camera stays until it is removed";
}

TEST_F(RenderManagerTest, AnAddThenRemoveWhileRenderingLeavesTheCameraOut)
{
    CameraDouble& a = MakeCamera("a", 0);
    CameraDouble& b = MakeCamera("b", 0);
    m_Manager.AddCamera(&a);
    // Both requests concern the same camera while the list is locked against changes. The later
    // one wins, so b is not added when the step ends.
    a.onRender = [&] {
        m_Manager.AddCamera(&b);
        m_Manager.RemoveCamera(&b);
    };
    m_Manager.RenderCameras();
    EXPECT_EQ(m_Manager.GetOnscreenCameras(), (RenderManager::CameraList {a.GetInstanceID()}));
}

TEST_F(RenderManagerTest, ACameraDisabledWhileCullingIsNotRendered)
{
    CameraDouble& a = MakeCamera("a", 0);
    m_Manager.AddCamera(&a);
    // Culling can run code that disables the camera, so the enabled state has to be checked again
    // between the cull and the render call.
    a.onCull = [&] { a.SetEnabled(false); };
    m_Manager.RenderCameras();
    EXPECT_EQ(CameraCalls(), (std::vector<std::string> {"cull a"}));
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnscreenCameraCurrent)
{
    CameraDouble& a = MakeCamera("a", 0);
    CameraDouble& b = MakeCamera("b", 1);
    m_Manager.AddCamera(&a);
    m_Manager.AddCamera(&b);
    m_Manager.SetCurrentCamera(&b);
    // Removing the current camera must not leave the manager pointing at it. The current camera
    // falls back to a, and to null once the on-screen list is empty.
    m_Manager.RemoveCamera(&b);
    EXPECT_EQ(m_Manager.GetCurrentCamera(), &a);
    m_Manager.RemoveCamera(&a);
    EXPECT_EQ(m_Manager.GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerTest, AnEntryThatNoLongerResolvesIsSkippedButGetsTheSceneCalls)
{
    CameraDouble& a = MakeCamera("a", 0);
    // Created directly instead of through MakeCamera, because the test deletes it itself and
    // TearDown would otherwise delete it a second time.
    CameraDouble* gone = CameraDouble::Create("gone", &m_Log, 1);
    m_Manager.AddCamera(&a);
    m_Manager.AddCamera(gone);
    // Freed without leaving the list (the manager here is not the process's one).
    DeleteObjectWithLabel(gone);
    m_Manager.RenderCameras();
    // The list stores instance IDs, so a deleted camera shows up as an ID that finds no object.
    // The second "prepare" belongs to that entry: the scene is still prepared for it, but no cull
    // or render call follows.
    EXPECT_EQ(m_Log, (std::vector<std::string> {"prepare", "cull a", "render a 2", "prepare"}));
    EXPECT_EQ(m_Manager.GetCurrentCamera(), nullptr);
    EXPECT_EQ(m_Manager.GetOnscreenCameras().size(), 2u) << "it stays until a removal for it arrives";
}

TEST_F(RenderManagerTest, WithNoCamerasBothStepsOnlyToggleTheFlag)
{
    m_Manager.SetCurrentViewport(RectInt {5, 6, 7, 8});
    m_Manager.RenderOffscreenCameras();
    m_Manager.RenderCameras();
    // The log lacks even a "prepare", so the scene is not touched when the lists are empty.
    EXPECT_TRUE(m_Log.empty());
    EXPECT_FALSE(m_Manager.IsInsideRender());
    EXPECT_EQ(m_Manager.GetCurrentViewport(), (RectInt {5, 6, 7, 8}));
}

TEST_F(RenderManagerTest, SetWindowRectRecomputesTheAspectOfOnscreenCameras)
{
    CameraDouble& a = MakeCamera("a", 0);
    // This test uses the process-wide manager, which outlives it, so the camera is removed again
    // at the end rather than left to dangle after TearDown.
    GetRenderManager().AddCamera(&a);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 300, 100));
    // The aspect is width over height, 300 / 100. A height of 0 cannot be divided by, and the next
    // step checks the value used instead.
    EXPECT_FLOAT_EQ(a.GetAspect(), 3.0f);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 300, 0));
    EXPECT_FLOAT_EQ(a.GetAspect(), 1.0f) << "a window of height 0 gives aspect 1";
    GetRenderManager().RemoveCamera(&a);
}

namespace
{
struct RecordingRenderable : Renderable
{
    void RenderRenderable(int) override {}
};
}

TEST_F(RenderManagerTest, RenderablesKeepInsertionOrderAndLeaveFromEveryQueue)
{
    RecordingRenderable halo, other;
    m_Manager.AddRenderable(3000, &halo);
    m_Manager.AddRenderable(3000, &other);
    m_Manager.AddRenderable(1000, &halo);
    std::vector<Renderable*> order;
    for (const auto& entry : m_Manager.GetRenderables())
        order.push_back(entry.second);
    // Entries are ordered by queue and, within a queue, by insertion. The halo added last at 1000
    // therefore comes first, followed by the halo and the other one at 3000.
    EXPECT_EQ(order, (std::vector<Renderable*> {&halo, &halo, &other}));
    // The removal takes no queue, so one call drops the entries at both 1000 and 3000.
    m_Manager.RemoveRenderable(&halo);
    ASSERT_EQ(m_Manager.GetRenderables().size(), 1u);
    EXPECT_EQ(m_Manager.GetRenderables().begin()->second, &other);
}

namespace
{
std::vector<Behaviour*>* s_Invoked = nullptr;
std::function<void(Behaviour&)> s_OnInvoke;
// The behaviour is recorded before the hook runs, so one that unlinks itself in the hook still
// counts as called. s_Invoked is used without a null check and must be set before the invoker is
// installed.
void RecordInvoke(Behaviour& behaviour)
{
    s_Invoked->push_back(&behaviour);
    if (s_OnInvoke)
        s_OnInvoke(behaviour);
}
}

TEST_F(RenderManagerTest, OnRenderObjectCallbacksMayUnlinkScriptsDuringTheWalk)
{
    CameraDouble& a = MakeCamera("a", 0);
    CameraDouble& b = MakeCamera("b", 0);
    CameraDouble& c = MakeCamera("c", 0);
    // The nodes are locals linked into the manager's list, so each has to be unlinked before the
    // test ends: a and c leave in the callback, b on the last line.
    BehaviourListNode nodeA(&a), nodeB(&b), nodeC(&c);
    m_Manager.AddRenderObjectScript(nodeA, 0);
    m_Manager.AddRenderObjectScript(nodeB, 0);
    m_Manager.AddRenderObjectScript(nodeC, 0);
    std::vector<Behaviour*> invoked;
    s_Invoked = &invoked;
    // a unlinks itself and c from its callback: a was already called, c is not.
    s_OnInvoke = [&](Behaviour& behaviour) {
        if (&behaviour == &a)
        {
            nodeA.RemoveFromList();
            nodeC.RemoveFromList();
        }
    };
    RenderManager::SetRenderObjectInvoker(&RecordInvoke);
    m_Manager.InvokeOnRenderObjectCallbacks();
    // The invoker is static and outlives the test, and the hook holds references to locals. Both
    // are cleared before those locals go away.
    RenderManager::SetRenderObjectInvoker(nullptr);
    s_OnInvoke = nullptr;
    EXPECT_EQ(invoked, (std::vector<Behaviour*> {&a, &b}));
    EXPECT_EQ(m_Manager.GetRenderObjectScriptCount(), 1);
    nodeB.RemoveFromList();
}

TEST_F(RenderManagerTest, ARemovalAskedForWhileTheSceneIsLockedIsAppliedAfterThatCamera)
{
    TestRenderer& renderer = MakeTestRenderer("r", Vector3f(0, 0, 0));
    // The renderer enters the scene when the queued updates are processed, so the node count below
    // would miss it without this call.
    Renderer::UpdateAllQueued();
    ASSERT_TRUE(renderer.IsInScene());
    // The scene is shared by the process, so the test compares against the count it finds here and
    // not against a fixed number.
    const int nodes = GetScene().GetNodeCount();
    CameraDouble& a = MakeCamera("a", 0);
    CameraDouble& b = MakeCamera("b", 1);
    // With the scene locked, disabling the renderer can only queue the removal of its node.
    // Unlocking comes before the callback returns, so the manager can apply the removal once a is
    // done.
    a.onRender = [&renderer] {
        GetScene().SetLocked(true); // as the culler's per-object message step holds it
        renderer.SetEnabled(false);
        GetScene().SetLocked(false);
    };
    // Starts at a value no node count can have, so the check fails if b is never culled.
    int nodesAtB = -1;
    b.onCull = [&nodesAtB] { nodesAtB = GetScene().GetNodeCount(); };
    m_Manager.AddCamera(&a);
    m_Manager.AddCamera(&b);
    m_Manager.RenderCameras();
    // One node fewer when b culls shows that the removal was applied between the two cameras and
    // not at the end of the step.
    EXPECT_EQ(nodesAtB, nodes - 1);
    EXPECT_EQ(GetScene().GetPendingRemovalCount(), 0);
    DestroyGameObjectHierarchy(renderer.GetGameObject());
}
