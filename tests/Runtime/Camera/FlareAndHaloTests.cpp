// Lens flares and halos on a device that records its dynamic-buffer chunks: the flare slots and
// camera arrays, the fade with a ray test standing in for the physics manager (out at half the
// speed in, layers 1 and 2 never change, a fixed step without a frame clock, a directional
// light seen only when it lies in front of the camera), the image
// rectangles of each texture layout, the quads' corners, colours and texture coordinates, the
// drawing through the built-in flare shader; the halo records, the 21-vertex strip, the fade
// near the camera, the culling and the 3120 cap, and the halo manager as a renderable.
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "External/quelvar/State/PropertySheet.h"
#include "tests/Runtime/Camera/RenderLayers/GUITextureShaderTestSupport.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Keeps each drawn chunk's bytes, mask, mode and count.
class ChunkRecordingVBO : public DynamicVBO
{
public:
    bool Reserve(uint32_t channelMask, uint32_t vertexCount, uint32_t, DynamicVBORenderMode mode, void** outVertices, void**) override
    {
        if (refuse)
            return false;
        m_Mask = channelMask;
        m_Mode = mode;
        m_Bytes.assign(static_cast<size_t>(vertexCount) * 24, 0);
        *outVertices = m_Bytes.data();
        return true;
    }
    void Release(uint32_t vertexCount, uint32_t) override
    {
        m_Bytes.resize(static_cast<size_t>(vertexCount) * 24);
        m_LastChunkVertices = vertexCount;
    }
    void Draw(const Quelvar::ChannelAssigns&) override { draws.push_back({ m_Mask, m_Mode, m_Bytes }); }

    struct Chunk
    {
        uint32_t mask;
        DynamicVBORenderMode mode;
        std::vector<uint8_t> bytes;
    };
    std::vector<Chunk> draws;
    bool refuse = false;

private:
    uint32_t m_Mask = 0;
    DynamicVBORenderMode m_Mode = kDrawQuads;
    std::vector<uint8_t> m_Bytes;
};

class ChunkRecordingDevice : public CombinerDevice
{
public:
    DynamicVBO* GetDynamicVBO() override { return &vbo; }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        views.push_back(matrix);
        CombinerDevice::SetViewMatrix(matrix);
    }
    ChunkRecordingVBO vbo;
    std::vector<Matrix4x4f> views;
};

template<class Vertex>
std::vector<Vertex> VerticesOf(const ChunkRecordingVBO::Chunk& chunk)
{
    std::vector<Vertex> out(chunk.bytes.size() / sizeof(Vertex));
    std::memcpy(out.data(), chunk.bytes.data(), out.size() * sizeof(Vertex));
    return out;
}

bool SameMatrix(const float* a, const Matrix4x4f& b)
{
    return std::memcmp(a, b.GetPtr(), sizeof(float) * 16) == 0;
}

// Answers every ray test of the flare fade with the configured hit and keeps the rays.
class RayTestPhysics : public GlobalGameManager
{
public:
    RayTestPhysics(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return ClassID(PhysicsManager); }
    bool RaycastAny(const Ray& ray, float distance, int layerMask) override
    {
        rays.push_back({ ray, distance, layerMask });
        return hit;
    }
    struct Cast
    {
        Ray ray;
        float distance;
        int mask;
    };
    std::vector<Cast> rays;
    bool hit = false;
};

class FlareAndHaloTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        InheritMessageHandlersOnce();
        SetGfxDevice(&m_Device);
        m_FlareShader = CreateBuiltinShaderForTest(102, "Internal-Flare.shader", true);
        m_HaloShader = CreateBuiltinShaderForTest(105, "Internal-Halo.shader", true);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 100, 100));
        m_CameraObject = &CreateGameObject("Eye", "Transform", "Camera", "FlareLayer", nullptr);
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_SavedCurrent = GetRenderManager().GetCurrentCamera();
        GetRenderManager().SetCurrentCamera(m_Camera);
        for (int slot : { kPhysicsManagerSlot, kTimeManagerSlot })
            m_SavedManagers.push_back(FindGameManager(slot));
        SetGameManager(kTimeManagerSlot, nullptr);
        m_Physics = new (MIREL_MALLOC(kMemBaseObject, sizeof(RayTestPhysics))) RayTestPhysics(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(m_Physics);
        SetGameManager(kPhysicsManagerSlot, m_Physics);
    }
    void TearDown() override
    {
        FlareManager& flares = GetFlareManager();
        for (int handle : m_Handles)
            flares.DeleteFlare(handle);
        DestroyGameObjectHierarchy(*m_CameraObject);
        DeleteObjectImmediate(m_Physics);
        SetGameManager(kPhysicsManagerSlot, m_SavedManagers[0]);
        SetGameManager(kTimeManagerSlot, m_SavedManagers[1]);
        GetRenderManager().SetCurrentCamera(m_SavedCurrent);
        DeleteObjectWithLabel(m_FlareShader);
        DeleteObjectWithLabel(m_HaloShader);
        ShaderAssetTest::TearDown();
    }

    // A flare slot that the test frees at its end.
    int NewFlare(int32_t asset, const Vector3f& position, bool directional, uint32_t layers)
    {
        FlareManager& flares = GetFlareManager();
        const int handle = flares.AddFlare();
        m_Handles.push_back(handle);
        flares.UpdateFlare(handle, asset, position, directional, 1.0f, ColorRGBAf(1, 1, 1, 1), layers, 6u);
        return handle;
    }
    float BrightnessOf(int handle) const { return (*GetFlareManager().GetBrightness(*m_Camera))[handle]; }
    Flare* NewFlareAsset(int layout, Texture* texture, const std::vector<Flare::Element>& elements)
    {
        Flare* flare = static_cast<Flare*>(CreateObjectOfClass(ClassID(Flare), 0, kMemBaseObject, kCreateObjectDefault));
        Adopt(flare);
        flare->SetTextureLayout(layout);
        flare->SetTexture(texture);
        flare->SetUseFog(false);
        flare->SetElements(elements);
        return flare;
    }
    Texture2D* NewTexture(int width, int height)
    {
        Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
        Adopt(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        return texture;
    }

    ChunkRecordingDevice m_Device;
    Shader* m_FlareShader = nullptr;
    Shader* m_HaloShader = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    Camera* m_SavedCurrent = nullptr;
    RayTestPhysics* m_Physics = nullptr;
    std::vector<GameManager*> m_SavedManagers;
    std::vector<int> m_Handles;
};

TEST_F(FlareAndHaloTest, FlareSlotsAreReusedAndEveryCameraHasOneBrightnessPerSlot)
{
    FlareManager& flares = GetFlareManager();
    ASSERT_NE(flares.GetBrightness(*m_Camera), nullptr);
    const int a = NewFlare(0, Vector3f(0, 0, 10), false, 1u);
    const int b = NewFlare(0, Vector3f(0, 0, 10), false, 1u);
    EXPECT_EQ(flares.GetBrightness(*m_Camera)->size(), flares.GetFlares().size());
    EXPECT_TRUE(flares.GetFlares()[b].used);
    EXPECT_EQ(flares.GetFlares()[b].ignoreLayers, 6u);
    flares.RenderFlares();
    EXPECT_GT(BrightnessOf(a), 0.0f);

    // A freed slot is the next one handed out, its brightness zeroed.
    flares.DeleteFlare(a);
    EXPECT_FALSE(flares.GetFlares()[a].used);
    EXPECT_EQ(flares.AddFlare(), a);
    EXPECT_TRUE(flares.GetFlares()[a].used);
    EXPECT_EQ(BrightnessOf(a), 0.0f);

    // A camera added later starts at zero everywhere; one that leaves has no array.
    GameObject& other = CreateGameObject("Other", "Transform", "Camera", "FlareLayer", nullptr);
    const Camera& otherCamera = *other.QueryComponent<Camera>();
    ASSERT_NE(flares.GetBrightness(otherCamera), nullptr);
    EXPECT_EQ(*flares.GetBrightness(otherCamera), std::vector<float>(flares.GetFlares().size(), 0.0f));
    other.QueryComponent<FlareLayer>()->SetEnabled(false);
    EXPECT_EQ(flares.GetBrightness(otherCamera), nullptr);
    DestroyGameObjectHierarchy(other);
}

TEST_F(FlareAndHaloTest, FlaresFadeInAndOutAtHalfSpeedWithTheRayTest)
{
    TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(time);
    SetGameManager(kTimeManagerSlot, time);
    time->ResetTime();
    time->SetTime(0.125);
    ASSERT_FLOAT_EQ(time->GetDeltaTime(), 0.125f);

    m_CameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -5));
    // In front of the camera (it looks along +z) on layer 0, and lights on layers 1 and 2.
    const int seen = NewFlare(0, Vector3f(0, 0, 5), false, 1u << 0);
    const int layer1 = NewFlare(0, Vector3f(0, 0, 5), false, 1u << 1);
    const int layer2 = NewFlare(0, Vector3f(0, 0, 5), false, 1u << 2);

    // Step 3 x 0.125 in, half that out.
    const struct
    {
        bool hit;
        float expected;
    } frames[] = { { false, 0.375f }, { false, 0.75f }, { false, 1.0f }, { false, 1.0f }, { true, 0.8125f }, { true, 0.625f }, { false, 1.0f },
                   { true, 0.8125f }, { true, 0.625f }, { true, 0.4375f }, { true, 0.25f }, { true, 0.0625f }, { true, 0.0f } };
    for (const auto& frame : frames)
    {
        m_Physics->hit = frame.hit;
        GetFlareManager().RenderFlares();
        EXPECT_FLOAT_EQ(BrightnessOf(seen), frame.expected);
        EXPECT_EQ(BrightnessOf(layer1), 0.0f);
        EXPECT_EQ(BrightnessOf(layer2), 0.0f);
    }
    // One ray per frame (the layer 1 and 2 lights are not tested): from the camera toward the
    // light over its distance, against every layer but 1 and 2.
    ASSERT_EQ(m_Physics->rays.size(), std::size(frames));
    const RayTestPhysics::Cast& cast = m_Physics->rays.back();
    EXPECT_EQ(cast.ray.origin, Vector3f(0, 0, -5));
    EXPECT_EQ(cast.ray.direction, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(cast.distance, 10.0f);
    EXPECT_EQ(cast.mask, static_cast<int>(~6u));

    // A directional flare: its ray runs against the light's rays over 10,000 units. Without a
    // frame clock the step is 3.
    SetGameManager(kTimeManagerSlot, nullptr);
    m_Physics->hit = false;
    const int sun = NewFlare(0, Vector3f(0, 0, -1), true, 1u << 0);
    GetFlareManager().RenderFlares();
    EXPECT_EQ(BrightnessOf(sun), 1.0f);
    EXPECT_EQ(m_Physics->rays.back().ray.direction, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(m_Physics->rays.back().distance, 10000.0f);
    m_Physics->hit = true;
    GetFlareManager().RenderFlares();
    EXPECT_EQ(BrightnessOf(sun), 0.0f);
}

TEST_F(FlareAndHaloTest, ADirectionalFlareIsSeenOnlyWhenTheLightLiesInFrontOfTheCamera)
{
    // The flare of a directional light lies against its rays. One behind the camera projects
    // onto the screen mirrored through the centre; it must neither count as seen nor be drawn.
    Texture2D* texture = NewTexture(4, 4);
    Flare* flare = NewFlareAsset(2, texture, { Flare::Element() });
    const struct Case
    {
        const char* name;
        float cameraYaw;  // degrees about y; 0 looks along +z
        Vector3f rays;    // the light's forward direction
        bool seen;
    } cases[] = {
        { "ahead", 0.0f, Vector3f(0, 0, -1), true },
        { "ahead, off the centre", 0.0f, Vector3f(0.2f, 0.1f, -1), true },
        { "behind", 0.0f, Vector3f(0, 0, 1), false },
        { "behind, off the centre", 0.0f, Vector3f(0.2f, 0.1f, 1), false },
        { "beside", 0.0f, Vector3f(1, 0, 0), false },
        { "ahead of a camera turned around", 180.0f, Vector3f(0, 0, 1), true },
        { "behind a camera turned around", 180.0f, Vector3f(0, 0, -1), false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_CameraObject->QueryComponent<Transform>()->SetLocalEulerAngles(Vector3f(0, c.cameraYaw, 0));
        const int handle = NewFlare(flare->GetInstanceID(), Normalize(c.rays), true, 1u);
        m_Device.vbo.draws.clear();
        const size_t raysBefore = m_Physics->rays.size();
        GetFlareManager().RenderFlares(); // without a frame clock one step fades in fully
        EXPECT_EQ(BrightnessOf(handle), c.seen ? 1.0f : 0.0f);
        EXPECT_EQ(m_Device.vbo.draws.size(), c.seen ? 1u : 0u);
        EXPECT_EQ(m_Physics->rays.size() - raysBefore, c.seen ? 1u : 0u) << "the occlusion ray is cast only for a flare in view";
        GetFlareManager().DeleteFlare(handle);
    }
}

TEST_F(FlareAndHaloTest, ImageRectanglesOfEachTextureLayout)
{
    struct Case
    {
        int layout, image;
        float uMin, uMax, tMin, tMax;
        bool shrinkMinEnds;
    };
    const Case cases[] = {
        { 0, 0, 0.0f, 1.0f, 0.0f, 0.5f, true },      { 0, 1, 0.0f, 0.5f, 0.5f, 0.75f, true },
        { 0, 2, 0.5f, 1.0f, 0.5f, 0.75f, true },     { 0, 3, 0.0f, 0.5f, 0.75f, 1.0f, true },
        { 1, 0, 0.0f, 1.0f, 0.0f, 0.5f, false },     { 1, 1, 0.0f, 0.5f, 0.5f, 0.75f, false },
        { 1, 2, 0.0f, 0.5f, 0.75f, 1.0f, false },    { 1, 3, 0.5f, 0.75f, 0.5f, 0.625f, true },
        { 1, 4, 0.75f, 1.0f, 0.5f, 0.625f, true },   { 1, 5, 0.5f, 0.75f, 0.625f, 0.75f, true },
        { 2, 0, 0.0f, 1.0f, 0.0f, 1.0f, true },      { 3, 0, 0.0f, 0.5f, 0.0f, 0.5f, true },
        { 3, 3, 0.5f, 1.0f, 0.5f, 1.0f, true },      { 5, 5, 0.25f, 0.5f, 0.25f, 0.5f, true },
        // A negative layout reads as layout 0.
        { -1, 1, 0.0f, 0.5f, 0.5f, 0.75f, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " image " << c.image);
        const Flare::ImageRect rect = Flare::GetImageRect(c.layout, c.image);
        EXPECT_FLOAT_EQ(rect.uMin, c.uMin);
        EXPECT_FLOAT_EQ(rect.uMax, c.uMax);
        EXPECT_FLOAT_EQ(rect.tMin, c.tMin);
        EXPECT_FLOAT_EQ(rect.tMax, c.tMax);
        EXPECT_EQ(rect.shrinkMinEnds, c.shrinkMinEnds);
    }
}

TEST_F(FlareAndHaloTest, QuadCornersColoursAndTextureCoordinates)
{
    // 16 x 8 texels: half a texel is 1/32 across and 1/16 down.
    Texture2D* texture = NewTexture(16, 8);
    Flare::Element plain;
    plain.imageIndex = 1;
    plain.position = 0.5f;
    plain.size = 20.0f;
    plain.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    Flare::Element rotated = plain;
    rotated.rotate = true;
    Flare::Element mirrored = plain;
    mirrored.position = 2.0f;
    Flare::Element lit = plain;
    lit.useLightColor = true;
    lit.zoom = true;
    Flare::Element litFaded = lit;
    litFaded.fade = true;
    litFaded.zoom = false;
    Flare* flare = NewFlareAsset(0, texture, { plain, rotated, mirrored, lit, litFaded });

    const ColorRGBAf light(0.5f, 1.0f, 1.0f, 1.0f);
    FlareVertex v[20];
    flare->BuildQuads(Vector3f(0.0f, 2.0f, -10.0f), 0.5f, light, v);

    // e = 20 x -10 x 0.01 = -2; centre halfway to the screen centre: (0, 1).
    const float u0 = 1.0f / 32, u1 = 0.5f - 1.0f / 32, vTop = 1.0f - (0.5f + 1.0f / 16), vBottom = 1.0f - (0.75f - 1.0f / 16);
    const struct
    {
        float x, y, u, v;
    } plainCorners[4] = { { 2, 3, u1, vTop }, { -2, 3, u0, vTop }, { -2, -1, u0, vBottom }, { 2, -1, u1, vBottom } };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, plainCorners[i].x);
        EXPECT_FLOAT_EQ(v[i].y, plainCorners[i].y);
        EXPECT_FLOAT_EQ(v[i].z, -10.0f);
        EXPECT_FLOAT_EQ(v[i].u, plainCorners[i].u);
        EXPECT_FLOAT_EQ(v[i].v, plainCorners[i].v);
        EXPECT_EQ(v[i].color, ColorRGBA32(128, 64, 32, 128)); // element colour x brightness
    }
    // Rotated with the direction (0, 1): a = e x 1.4, b = 0.
    const float r = -2.0f * 1.4f;
    const float rotatedCorners[4][2] = { { 0, 1 - r }, { r, 1 }, { 0, 1 + r }, { -r, 1 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[4 + i].x, rotatedCorners[i][0]) << i;
        EXPECT_FLOAT_EQ(v[4 + i].y, rotatedCorners[i][1]) << i;
    }
    // Position 2 mirrors the element through the screen centre: centre (0, -2).
    EXPECT_FLOAT_EQ(v[8].x, 2.0f);
    EXPECT_FLOAT_EQ(v[8].y, -2.0f + 2.0f);
    EXPECT_FLOAT_EQ(v[10].y, -2.0f - 2.0f);
    // The light's colour without fade keeps full strength; zoom scales the size by the brightness.
    EXPECT_EQ(v[12].color, ColorRGBA32(128, 128, 64, 255));
    EXPECT_FLOAT_EQ(v[12].x, 1.0f);
    EXPECT_FLOAT_EQ(v[12].y, 1.0f + 1.0f);
    EXPECT_EQ(v[16].color, ColorRGBA32(64, 64, 32, 128));

    // At the screen centre the direction is (1, 0): a = 0, b = e x 1.4.
    Flare* centred = NewFlareAsset(3, nullptr, { rotated });
    FlareVertex c[4];
    centred->BuildQuads(Vector3f(0.0f, 0.0f, -10.0f), 1.0f, light, c);
    const float centreCorners[4][2] = { { -r, 0 }, { 0, -r }, { r, 0 }, { 0, r } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(c[i].x, centreCorners[i][0]) << i;
        EXPECT_FLOAT_EQ(c[i].y, centreCorners[i][1]) << i;
    }
    // Without a texture nothing is shrunk: image 1 of layout 3 keeps u [0.5, 1].
    EXPECT_FLOAT_EQ(c[1].u, 0.5f);
    EXPECT_FLOAT_EQ(c[0].u, 1.0f);
    // A texture set later is the one whose half texel shrinks the rectangle.
    centred->SetTexture(texture);
    centred->BuildQuads(Vector3f(0.0f, 0.0f, -10.0f), 1.0f, light, c);
    EXPECT_FLOAT_EQ(c[1].u, 0.5f + 1.0f / 32);
    EXPECT_FLOAT_EQ(c[0].u, 1.0f - 1.0f / 32);
}

TEST_F(FlareAndHaloTest, VisibleFlaresAreDrawnInCameraSpaceThroughTheFlareMaterial)
{
    Texture2D* texture = NewTexture(4, 4);
    Flare::Element element;
    element.size = 10.0f;
    Flare* flare = NewFlareAsset(2, texture, { element, element });
    m_CameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(1, 0, 0));
    const int handle = NewFlare(flare->GetInstanceID(), Vector3f(1, 0, 10), false, 1u);
    GetFlareManager().UpdateFlare(handle, flare->GetInstanceID(), Vector3f(1, 0, 10), false, 0.5f, ColorRGBAf(1, 1, 1, 1), 1u, 6u);
    const Matrix4x4f view = m_Camera->GetWorldToCameraMatrix();
    m_Device.SetViewMatrix(view);
    m_Device.views.clear();

    GetFlareManager().RenderFlares();
    ASSERT_EQ(m_Device.vbo.draws.size(), 1u);
    const ChunkRecordingVBO::Chunk& chunk = m_Device.vbo.draws[0];
    EXPECT_EQ(chunk.mask, (1u << 0) | (1u << 2) | (1u << 3));
    EXPECT_EQ(chunk.mode, kDrawQuads);
    const std::vector<FlareVertex> vertices = VerticesOf<FlareVertex>(chunk);
    ASSERT_EQ(vertices.size(), 8u);
    // The light is 10 units in front: camera-space z -10; brightness 1 x the slot's 0.5.
    EXPECT_FLOAT_EQ(vertices[0].z, -10.0f);
    EXPECT_EQ(vertices[0].color, ColorRGBA32(128, 128, 128, 128));
    EXPECT_EQ(Quelvar::GetGlobalProperties().GetTexEnvProperty(Quelvar::PropertyName::Init("_FlareTexture"))->GetBindingTexture(), texture->GetTextureID());
    // Drawn with the identity view; the camera's view is back afterwards.
    ASSERT_FALSE(m_Device.views.empty());
    EXPECT_TRUE(SameMatrix(m_Device.views.front().GetPtr(), Matrix4x4f::identity));
    EXPECT_TRUE(SameMatrix(m_Device.GetViewMatrix(), view));

    // A refused reservation draws nothing; a flare whose brightness fell to 0 is not drawn.
    m_Device.vbo.draws.clear();
    m_Device.vbo.refuse = true;
    GetFlareManager().RenderFlares();
    EXPECT_TRUE(m_Device.vbo.draws.empty());
    m_Device.vbo.refuse = false;
    m_Physics->hit = true;
    GetFlareManager().RenderFlares(); // the fade-out step of 1.5 reaches 0 at once
    EXPECT_EQ(BrightnessOf(handle), 0.0f);
    EXPECT_TRUE(m_Device.vbo.draws.empty());
}

TEST_F(FlareAndHaloTest, HaloRecordsKeepTheirOrderAndHandles)
{
    HaloManager* halos = static_cast<HaloManager*>(CreateObjectOfClass(ClassID(HaloManager), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(halos);
    EXPECT_EQ(halos->AddHalo(), 1);
    EXPECT_EQ(halos->AddHalo(), 2);
    EXPECT_EQ(halos->AddHalo(), 3);
    const HaloManager::Halo& fresh = halos->GetHalos()[0];
    EXPECT_EQ(fresh.color, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layers, 1u);
    halos->UpdateHalo(2, Vector3f(1, 2, 3), ColorRGBA32(9, 8, 7, 6), 4.0f, 8u);
    halos->UpdateHalo(7, Vector3f(5, 5, 5), ColorRGBA32(1, 1, 1, 1), 1.0f, 1u);
    EXPECT_EQ(halos->GetHalos()[1].position, Vector3f(1, 2, 3));
    EXPECT_EQ(halos->GetHalos()[1].layers, 8u);
    halos->DeleteHalo(2);
    ASSERT_EQ(halos->GetHalos().size(), 2u);
    EXPECT_EQ(halos->GetHalos()[0].handle, 1);
    EXPECT_EQ(halos->GetHalos()[1].handle, 3);
    EXPECT_EQ(halos->AddHalo(), 4);
    halos->DeleteHalo(4);
    halos->DeleteHalo(3);
    EXPECT_EQ(halos->AddHalo(), 2); // the last record's handle + 1
}

TEST_F(FlareAndHaloTest, HaloStripFadeCullingAndCap)
{
    const auto halo = [](float z, float size, uint32_t layers) {
        return HaloManager::Halo { Vector3f(1.0f, 2.0f, z), ColorRGBA32(200, 100, 50, 255), size, 1, layers };
    };
    std::vector<HaloVertex> out(HaloManager::kVerticesPerHalo * 4);
    // Camera space is world space here.
    const std::vector<HaloManager::Halo> halos = { halo(-2.0f, 2.0f, 1u), halo(-4.0f, 2.0f, 1u), halo(-3.0f, 2.0f, 1u), halo(1.0f, 2.0f, 1u),
                                                   halo(-1.0f, 2.0f, 1u), halo(-10.0f, 2.0f, 2u) };
    ASSERT_EQ(HaloManager::BuildStrip(halos, Matrix4x4f::identity, 1u, out.data()), 3);

    // One radius away: (c x 1) >> 8; two radii: full colour; 1.5 radii: k = floor(382.5 - 255 + 0.5) = 128.
    EXPECT_EQ(out[0].color, ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(out[21].color, ColorRGBA32(200, 100, 50, 255));
    EXPECT_EQ(out[42].color, ColorRGBA32(200 * 129 >> 8, 100 * 129 >> 8, 50 * 129 >> 8, 255 * 129 >> 8));
    const HaloVertex* s = &out[21];
    const float t = 2.0f, cz = -4.0f + 0.333f * t;
    const struct
    {
        float x, y, z, u, v;
    } expected[21] = {
        { 1, 2, cz, 0.5f, 0.5f },  { 1, 2, cz, 0.5f, 0.5f }, { -1, 2, -4, 0, 0.5f },    { 1, 2, cz, 0.5f, 0.5f }, { -1, 0, -4, 0, 0 },
        { 1, 2, cz, 0.5f, 0.5f },  { 1, 0, -4, 0.5f, 0 },    { 1, 2, cz, 0.5f, 0.5f },  { 3, 0, -4, 1, 0 },       { 1, 2, cz, 0.5f, 0.5f },
        { 3, 2, -4, 1, 0.5f },     { 1, 2, cz, 0.5f, 0.5f }, { 3, 4, -4, 1, 1 },        { 1, 2, cz, 0.5f, 0.5f }, { 1, 4, -4, 0.5f, 1 },
        { 1, 2, cz, 0.5f, 0.5f },  { -1, 4, -4, 0, 1 },      { 1, 2, cz, 0.5f, 0.5f },  { -1, 2, -4, 0, 0.5f },   { 1, 2, cz, 0.5f, 0.5f },
        { 1, 2, cz, 0.5f, 0.5f },
    };
    for (int i = 0; i < 21; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(s[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(s[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(s[i].z, expected[i].z);
        EXPECT_FLOAT_EQ(s[i].u, expected[i].u);
        EXPECT_FLOAT_EQ(s[i].v, expected[i].v);
    }
    // The layer 2 halo shows with a mask that has its bit.
    EXPECT_EQ(HaloManager::BuildStrip(halos, Matrix4x4f::identity, 2u, out.data()), 1);

    // Only the first 3120 halos are considered.
    std::vector<HaloManager::Halo> many(HaloManager::kMaxHalos, halo(10.0f, 1.0f, 1u));
    many.push_back(halo(-5.0f, 1.0f, 1u));
    std::vector<HaloVertex> room(HaloManager::kVerticesPerHalo * many.size());
    EXPECT_EQ(HaloManager::BuildStrip(many, Matrix4x4f::identity, 1u, room.data()), 0);
    many[0] = halo(-5.0f, 1.0f, 1u);
    EXPECT_EQ(HaloManager::BuildStrip(many, Matrix4x4f::identity, 1u, room.data()), 1);
}

TEST_F(FlareAndHaloTest, TheHaloManagerDrawsAsARenderableOfTheCurrentCamera)
{
    HaloManager* halos = static_cast<HaloManager*>(CreateObjectOfClass(ClassID(HaloManager), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(halos);
    halos->AfterLoad(kAfterLoadFromCode);
    m_CameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
    const int near = halos->AddHalo();
    halos->UpdateHalo(near, Vector3f(0, 0, 0), ColorRGBA32(255, 255, 255, 255), 1.0f, 1u);
    const int hidden = halos->AddHalo();
    halos->UpdateHalo(hidden, Vector3f(0, 0, 0), ColorRGBA32(255, 255, 255, 255), 1.0f, 1u << 4);
    m_Camera->SetCullingMask(~(1u << 4));

    // The manager joined the render manager at queue 3000.
    bool listed = false;
    for (const auto& entry : GetRenderManager().GetRenderables())
        listed = listed || (entry.first == HaloManager::kRenderQueue && entry.second == halos);
    EXPECT_TRUE(listed);

    const Matrix4x4f view = m_Camera->GetWorldToCameraMatrix();
    m_Device.SetViewMatrix(view);
    halos->RenderRenderable(HaloManager::kRenderQueue);
    ASSERT_EQ(m_Device.vbo.draws.size(), 1u);
    EXPECT_EQ(m_Device.vbo.draws[0].mode, kDrawTriangleStrip);
    EXPECT_EQ(m_Device.vbo.draws[0].mask, (1u << 0) | (1u << 2) | (1u << 3));
    const std::vector<HaloVertex> vertices = VerticesOf<HaloVertex>(m_Device.vbo.draws[0]);
    ASSERT_EQ(vertices.size(), 21u);
    EXPECT_FLOAT_EQ(vertices[2].z, -10.0f);
    EXPECT_TRUE(SameMatrix(m_Device.GetViewMatrix(), view));

    DeleteObjectImmediate(halos);
    bool stillListed = false;
    for (const auto& entry : GetRenderManager().GetRenderables())
        stillListed = stillListed || entry.second == static_cast<Renderable*>(halos);
    EXPECT_FALSE(stillListed);
}
} // namespace
