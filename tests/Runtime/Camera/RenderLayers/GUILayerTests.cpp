// The GUI layer's element registry and hit test with real game objects: a camera with its GUI
// layer and GUI textures placed by their transforms and pixel insets. Registrations apply in
// order at the next layer render; the hit test skips layer 2, prefers the larger z and answers
// null outside the camera's viewport.
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class GUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 100, 100));
        GameObject& camera = CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr);
        m_Made.push_back(&camera);
        m_Layer = camera.QueryComponent<GUILayer>();
        m_Camera = camera.QueryComponent<Camera>();
        ASSERT_NE(m_Layer, nullptr);
        ASSERT_NE(m_Camera, nullptr);
        m_Layer->Render(); // applies what earlier tests left
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Made)
            DestroyObjectWithChecks(gameObject);
        m_Made.clear();
        if (m_Layer != nullptr)
            GUILayer::GetRegisteredElementCount(); // applies the unregistrations
    }

    // A GUI texture whose screen rectangle is the inset (transform at the origin, scale 0).
    GUITexture& NewElement(const Rectf& inset, float z, int layer = 0)
    {
        GameObject& gameObject = CreateGameObject("Element", "Transform", "GUITexture", nullptr);
        m_Made.push_back(&gameObject);
        gameObject.SetLayer(layer);
        Transform* transform = gameObject.QueryComponent<Transform>();
        transform->SetLocalPosition(Vector3f(0, 0, z));
        transform->SetLocalScale(Vector3f(0, 0, 0));
        GUITexture* element = gameObject.QueryComponent<GUITexture>();
        element->SetPixelInset(inset);
        return *element;
    }

    std::vector<GameObject*> m_Made;
    GUILayer* m_Layer = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(GUILayerTest, RegistrationsWaitForTheNextRenderAndApplyInOrder)
{
    GUITexture& a = NewElement(Rectf(0, 0, 10, 10), 0);
    GUITexture& b = NewElement(Rectf(0, 0, 10, 10), 0);
    EXPECT_EQ(GUILayer::GetPendingChangeCount(), 2u);
    // b: registered, unregistered, registered again; a: registered, then unregistered.
    b.SetEnabled(false);
    b.SetEnabled(true);
    a.SetEnabled(false);
    EXPECT_EQ(GUILayer::GetPendingChangeCount(), 5u);
    m_Layer->Render();
    EXPECT_EQ(GUILayer::GetPendingChangeCount(), 0u);
    EXPECT_FALSE(GUILayer::IsRegisteredElement(a.GetInstanceID())) << "its last record removes it";
    EXPECT_TRUE(GUILayer::IsRegisteredElement(b.GetInstanceID())) << "its last record adds it";
    EXPECT_EQ(GUILayer::GetRegisteredElementCount(), 1u);
}

TEST_F(GUILayerTest, HitTestFindsTheFrontMostElementOnAVisibleLayer)
{
    GUITexture& back = NewElement(Rectf(10, 10, 40, 40), 1);
    GUITexture& front = NewElement(Rectf(30, 30, 40, 40), 5);
    GUITexture& ignored = NewElement(Rectf(0, 0, 100, 100), 9, 2);
    GUITexture& hidden = NewElement(Rectf(60, 0, 40, 20), 3, 7);
    m_Layer->Render();
    m_Camera->SetCullingMask(~(1u << 7));

    struct Case
    {
        const char* name;
        float x, y;
        GUIElement* expected;
    } const cases[] = {
        {"only the back element", 15, 15, &back},
        {"both: the larger z wins", 35, 35, &front},
        {"only the front element", 65, 65, &front},
        {"left edge is inside", 10, 20, &back},
        {"right edge is outside", 50, 20, nullptr},
        {"layer 2 is never hit", 90, 90, nullptr},
        {"a layer the camera does not see", 70, 10, nullptr},
        {"outside the viewport", 150, 20, nullptr},
        {"below the viewport", 20, -1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_Layer->HitTest(Vector3f(c.x, c.y, 0)), c.expected);
    }
    (void)ignored;
    (void)hidden;

    // Equal z: the element met first in instance-ID order.
    GUITexture& twin = NewElement(Rectf(30, 30, 40, 40), 5);
    m_Layer->Render();
    GUIElement* lower = twin.GetInstanceID() < front.GetInstanceID() ? static_cast<GUIElement*>(&twin) : &front;
    EXPECT_EQ(m_Layer->HitTest(Vector3f(65, 65, 0)), lower);
}

TEST_F(GUILayerTest, HitTestInACameraThatCoversPartOfTheWindow)
{
    m_Camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    GUITexture& element = NewElement(Rectf(0, 0, 100, 100), 0);
    m_Layer->Render();
    EXPECT_EQ(m_Layer->HitTest(Vector3f(25, 50, 0)), nullptr) << "left of the camera";
    EXPECT_EQ(m_Layer->HitTest(Vector3f(75, 50, 0)), &element);
}

TEST_F(GUILayerTest, ADestroyedElementLeavesTheRegistry)
{
    GUITexture& element = NewElement(Rectf(0, 0, 100, 100), 0);
    m_Layer->Render();
    const int32_t id = element.GetInstanceID();
    ASSERT_TRUE(GUILayer::IsRegisteredElement(id));
    GameObject* gameObject = m_Made.back();
    m_Made.pop_back();
    DestroyObjectWithChecks(gameObject);
    EXPECT_FALSE(GUILayer::IsRegisteredElement(id));
    EXPECT_EQ(m_Layer->HitTest(Vector3f(50, 50, 0)), nullptr);
}

// The layer keeps the elements it resolved between renders: a change of the registry, an
// element's own destruction included, makes it resolve them again (under AddressSanitizer a
// kept pointer to a freed element would be reported).
TEST_F(GUILayerTest, TheLayerDropsWhatItResolvedWhenTheRegistryChanges)
{
    GUITexture& kept = NewElement(Rectf(0, 0, 50, 50), 0);
    GUITexture& destroyed = NewElement(Rectf(0, 0, 100, 100), 1);
    m_Layer->Render();
    EXPECT_EQ(m_Layer->HitTest(Vector3f(75, 75, 0)), &destroyed);

    // The component alone, through the engine's destroy path.
    DestroyObjectWithChecks(&destroyed);
    m_Layer->Render();
    EXPECT_EQ(GUILayer::GetRegisteredElementCount(), 1u);
    EXPECT_EQ(m_Layer->HitTest(Vector3f(25, 25, 0)), &kept);

    // An element freed while still registered (no deactivation first) leaves the registry too.
    GameObject& gameObject = CreateGameObject("Element", "Transform", "GUITexture", nullptr);
    m_Made.push_back(&gameObject);
    GUITexture* freed = gameObject.QueryComponent<GUITexture>();
    ASSERT_NE(freed, nullptr);
    m_Layer->Render();
    ASSERT_EQ(GUILayer::GetRegisteredElementCount(), 2u);
    gameObject.RemoveComponentAtIndex(1);
    DeleteObjectImmediate(freed);
    m_Layer->Render();
    EXPECT_EQ(GUILayer::GetRegisteredElementCount(), 1u);
}
} // namespace
