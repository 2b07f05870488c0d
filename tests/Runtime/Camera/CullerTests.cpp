// The culler with a real camera, real renderers on real game objects and the one scene: the
// visible list and its transform caches, "OnPreCull" and the pre-cull hook with a culling mask of
// 0, "OnWillRenderObject" only for the renderers that want it (and not for nodes that skip the
// callback), a recursive cull of the same camera, the flush guard, and each visible renderer's
// LOD cross-fade.
#include "Runtime/Camera/Culler.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Test components of this class record "OnPreCull" and "OnWillRenderObject". No other test of
// this binary puts a component of this class anywhere.
constexpr int kMessageListenerClass = ClassID(Animation);

// The handlers must be registered before the message handler inherits them, whichever test of
// the binary runs first.
class CullerMessageEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        RegisterMessageCallback(kMessageListenerClass, kOnPreCull, &RecordTestMessage, 0);
        RegisterMessageCallback(kMessageListenerClass, kOnWillRenderObject, &RecordTestMessage, 0);
    }
};
::testing::Environment* const g_CullerMessageEnvironment = ::testing::AddGlobalTestEnvironment(new CullerMessageEnvironment);

std::vector<int> s_HookMasks;
void RecordPreCullHook(int mask)
{
    s_HookMasks.push_back(mask);
}

class CullerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        ASSERT_NE(GetScenePtr(), nullptr);
        ASSERT_EQ(GetScene().GetNodeCount(), 0);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        ComponentEvents().clear();
        s_HookMasks.clear();
        Camera::SetPreCullHook(&RecordPreCullHook);
    }
    void TearDown() override
    {
        Camera::SetPreCullHook(nullptr);
        for (GameObject* gameObject : m_Made)
            DestroyGameObjectHierarchy(*gameObject);
        GetScene().ApplyPendingRemovals();
        EXPECT_EQ(GetScene().GetNodeCount(), 0);
        EXPECT_EQ(GetRenderingDepth(), 0);
    }

    // A camera at the origin looking along +z (near 0.3, far 1000), with a listener component.
    Camera& NewCamera()
    {
        GameObject& gameObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Made.push_back(&gameObject);
        m_CameraListener = NewTestComponent(kMessageListenerClass);
        gameObject.AddComponentInternal(m_CameraListener);
        return *gameObject.QueryComponent<Camera>();
    }
    // A renderer at position; wantsMessage puts a listener that handles "OnWillRenderObject" on
    // its game object.
    TestRenderer& NewRenderer(const std::string& name, const Vector3f& position, bool wantsMessage = false)
    {
        TestRenderer& renderer = MakeTestRenderer(name, position);
        m_Made.push_back(&renderer.GetGameObject());
        if (wantsMessage)
        {
            TestComponent* listener = NewTestComponent(kMessageListenerClass);
            listener->supportMask = kSupportsWillRenderObject;
            renderer.GetGameObject().AddComponentInternal(listener);
            m_Listeners.push_back(listener);
        }
        return renderer;
    }
    // The instance IDs of the components that got the message, in order.
    static std::vector<int32_t> Receivers(const MessageIdentifier& message)
    {
        std::vector<int32_t> ids;
        for (const ComponentEvent& event : ComponentEvents())
            if (event.what == "Message" && event.value == message.messageID)
                ids.push_back(event.instanceID);
        return ids;
    }
    static std::vector<BaseRenderer*> Renderers(const VisibleNodes& nodes)
    {
        std::vector<BaseRenderer*> renderers;
        for (const VisibleNode& node : nodes)
            renderers.push_back(node.renderer);
        return renderers;
    }

    std::vector<GameObject*> m_Made;
    std::vector<TestComponent*> m_Listeners;
    TestComponent* m_CameraListener = nullptr;
};
} // namespace

TEST_F(CullerTest, VisibleRenderersEnterTheListWithTheirTransformCache)
{
    Camera& camera = NewCamera();
    TestRenderer& front = NewRenderer("front", Vector3f(0, 0, 10));
    TestRenderer& side = NewRenderer("side", Vector3f(3, 1, 20));
    NewRenderer("behind", Vector3f(0, 0, -10));
    Renderer::UpdateAllQueued();
    // A move after registration: the cull sees the renderer where it is now.
    side.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(3, 2, 20));

    camera.Cull();

    const VisibleNodes& nodes = camera.GetVisibleNodes();
    std::vector<BaseRenderer*> seen = Renderers(nodes);
    std::sort(seen.begin(), seen.end());
    std::vector<BaseRenderer*> expected = {&front, &side};
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(seen, expected);
    for (const VisibleNode& node : nodes)
    {
        const RendererTransformCache& cache = node.renderer->GetTransformInfo();
        EXPECT_FALSE(node.renderer->IsTransformDirty());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(node.worldMatrix[i], cache.worldMatrix[i]) << i;
        EXPECT_EQ(node.worldAABB.GetCenter(), cache.worldAABB.GetCenter());
        EXPECT_EQ(node.localAABB.GetExtent(), cache.localAABB.GetExtent());
        EXPECT_EQ(node.invScale, cache.invScale);
        EXPECT_EQ(node.transformType, cache.transformType);
        EXPECT_FLOAT_EQ(node.lodFade, 0.999f) << "not LOD-controlled";
    }
    const VisibleNode& moved = nodes[0].renderer == &side ? nodes[0] : nodes[1];
    EXPECT_EQ(moved.worldAABB.GetCenter(), Vector3f(3, 2, 20));
    EXPECT_FLOAT_EQ(moved.worldMatrix.Get(1, 3), 2.0f);
    EXPECT_FLOAT_EQ(moved.invScale, 1.0f);

    // The next cull starts from an empty list.
    camera.Cull();
    EXPECT_EQ(nodes.size(), 2u);
}

TEST_F(CullerTest, ACullingMaskOfZeroSeesNothingButOnPreCullIsStillSent)
{
    Camera& camera = NewCamera();
    NewRenderer("wants", Vector3f(0, 0, 10), true);
    Renderer::UpdateAllQueued();

    struct Case
    {
        const char* name;
        uint32_t mask;
        size_t visible;
        std::vector<int> hookMasks;
        size_t willRender;
    };
    const Case cases[] = {
        {"mask 0", 0u, 0, {}, 0},
        {"every layer", ~0u, 1, {-1}, 1},
        {"layer 0 only", 1u, 1, {1}, 1},
        {"another layer", 2u, 0, {2}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ComponentEvents().clear();
        s_HookMasks.clear();
        camera.SetCullingMask(c.mask);
        camera.Cull();
        EXPECT_EQ(camera.GetVisibleNodes().size(), c.visible);
        EXPECT_EQ(Receivers(kOnPreCull), std::vector<int32_t> {m_CameraListener->GetInstanceID()});
        EXPECT_EQ(s_HookMasks, c.hookMasks);
        EXPECT_EQ(Receivers(kOnWillRenderObject).size(), c.willRender);
    }
}

// An animation culled by its bounds, without a renderer of its own.
class BoundsAnimation : public CulledAnimation
{
public:
    explicit BoundsAnimation(const Vector3f& center) : bounds(center, Vector3f(1, 1, 1)) {}
    int GetCullingLayer() const override { return 0; }
    bool GetCullingBounds(AABB& out) override
    {
        out = bounds;
        return true;
    }
    void SetVisible(bool visible) override { calls.push_back(visible); }
    AABB bounds;
    std::vector<bool> calls;
};

// A scene without renderers is culled all the same when it holds animations; an empty one only
// gets the camera's message and the hook.
TEST_F(CullerTest, ASceneWithoutRenderersStillCullsItsAnimations)
{
    Camera& camera = NewCamera();
    camera.Cull();
    EXPECT_TRUE(camera.GetVisibleNodes().empty());
    EXPECT_EQ(Receivers(kOnPreCull), std::vector<int32_t> {m_CameraListener->GetInstanceID()});
    EXPECT_EQ(s_HookMasks, std::vector<int> {-1});

    BoundsAnimation ahead(Vector3f(0, 0, 10)), behind(Vector3f(0, 0, -10));
    AnimationCullingRecord aheadRecord, behindRecord;
    aheadRecord.animation = &ahead;
    behindRecord.animation = &behind;
    GetScene().AddAnimation(aheadRecord);
    GetScene().AddAnimation(behindRecord);
    GetScene().PrepareCameraRender(); // neither seen yet: both told they are not visible
    camera.Cull();
    EXPECT_EQ(ahead.calls, (std::vector<bool> {false, true}));
    EXPECT_EQ(behind.calls, (std::vector<bool> {false}));
    EXPECT_TRUE(camera.GetVisibleNodes().empty());
    aheadRecord.RemoveFromList();
    behindRecord.RemoveFromList();
}

TEST_F(CullerTest, ADisabledCameraGetsOnPreCullButIsNotCulled)
{
    Camera& camera = NewCamera();
    NewRenderer("a", Vector3f(0, 0, 10));
    Renderer::UpdateAllQueued();
    camera.SetEnabled(false);
    camera.Cull();
    EXPECT_TRUE(camera.GetVisibleNodes().empty());
    EXPECT_EQ(Receivers(kOnPreCull).size(), 1u);

    // A camera that cannot render is not even told.
    ComponentEvents().clear();
    camera.SetEnabled(true);
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    camera.Cull();
    EXPECT_TRUE(camera.GetVisibleNodes().empty());
    EXPECT_TRUE(Receivers(kOnPreCull).empty());
}

TEST_F(CullerTest, OnWillRenderObjectGoesOnlyToVisibleFlaggedNodes)
{
    Camera& camera = NewCamera();
    TestRenderer& wants = NewRenderer("wants", Vector3f(0, 0, 10), true);
    NewRenderer("plain", Vector3f(1, 0, 10));
    TestRenderer& skipped = NewRenderer("skipped", Vector3f(2, 0, 10), true);
    NewRenderer("wants but behind", Vector3f(0, 0, -10), true);
    TestRenderer& second = NewRenderer("wants too", Vector3f(-1, 0, 10), true);
    Renderer::UpdateAllQueued();
    GetScene().GetNode(skipped.GetSceneHandle()).skipCallback = 1;
    ASSERT_EQ(GetScene().GetNode(wants.GetSceneHandle()).wantsRenderMessage, 1);
    // Answering the message happens with the scene locked.
    std::vector<bool> lockedDuringMessage;
    for (TestComponent* listener : m_Listeners)
        listener->onMessage = [&](TestComponent&, int, MessageData&) { lockedDuringMessage.push_back(GetScene().IsLocked()); };

    camera.Cull();

    const VisibleNodes& nodes = camera.GetVisibleNodes();
    EXPECT_EQ(nodes.size(), 4u) << "the skipped node is still visible";
    // The listeners of the visible flagged renderers, in visible-list order.
    std::vector<int32_t> expected;
    for (const VisibleNode& node : nodes)
    {
        if (node.renderer == &wants)
            expected.push_back(m_Listeners[0]->GetInstanceID());
        if (node.renderer == &second)
            expected.push_back(m_Listeners[3]->GetInstanceID());
    }
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(Receivers(kOnWillRenderObject), expected);
    EXPECT_EQ(lockedDuringMessage, (std::vector<bool> {true, true}));
    EXPECT_FALSE(GetScene().IsLocked());
}

TEST_F(CullerTest, ARecursiveCullOfTheSameCameraIsRefusedAndTheOuterCullGoesOn)
{
    Camera& camera = NewCamera();
    NewRenderer("a", Vector3f(0, 0, 10), true);
    NewRenderer("b", Vector3f(1, 0, 10));
    Renderer::UpdateAllQueued();
    Camera& other = NewCamera();
    int depthInside = -1;
    bool entered = false;
    m_Listeners[0]->onMessage = [&](TestComponent&, int messageID, MessageData&) {
        if (messageID != kOnWillRenderObject.messageID || entered)
            return;
        entered = true;
        depthInside = GetRenderingDepth();
        camera.Cull();
        // Another camera may cull from inside.
        other.Cull();
    };
    LogCapture log;

    camera.Cull();

    EXPECT_EQ(log.CountContaining("Recursive culling with the same camera is not possible"), 1u);
    EXPECT_EQ(camera.GetVisibleNodes().size(), 2u) << "the outer cull keeps its list";
    EXPECT_EQ(other.GetVisibleNodes().size(), 2u);
    EXPECT_EQ(depthInside, 2) << "the camera's cull and the culler's";
    EXPECT_EQ(GetRenderingDepth(), 0);
}

TEST_F(CullerTest, FlushingEmptiesEveryCullerAndReportsWhileRendering)
{
    Camera& first = NewCamera();
    Camera& second = NewCamera();
    NewRenderer("a", Vector3f(0, 0, 10));
    Renderer::UpdateAllQueued();
    first.Cull();
    second.Cull();
    ASSERT_EQ(first.GetVisibleNodes().size(), 1u);
    ASSERT_EQ(GetScene().GetVisibilityFlags(0) & MirelScene::kVisibleThisFrame, MirelScene::kVisibleThisFrame);

    // Outside a render: silent.
    {
        LogCapture log;
        Culler::Flush();
        EXPECT_EQ(log.CountContaining("Flushing Culler"), 0u);
        EXPECT_TRUE(first.GetVisibleNodes().empty());
        EXPECT_TRUE(second.GetVisibleNodes().empty());
        EXPECT_EQ(GetScene().GetVisibilityFlags(0), 0) << "the scene's visibility starts again";
    }

    // Inside a render: the flush itself and each culler that still had results report it.
    first.Cull();
    second.Cull();
    LogCapture log;
    UpdateRenderingDepth(true);
    Culler::Flush();
    UpdateRenderingDepth(false);
    EXPECT_EQ(log.CountContaining("Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?"), 3u);
    EXPECT_TRUE(first.GetVisibleNodes().empty());
    EXPECT_TRUE(second.GetVisibleNodes().empty());

    // A camera leaving its manager flushes its own results.
    first.Cull();
    ASSERT_EQ(first.GetVisibleNodes().size(), 1u);
    first.SetEnabled(false);
    EXPECT_TRUE(first.GetVisibleNodes().empty());
}

TEST_F(CullerTest, AVisibleRendererCarriesTheCrossFadeOfItsLevel)
{
    LODGroupManager& manager = *GetLODGroupManager();
    // One group of size 1 at (0, 0, 1.5) with levels at heights 0.5 and 0.1 and a transition band
    // of 0.1: seen from the origin (60 degrees) level 0 fades into level 1 with a fade of
    // (2 - 1.5 * 2 tan 30) / 0.5.
    const int group = manager.AddLODGroup();
    const float heights[2] = {0.5f, 0.1f};
    manager.SetLODGroupData(group, nullptr, Vector3f(0, 0, 1.5f), 1.0f, heights, 2, 0.1f);
    const float fade = (2.0f - 1.5f * 2.0f * std::tan(30.0f * 3.14159265f / 180.0f)) / 0.5f;

    Camera& camera = NewCamera();
    TestRenderer& detailed = NewRenderer("level 0", Vector3f(0, 0, 1.5f));
    TestRenderer& coarse = NewRenderer("level 1", Vector3f(0.2f, 0, 1.5f));
    TestRenderer& plain = NewRenderer("no group", Vector3f(-0.2f, 0, 1.5f));
    Renderer::UpdateAllQueued();
    const struct
    {
        TestRenderer* renderer;
        int mask;
        float fade;
    } cases[] = {{&detailed, 1, fade}, {&coarse, 2, 1.0f - fade}, {&plain, 0, 0.999f}};
    for (const auto& c : cases)
    {
        SceneNode& node = GetScene().GetNode(c.renderer->GetSceneHandle());
        node.lodGroupIndex = c.mask != 0 ? group : 0;
        node.lodMask = c.mask;
    }

    camera.Cull();

    manager.RemoveLODGroup(group);
    ASSERT_EQ(camera.GetVisibleNodes().size(), 3u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.renderer->name);
        auto node = std::find_if(camera.GetVisibleNodes().begin(), camera.GetVisibleNodes().end(),
                                 [&](const VisibleNode& visible) { return visible.renderer == c.renderer; });
        ASSERT_NE(node, camera.GetVisibleNodes().end());
        EXPECT_NEAR(node->lodFade, c.fade, 1e-4f);
    }
    EXPECT_GT(fade, 0.1f);
    EXPECT_LT(fade, 0.9f);
}
