// GUI textures drawn on the OpenGL ES 2.0 device (Mesa pbuffer) through the real path: real
// Texture2D objects, the project's GUI texture shader served as the built-in resource, the
// device's dynamic vertex buffer; pixels read back. Covers the plain and nine-slice quads, a
// camera's GUI layer drawing its elements in z order and only on the layers it sees, and the
// software cursor at the mouse.
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "External/quelvar/Library/ShaderCompiler.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/CursorManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Camera/RenderLayers/GUITextureShaderTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
class GUITexturePixelTest : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GLES20DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Shader = CreateGUITextureShaderForTest();
        ASSERT_NE(m_Shader, nullptr);
        ASSERT_NE(GetGUITextureMaterial(), nullptr);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        ClearTo(0, 0, 0, 1);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectWithChecks(gameObject);
        GUILayer::GetRegisteredElementCount();
        for (Object* object : m_Objects)
            DeleteObjectWithLabel(object);
        DeleteObjectWithLabel(m_Shader);
        Shader::CleanupClass();
        Quelvar::InitShaderGlobals();
        GLES20DrawTest::TearDown();
    }

    // A texture of w x h texels; texel(x, y) gives each colour (bottom row first).
    template<class Texel>
    Texture2D* NewTexture(int w, int h, Texel texel)
    {
        Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(w, h, kTexFormatRGBA32, 0));
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        std::vector<ColorRGBAf> colors;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                colors.push_back(texel(x, y));
        EXPECT_TRUE(texture->SetPixels(0, 0, w, h, static_cast<int>(colors.size()), colors.data()));
        texture->Apply(false, false);
        return texture;
    }
    Texture2D* NewSolidTexture(int w, int h, const ColorRGBAf& color)
    {
        return NewTexture(w, h, [&](int, int) { return color; });
    }

    // Window pixel space with y downwards, as the GUI pass draws.
    void LoadGUIPixelMatrix()
    {
        Matrix4x4f projection;
        projection.SetOrtho(0, kSize, kSize, 0, -1, 100);
        m_Device->SetProjectionMatrix(projection);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
    }

    // The whole frame, bottom row first.
    std::vector<std::array<uint8_t, 4>> ReadFrame()
    {
        std::vector<std::array<uint8_t, 4>> frame;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                frame.push_back(ReadPixel(x, y));
        return frame;
    }

    Shader* m_Shader = nullptr;
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_GameObjects;
};

const ColorRGBA32 kAsIs(128, 128, 128, 255); // the shader doubles the vertex colour

TEST_F(GUITexturePixelTest, APlainQuadCoversItsSnappedRectangleTopRowFirst)
{
    // Bottom row red, top row blue: in GUI space (y downwards) blue is drawn above red.
    Texture2D* texture = NewTexture(2, 2, [](int, int y) { return y == 0 ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 0, 1, 1); });
    LoadGUIPixelMatrix();
    const GfxDeviceStats before = m_Device->GetFrameStats();
    DrawGUITextureSimple(Rectf(10.4f, 10.0f, 20.2f, 20.0f), texture, kAsIs, nullptr);
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls - before.drawCalls, 1);
    EXPECT_EQ(m_Device->GetFrameStats().triangles - before.triangles, 2);
    // x 10..31, GUI y 10..30 = window rows 34..54 (read-back rows count from the bottom).
    ExpectColor(ReadPixel(10, 50), {0, 0, 255, 255}, 3);
    ExpectColor(ReadPixel(30, 50), {0, 0, 255, 255}, 3);
    ExpectColor(ReadPixel(20, 37), {255, 0, 0, 255}, 3);
    ExpectColor(ReadPixel(9, 50), {0, 0, 0, 255});
    ExpectColor(ReadPixel(31, 50), {0, 0, 0, 255});
    ExpectColor(ReadPixel(20, 33), {0, 0, 0, 255});
    ExpectColor(ReadPixel(20, 55), {0, 0, 0, 255});
}

// A texture whose sides are not powers of two (12 x 26; the device holds it padded to 16 x 32)
// drawn with a source rectangle shows exactly that region, texel for texel, through the plain
// draw and through a batch: each texel (red 20 x, green 9 y) is 4 x 4 pixels large.
TEST_F(GUITexturePixelTest, ANonPowerOfTwoTexturesSourceRectShowsExactlyThatRegion)
{
    Texture2D* texture = NewTexture(12, 26, [](int x, int y) { return ColorRGBAf(20 * x / 255.0f, 9 * y / 255.0f, 0, 1); });
    LoadGUIPixelMatrix();
    const struct
    {
        int x, y, w, h; // region in texels, y from the bottom
    } regions[] = {{6, 13, 6, 13}, {0, 0, 6, 13}, {3, 5, 4, 7}};
    for (bool batched : {false, true})
        for (const auto& r : regions)
        {
            SCOPED_TRACE(std::string(batched ? "batched" : "plain") + ", region at " + std::to_string(r.x) + ", " + std::to_string(r.y));
            ClearTo(0, 0, 0, 1);
            const Rectf screen(4, 4, 4.0f * r.w, 4.0f * r.h);
            const Rectf source(r.x / 12.0f, r.y / 26.0f, r.w / 12.0f, r.h / 26.0f);
            if (batched)
            {
                GUITextureBatch batch;
                batch.Add(screen, texture, source, 0, 0, 0, 0, kAsIs, nullptr);
                batch.Flush();
            }
            else
                DrawGUITexture(screen, texture, source, 0, 0, 0, 0, kAsIs, nullptr);
            for (int j = 0; j < r.h; ++j)
                for (int i = 0; i < r.w; ++i)
                {
                    SCOPED_TRACE("texel " + std::to_string(i) + ", " + std::to_string(j) + " from the region's top left");
                    const int texelY = r.y + r.h - 1 - j;
                    ExpectColor(ReadPixel(4 + 4 * i + 2, kSize - 1 - (4 + 4 * j + 2)), {20 * (r.x + i), 9 * texelY, 0, 255}, 3);
                }
        }
}

TEST_F(GUITexturePixelTest, ANineSliceKeepsItsBordersAndStretchesTheMiddle)
{
    // 8 x 8 texels: a 2-texel green frame around a white middle.
    Texture2D* texture = NewTexture(8, 8, [](int x, int y) {
        const bool frame = x < 2 || x >= 6 || y < 2 || y >= 6;
        return frame ? ColorRGBAf(0, 1, 0, 1) : ColorRGBAf(1, 1, 1, 1);
    });
    LoadGUIPixelMatrix();
    DrawGUITexture(Rectf(8, 8, 48, 48), texture, 2, 2, 2, 2, kAsIs, nullptr);
    // The frame stays 2 pixels wide at every side; the middle is white.
    struct Sample
    {
        const char* name;
        int x, y;
        std::array<int, 4> color;
    } const samples[] = {
        {"left frame", 8, 32, {0, 255, 0, 255}}, {"right frame", 55, 32, {0, 255, 0, 255}},
        {"top frame", 32, 55, {0, 255, 0, 255}}, {"bottom frame", 32, 8, {0, 255, 0, 255}},
        {"inside the left frame", 10, 32, {255, 255, 255, 255}}, {"inside the top frame", 32, 53, {255, 255, 255, 255}},
        {"middle", 32, 32, {255, 255, 255, 255}}, {"outside", 6, 32, {0, 0, 0, 255}},
    };
    for (const Sample& s : samples)
    {
        SCOPED_TRACE(s.name);
        ExpectColor(ReadPixel(s.x, s.y), s.color, 3);
    }
}

TEST_F(GUITexturePixelTest, TheLayerDrawsItsElementsInZOrderOnTheLayersItSees)
{
    GameObject& camera = CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr);
    m_GameObjects.push_back(&camera);
    camera.QueryComponent<Camera>()->SetCullingMask(~(1u << 5));
    const auto element = [&](const char* name, const ColorRGBAf& color, float x, float y, float z, int layer) {
        GameObject& gameObject = CreateGameObject(name, "Transform", "GUITexture", nullptr);
        m_GameObjects.push_back(&gameObject);
        gameObject.SetLayer(layer);
        Transform* transform = gameObject.QueryComponent<Transform>();
        transform->SetLocalPosition(Vector3f(x, y, z));
        transform->SetLocalScale(Vector3f(0.5f, 0.5f, 1.0f));
        gameObject.QueryComponent<GUITexture>()->SetTexture(NewSolidTexture(4, 4, color));
        return transform;
    };
    // Red (z 2) over green (z 1) where they overlap; blue is on a hidden layer.
    element("Red", ColorRGBAf(1, 0, 0, 1), 0.5f, 0.5f, 2.0f, 0);
    Transform* green = element("Green", ColorRGBAf(0, 1, 0, 1), 0.25f, 0.25f, 1.0f, 0);
    element("Blue", ColorRGBAf(0, 0, 1, 1), 0.75f, 0.75f, 3.0f, 5);
    camera.QueryComponent<GUILayer>()->Render();
    // Red covers 16..48 both ways, green 0..32, blue (not drawn) 32..64.
    ExpectColor(ReadPixel(8, 8), {0, 255, 0, 255}, 3);
    ExpectColor(ReadPixel(24, 24), {255, 0, 0, 255}, 3);
    ExpectColor(ReadPixel(40, 40), {255, 0, 0, 255}, 3);
    ExpectColor(ReadPixel(56, 56), {0, 0, 0, 255});
    ExpectColor(ReadPixel(8, 56), {0, 0, 0, 255});

    // The next frames draw in the order of the z values they find: again the same, then with
    // green moved in front of red.
    for (const float greenZ : {1.0f, 3.0f})
    {
        SCOPED_TRACE(greenZ);
        green->SetLocalPosition(Vector3f(0.25f, 0.25f, greenZ));
        ClearTo(0, 0, 0, 1);
        camera.QueryComponent<GUILayer>()->Render();
        ClearTo(0, 0, 0, 1);
        camera.QueryComponent<GUILayer>()->Render(); // nothing written since the last frame
        ExpectColor(ReadPixel(24, 24), greenZ > 2.0f ? std::array<int, 4>{0, 255, 0, 255} : std::array<int, 4>{255, 0, 0, 255}, 3);
        ExpectColor(ReadPixel(40, 40), {255, 0, 0, 255}, 3);
    }
}

TEST_F(GUITexturePixelTest, AColourWrittenAfterAFrameTintsTheNextOne)
{
    GameObject& camera = CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr);
    m_GameObjects.push_back(&camera);
    GameObject& gameObject = CreateGameObject("Element", "Transform", "GUITexture", nullptr);
    m_GameObjects.push_back(&gameObject);
    gameObject.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.5f, 0.5f, 0.0f));
    gameObject.QueryComponent<Transform>()->SetLocalScale(Vector3f(0.5f, 0.5f, 1.0f));
    GUITexture* texture = gameObject.QueryComponent<GUITexture>();
    texture->SetTexture(NewSolidTexture(4, 4, ColorRGBAf(1, 1, 1, 1)));
    // The shader doubles the vertex colour: 0.5 draws white, 0.25 half grey, 0 black (blended
    // by its alpha over the black frame).
    const struct
    {
        ColorRGBAf color;
        std::array<int, 4> pixel;
    } frames[] = {
        {ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), {255, 255, 255, 255}},
        {ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f), {255, 128, 0, 255}},
        {ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f), {255, 128, 0, 255}},
        {ColorRGBAf(0.0f, 0.5f, 0.25f, 1.0f), {0, 255, 128, 255}},
    };
    for (const auto& frame : frames)
    {
        texture->SetColor(frame.color);
        ClearTo(0, 0, 0, 1);
        camera.QueryComponent<GUILayer>()->Render();
        ExpectColor(ReadPixel(32, 32), frame.pixel, 3);
    }
}

TEST_F(GUITexturePixelTest, TheLayersBatchesDrawTheSameFrameAsOneDrawPerElement)
{
    GameObject& camera = CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr);
    m_GameObjects.push_back(&camera);
    Texture2D* pattern = NewTexture(4, 4, [](int x, int y) { return ColorRGBAf(x / 3.0f, y / 3.0f, 0.5f, (x + y) % 2 ? 1.0f : 0.5f); });
    Texture2D* solid = NewSolidTexture(4, 4, ColorRGBAf(0.2f, 0.9f, 0.4f, 0.75f));
    struct Element
    {
        Texture2D* texture;
        float x, y, z;
        ColorRGBAf tint;
        int border;
    };
    // By z: three of the pattern (two plain quads, the second added the short way, then nine
    // slices in the same chunk), the solid one, the pattern again (with borders): three chunks.
    const Element elements[] = {
        {pattern, 0.3f, 0.3f, 1.0f, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), 0},
        {pattern, 0.62f, 0.25f, 1.5f, ColorRGBAf(0.4f, 0.3f, 0.5f, 0.6f), 0},
        {pattern, 0.5f, 0.4f, 2.0f, ColorRGBAf(0.25f, 0.5f, 0.4f, 0.4f), 1},
        {solid, 0.6f, 0.6f, 3.0f, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), 0},
        {pattern, 0.45f, 0.7f, 4.0f, ColorRGBAf(0.5f, 0.3f, 0.5f, 0.5f), 1},
    };
    std::vector<GUITexture*> textures;
    for (const Element& e : elements)
    {
        GameObject& gameObject = CreateGameObject("Element", "Transform", "GUITexture", nullptr);
        m_GameObjects.push_back(&gameObject);
        Transform* transform = gameObject.QueryComponent<Transform>();
        transform->SetLocalPosition(Vector3f(e.x, e.y, e.z));
        transform->SetLocalScale(Vector3f(0.45f, 0.4f, 1.0f));
        GUITexture* texture = gameObject.QueryComponent<GUITexture>();
        texture->SetTexture(e.texture);
        texture->SetColor(e.tint);
        texture->SetBorders(e.border, e.border, e.border, e.border);
        textures.push_back(texture);
    }

    // The oracle: each element draws itself, one chunk each, in z order.
    const Rectf cameraRect = camera.QueryComponent<Camera>()->GetScreenViewportRect(false);
    for (GUITexture* texture : textures)
        texture->RenderGUIElement(cameraRect);
    const std::vector<std::array<uint8_t, 4>> expected = ReadFrame();

    ClearTo(0, 0, 0, 1);
    const size_t chunksBefore = GUILayer::GetDrawnBatchCount();
    const int drawsBefore = m_Device->GetFrameStats().drawCalls;
    camera.QueryComponent<GUILayer>()->Render();
    EXPECT_EQ(GUILayer::GetDrawnBatchCount() - chunksBefore, 3u);
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls - drawsBefore, 3);
    const std::vector<std::array<uint8_t, 4>> actual = ReadFrame();
    int differing = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        for (int c = 0; c < 4; ++c)
            differing += std::abs(actual[i][c] - expected[i][c]) > 1 ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

// The layer keeps what it draws of each element between frames; every kind of write that changes
// what an element draws must show in the next frame. Each case builds a scene of three
// overlapping elements, draws two frames (the second from what the layer kept), makes its change
// and draws again: the frame must be the one the elements still drawn give when each draws
// itself, in z order.
TEST_F(GUITexturePixelTest, EveryChangeToWhatAnElementDrawsShowsInTheNextFrame)
{
    struct Scene
    {
        GameObject* camera;
        GUITexture* elements[3]; // a (z 1), b (z 2), c (z 3)
        Texture2D* textures[3];
        Texture2D* spare;
    };
    struct Case
    {
        const char* name;
        // Makes the change; returns the elements drawn afterwards, in drawing order.
        std::function<std::vector<GUITexture*>(Scene&)> change;
    };
    const auto transformOf = [](GUITexture* element) { return element->GetGameObject().QueryComponent<Transform>(); };
    const auto same = [](Scene& scene) { return std::vector<GUITexture*>{scene.elements[0], scene.elements[1], scene.elements[2]}; };
    const Case cases[] = {
        {"nothing", [&](Scene& scene) { return same(scene); }},
        {"move", [&](Scene& scene) {
             transformOf(scene.elements[0])->SetLocalPosition(Vector3f(0.6f, 0.45f, 1.0f));
             return same(scene);
         }},
        {"scale", [&](Scene& scene) {
             transformOf(scene.elements[0])->SetLocalScale(Vector3f(0.2f, 0.7f, 1.0f));
             return same(scene);
         }},
        {"z in front", [&](Scene& scene) {
             transformOf(scene.elements[0])->SetLocalPosition(Vector3f(0.35f, 0.35f, 5.0f));
             return std::vector<GUITexture*>{scene.elements[1], scene.elements[2], scene.elements[0]};
         }},
        {"texture", [&](Scene& scene) {
             scene.elements[1]->SetTexture(scene.spare);
             return same(scene);
         }},
        {"texture of the next element's", [&](Scene& scene) {
             scene.elements[0]->SetTexture(scene.textures[1]);
             return same(scene);
         }},
        {"no texture", [&](Scene& scene) {
             scene.elements[1]->SetTexture(nullptr);
             return std::vector<GUITexture*>{scene.elements[0], scene.elements[2]};
         }},
        {"texture destroyed", [&](Scene& scene) {
             Texture2D* texture = scene.textures[1];
             m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), texture));
             DeleteObjectWithLabel(texture);
             return std::vector<GUITexture*>{scene.elements[0], scene.elements[2]};
         }},
        {"colour", [&](Scene& scene) {
             scene.elements[1]->SetColor(ColorRGBAf(0.1f, 0.5f, 0.3f, 0.8f));
             return same(scene);
         }},
        {"pixel inset", [&](Scene& scene) {
             scene.elements[2]->SetPixelInset(Rectf(-3.0f, 5.0f, 7.0f, -2.0f));
             return same(scene);
         }},
        {"borders", [&](Scene& scene) {
             scene.elements[1]->SetBorders(1, 2, 1, 1);
             return same(scene);
         }},
        {"layer the camera does not see", [&](Scene& scene) {
             scene.elements[1]->GetGameObject().SetLayer(5);
             return std::vector<GUITexture*>{scene.elements[0], scene.elements[2]};
         }},
        {"camera's culling mask", [&](Scene& scene) {
             scene.camera->QueryComponent<Camera>()->SetCullingMask(~1u);
             return std::vector<GUITexture*>{scene.elements[2]}; // (c is on layer 1)
         }},
        {"disabled", [&](Scene& scene) {
             scene.elements[0]->SetEnabled(false);
             return std::vector<GUITexture*>{scene.elements[1], scene.elements[2]};
         }},
        {"game object deactivated", [&](Scene& scene) {
             scene.elements[2]->GetGameObject().Deactivate();
             return std::vector<GUITexture*>{scene.elements[0], scene.elements[1]};
         }},
        {"destroyed", [&](Scene& scene) {
             GameObject* gameObject = &scene.elements[1]->GetGameObject();
             m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), gameObject));
             DestroyObjectWithChecks(gameObject);
             return std::vector<GUITexture*>{scene.elements[0], scene.elements[2]};
         }},
        {"parent change", [&](Scene& scene) {
             GameObject& parent = CreateGameObject("Parent", "Transform", nullptr);
             m_GameObjects.push_back(&parent);
             parent.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.2f, -0.1f, 0.0f));
             // (The world pose stays: the local position the element is placed by changes.)
             transformOf(scene.elements[0])->SetParent(parent.QueryComponent<Transform>());
             return same(scene);
         }},
        {"camera rectangle", [&](Scene& scene) {
             scene.camera->QueryComponent<Camera>()->SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.75f, 0.8f));
             return same(scene);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene{};
        GameObject& camera = CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr);
        m_GameObjects.push_back(&camera);
        scene.camera = &camera;
        camera.QueryComponent<Camera>()->SetCullingMask(~(1u << 5));
        const ColorRGBAf colors[3] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1)};
        for (int i = 0; i < 3; ++i)
        {
            scene.textures[i] = NewTexture(4, 4, [&](int x, int y) { return ColorRGBAf(colors[i].r, colors[i].g, (x + y) / 6.0f, 1.0f); });
            GameObject& gameObject = CreateGameObject("Element", "Transform", "GUITexture", nullptr);
            m_GameObjects.push_back(&gameObject);
            gameObject.SetLayer(i == 2 ? 1 : 0);
            Transform* transform = gameObject.QueryComponent<Transform>();
            transform->SetLocalPosition(Vector3f(0.35f + 0.15f * i, 0.35f + 0.1f * i, 1.0f + i));
            transform->SetLocalScale(Vector3f(0.4f, 0.35f, 1.0f));
            scene.elements[i] = gameObject.QueryComponent<GUITexture>();
            scene.elements[i]->SetTexture(scene.textures[i]);
            scene.elements[i]->SetColor(ColorRGBAf(0.5f, 0.4f, 0.5f, 0.75f));
        }
        scene.spare = NewSolidTexture(4, 4, ColorRGBAf(0.9f, 0.8f, 0.1f, 1.0f));
        GUILayer* layer = camera.QueryComponent<GUILayer>();
        for (int frame = 0; frame < 2; ++frame)
        {
            ClearTo(0, 0, 0, 1);
            layer->Render();
        }

        const std::vector<GUITexture*> drawn = c.change(scene);
        ClearTo(0, 0, 0, 1);
        layer->Render();
        const std::vector<std::array<uint8_t, 4>> actual = ReadFrame();

        ClearTo(0, 0, 0, 1);
        const Rectf cameraRect = camera.QueryComponent<Camera>()->GetScreenViewportRect(false);
        for (GUITexture* element : drawn)
            element->RenderGUIElement(cameraRect);
        const std::vector<std::array<uint8_t, 4>> expected = ReadFrame();
        int differing = 0, lit = 0;
        for (size_t i = 0; i < actual.size(); ++i)
        {
            lit += expected[i][0] + expected[i][1] + expected[i][2] != 0 ? 1 : 0;
            for (int k = 0; k < 4; ++k)
                differing += std::abs(actual[i][k] - expected[i][k]) > 1 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lit, 100); // the oracle drew something

        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectWithChecks(gameObject);
        m_GameObjects.clear();
        GUILayer::GetRegisteredElementCount();
    }
}

TEST_F(GUITexturePixelTest, ABatchSplitsBeforeItsIndicesPassSixteenBits)
{
    Texture2D* texture = NewSolidTexture(4, 4, ColorRGBAf(1, 1, 1, 1));
    LoadGUIPixelMatrix();
    // Each quad through Add, or the short way for plain quads of the gathered texture (Add when
    // that refuses, as the GUI texture does).
    const struct
    {
        const char* name;
        bool shortWay;
    } ways[] = {{"Add", false}, {"plain quads of the gathered texture", true}};
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        GUITextureBatch batch;
        const int quads = 16400; // 65,600 vertices: more than one chunk's 16-bit indices reach
        const GfxDeviceStats before = m_Device->GetFrameStats();
        for (int i = 0; i < quads; ++i)
        {
            const Rectf screen(static_cast<float>(i % 60), 2.0f, 2.0f, 2.0f);
            if (!way.shortWay || !batch.AddPlainQuadOfGatheredTexture(screen, kAsIs))
                batch.Add(screen, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, kAsIs, nullptr);
        }
        // The first chunk went out when the next quad might not have fitted.
        const int firstChunkQuads = (m_Device->GetFrameStats().triangles - before.triangles) / 2;
        EXPECT_LE(firstChunkQuads * 4, 65520);
        EXPECT_GT(firstChunkQuads * 4 + kGUINineSliceVertices, 65520);
        batch.Flush();
        // Every quad drawn, in two chunks.
        EXPECT_EQ(batch.GetDrawnBatchCount(), 2u);
        EXPECT_EQ(m_Device->GetFrameStats().drawCalls - before.drawCalls, 2);
        EXPECT_EQ(m_Device->GetFrameStats().triangles - before.triangles, 2 * quads);
        EXPECT_EQ(batch.GetQuadCount(), 0u);
        // The quads of the first chunk were drawn too (white over the fixture's black).
        ExpectColor(ReadPixel(1, kSize - 3), {255, 255, 255, 255}, 3);
        ClearTo(0, 0, 0, 1);
    }
}

TEST_F(GUITexturePixelTest, ARunWrittenIntoTheDynamicBufferDrawsWhatDrawGUITextureDraws)
{
    Texture2D* pattern = NewTexture(4, 4, [](int x, int y) { return ColorRGBAf(x / 3.0f, y / 3.0f, 0.5f, (x + y) % 2 ? 1.0f : 0.5f); });
    Texture2D* solid = NewSolidTexture(4, 4, ColorRGBAf(0.2f, 0.9f, 0.4f, 0.75f));
    LoadGUIPixelMatrix();
    // Twelve quads of the pattern (a nine-slice among them), then two of another texture; each
    // quad is drawn over the previous ones.
    struct Quad
    {
        Texture2D* texture;
        Rectf screen;
        int border;
    };
    std::vector<Quad> quads;
    for (int i = 0; i < 12; ++i)
        quads.push_back({pattern, Rectf(2.0f + 3.3f * i, 1.5f + 2.1f * i, 14.0f, 9.0f), i == 7 ? 2 : 0});
    quads.push_back({solid, Rectf(20.0f, 20.0f, 10.0f, 10.0f), 0});
    quads.push_back({solid, Rectf(24.0f, 3.0f, 6.0f, 20.0f), 1});
    const ColorRGBA32 tint(110, 128, 140, 200);
    for (const Quad& q : quads)
        DrawGUITexture(q.screen, q.texture, Rectf(0, 0, 1, 1), q.border, q.border, q.border, q.border, tint, nullptr);
    const std::vector<std::array<uint8_t, 4>> expected = ReadFrame();

    // Room for no quad, for fewer than the run (it moves into the batch's storage at the fourth
    // quad, or at the nine-slice), for the run exactly and for more.
    for (size_t room : {size_t(0), size_t(3), size_t(7), size_t(12), size_t(40)})
    {
        SCOPED_TRACE(room);
        ClearTo(0, 0, 0, 1);
        GUITextureBatch batch;
        batch.WriteNextRunIntoDynamicBuffer(room);
        for (const Quad& q : quads)
        {
            const bool plain = q.border == 0 && q.texture == batch.GetTexture();
            if (!plain || !batch.AddPlainQuadOfGatheredTexture(q.screen, tint))
                batch.Add(q.screen, q.texture, Rectf(0, 0, 1, 1), q.border, q.border, q.border, q.border, tint, nullptr);
        }
        batch.Flush();
        EXPECT_EQ(batch.GetDrawnBatchCount(), 2u);
        const std::vector<std::array<uint8_t, 4>> actual = ReadFrame();
        int differing = 0;
        for (size_t i = 0; i < actual.size(); ++i)
            for (int c = 0; c < 4; ++c)
                differing += std::abs(actual[i][c] - expected[i][c]) > 1 ? 1 : 0;
        EXPECT_EQ(differing, 0);
        // The request is for one run: the next one is gathered in the storage, and the buffer is
        // free for other callers after the flush.
        EXPECT_FALSE(m_Device->GetDynamicVBO()->IsChunkOpen());
    }
}

TEST_F(GUITexturePixelTest, ACameraFrameClearsToItsBackgroundAndDrawsItsGUILayer)
{
    GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr);
    m_GameObjects.push_back(&cameraObject);
    Camera* camera = cameraObject.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    GameObject& element = CreateGameObject("Element", "Transform", "GUITexture", nullptr);
    m_GameObjects.push_back(&element);
    element.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.5f, 0.5f, 0.0f));
    element.QueryComponent<Transform>()->SetLocalScale(Vector3f(0.5f, 0.5f, 1.0f));
    element.QueryComponent<GUITexture>()->SetTexture(NewSolidTexture(4, 4, ColorRGBAf(1, 0, 0, 1)));

    camera->Render(Camera::kRenderFlagSetRenderTarget);
    // The camera covers x 0..32: blue there, the element red in its middle (8..24); the right
    // half keeps the fixture's black.
    ExpectColor(ReadPixel(2, 2), {0, 0, 255, 255}, 2);
    ExpectColor(ReadPixel(16, 32), {255, 0, 0, 255}, 3);
    ExpectColor(ReadPixel(16, 4), {0, 0, 255, 255}, 2);
    ExpectColor(ReadPixel(48, 32), {0, 0, 0, 255});
}

TEST_F(GUITexturePixelTest, TheSoftwareCursorIsDrawnAtTheMouseMinusItsHotSpot)
{
    // Bottom half red, top half blue, 8 x 8; hot spot (2, 3), mouse at (20, 30): the texture's
    // top-left corner at (18, 33) in window pixels, so it covers x 18..26 and y 25..33.
    Texture2D* cursor = NewTexture(8, 8, [](int, int y) { return y < 4 ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 0, 1, 1); });
    GetCursorManager().SetCursor(cursor, 2.0f, 3.0f);
    InputManager* input = static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(input, nullptr);
    m_Objects.push_back(input);
    SetGameManager(kInputManagerSlot, input);
    input->SetMousePosition(20.0f, 30.0f);
    const Matrix4x4f projectionBefore = MakeOrtho(kSize, kSize);
    m_Device->SetProjectionMatrix(projectionBefore);
    CursorManager::DrawSoftwareCursor();
    ExpectColor(ReadPixel(18, 32), {0, 0, 255, 255}, 3);
    ExpectColor(ReadPixel(25, 26), {255, 0, 0, 255}, 3);
    ExpectColor(ReadPixel(17, 30), {0, 0, 0, 255});
    ExpectColor(ReadPixel(20, 33), {0, 0, 0, 255});
    ExpectColor(ReadPixel(20, 24), {0, 0, 0, 255});
    // The device's matrices are as they were.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m_Device->GetProjectionMatrix()[i], projectionBefore.GetPtr()[i]) << i;
    SetGameManager(kInputManagerSlot, nullptr);
    CleanupCursorManager();
}
} // namespace

// A draw of the built-in material whose every fragment comes out with alpha 1 (an opaque texture
// under vertex alphas of 128 and more) is made without blending, and gives the pixels, colour
// and alpha, that the same draw blended gives (the oracle: a material of the same shader, which
// always blends); any other draw blends. Over a frame of changing colour and alpha, so that a
// blend that leaves something of the frame shows.
TEST_F(GUITexturePixelTest, OpaqueDrawsOfTheBuiltinMaterialSkipBlendingAndGiveTheBlendedPixels)
{
    Mirel::Material* blended = Mirel::Material::CreateMaterial(*m_Shader, 13);
    m_Objects.push_back(blended);
    Texture2D* opaque = NewTexture(4, 4, [](int x, int y) { return ColorRGBAf(x / 3.0f, y / 3.0f, 0.6f, 1.0f); });
    Texture2D* oneTexel = NewSolidTexture(1, 1, ColorRGBAf(0.3f, 0.8f, 0.1f, 1.0f));
    oneTexel->SetFilterMode(1);
    Texture2D* almost = NewTexture(4, 4, [](int x, int y) { return ColorRGBAf(x / 3.0f, y / 3.0f, 0.6f, x == 2 && y == 1 ? 0.99f : 1.0f); });
    struct Case
    {
        const char* name;
        Texture2D* texture;
        uint8_t alpha;
        bool blends;
    } const cases[] = {
        {"opaque texture, alpha 255", opaque, 255, false},
        {"opaque texture, alpha 128", opaque, 128, false},
        {"opaque texture, alpha 127", opaque, 127, true},
        {"one texel, bilinear", oneTexel, 200, false},
        {"one texel below opaque", almost, 255, true},
    };
    std::vector<Texture2D*> bands;
    for (int band = 0; band < 8; ++band)
        bands.push_back(NewSolidTexture(1, 1, ColorRGBAf(band / 7.0f, 0.5f, 1 - band / 7.0f, band / 8.0f)));
    const auto background = [&] {
        ClearTo(0, 0, 0, 0);
        LoadGUIPixelMatrix();
        for (int band = 0; band < 8; ++band)
            DrawGUITextureSimple(Rectf(band * 8.0f, 0, 8, kSize), bands[band], ColorRGBA32(128, 128, 128, 128), blended);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Rectf rect(6.0f, 9.0f, 50.0f, 41.0f);
        const ColorRGBA32 tint(120, 128, 140, c.alpha);
        background();
        DrawGUITexture(rect, c.texture, 0, 0, 0, 0, tint, blended);
        const std::vector<std::array<uint8_t, 4>> expected = ReadFrame();
        for (bool batched : {false, true})
        {
            SCOPED_TRACE(batched ? "batched" : "plain");
            background();
            if (batched)
            {
                GUITextureBatch batch;
                batch.Add(rect, c.texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(128, 128, 128, 255), nullptr);
                batch.Add(rect, c.texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, tint, nullptr);
                batch.Flush();
                // (The first quad lies under the second: only a blended second one shows it.)
                if (c.blends)
                    continue;
            }
            else
                DrawGUITexture(rect, c.texture, 0, 0, 0, 0, tint, nullptr);
            EXPECT_EQ(gles().IsEnabled(GL_BLEND) == GL_TRUE, c.blends);
            const std::vector<std::array<uint8_t, 4>> actual = ReadFrame();
            int differing = 0;
            for (size_t i = 0; i < actual.size(); ++i)
                differing += actual[i] != expected[i] ? 1 : 0;
            EXPECT_EQ(differing, 0);
        }
    }
}
