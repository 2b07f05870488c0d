// The camera's skybox: the material taken from an enabled Skybox component on the camera or else
// from the render settings, the component's stored form, nothing drawn for other clear flags,
// the far-scaled cube and the infinite-far projection (perspective and orthographic), the
// six-pass face sequence through the dynamic vertex buffer versus the whole cube per pass in
// immediate mode, and the device matrices restored afterwards.
#include "Runtime/Camera/Skybox.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The three shaders differ only in their number of passes, because that number decides how the sky
// is drawn: six passes give one face each, one or two give the whole cube in every pass.
const char kOnePass[] = "Shader \"Test/SkyOne\" { SubShader { Pass { } } }";
const char kTwoPass[] = "Shader \"Test/SkyTwo\" { SubShader { Pass { } Pass { } } }";
const char kSixPass[] = "Shader \"Test/SkySix\" { SubShader { Pass { } Pass { } Pass { } Pass { } Pass { } Pass { } } }";

// Keeps each drawn chunk's vertices.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    // Hands out the storage of m_Chunk, filled with zeros, and treats it as SkyboxVertex rows
    // whatever the mask says, so the test checks the recorded mask separately. The unnamed last
    // pointer is never written. The pointer handed out holds only until the next Reserve, which
    // may reallocate the chunk.
    bool Reserve(uint32_t channelMask, uint32_t vertexCount, uint32_t, DynamicVBORenderMode mode, void** outVertices, void**) override
    {
        masks.push_back(channelMask);
        modes.push_back(mode);
        m_Chunk.assign(vertexCount, SkyboxVertex {});
        *outVertices = m_Chunk.data();
        return true;
    }
    // Cuts the chunk down to the vertices really written, so a caller that reserves more than it
    // fills does not leave zero rows in the recorded draw.
    void Release(uint32_t vertexCount, uint32_t) override { m_Chunk.resize(vertexCount); }
    // Stores a copy, since the next Reserve overwrites m_Chunk. The expected order is Reserve,
    // Release, Draw, once for each face.
    void Draw(const Quelvar::ChannelAssigns&) override { draws.push_back(m_Chunk); }

    std::vector<uint32_t> masks;
    std::vector<DynamicVBORenderMode> modes;
    std::vector<std::vector<SkyboxVertex>> draws;

private:
    std::vector<SkyboxVertex> m_Chunk;
};

// Records the immediate-mode quads and the matrices set while drawing.
class SkyboxRecordingDevice : public CombinerDevice
{
public:
    // The buffer is a member that Forget assigns over and does not replace, so a pointer taken
    // earlier still refers to the same object.
    DynamicVBO* GetDynamicVBO() override { return &vbo; }
    // Opens a new, empty vertex list for each begin. ImmediateVertex appends to the last list, so
    // a begin must come before the first vertex.
    void ImmediateBegin(GfxPrimitiveType type) override
    {
        begins.push_back(type);
        immediate.emplace_back();
    }
    // Holds the coordinate until the next ImmediateVertex compares it with the position. u and v
    // stay zero here, which is why immediate rows are compared without them.
    void ImmediateTexCoordAll(float x, float y, float z) override { m_TexCoord = { x, y, z, 0, 0 }; }
    void ImmediateVertex(float x, float y, float z) override
    {
        // The texture coordinate is the direction: it must equal the position.
        EXPECT_EQ(m_TexCoord.x, x);
        EXPECT_EQ(m_TexCoord.y, y);
        EXPECT_EQ(m_TexCoord.z, z);
        immediate.back().push_back({ x, y, z, 0, 0 });
    }
    // Records the matrix and still passes it on, because the tests later read the current matrix
    // back from the device to see that it was restored. The projection setter below does the same.
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        worlds.push_back(matrix);
        CombinerDevice::SetWorldMatrix(matrix);
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        projections.push_back(matrix);
        CombinerDevice::SetProjectionMatrix(matrix);
    }
    // Empties the records only. The current matrices in the base device stay as they are, so a
    // test can set its own, call this, and still expect them back after the draw.
    void Forget()
    {
        vbo = RecordingDynamicVBO();
        begins.clear();
        immediate.clear();
        worlds.clear();
        projections.clear();
    }

    RecordingDynamicVBO vbo;
    std::vector<GfxPrimitiveType> begins;
    std::vector<std::vector<SkyboxVertex>> immediate;
    std::vector<Matrix4x4f> worlds, projections;

private:
    SkyboxVertex m_TexCoord {};
};

// The size is compared first, so the loop reads just count rows from expected, which must hold at
// least that many. Floats are compared exactly, since the vertices should arrive as plain copies
// of the table.
bool SameRows(const std::vector<SkyboxVertex>& rows, const SkyboxVertex* expected, size_t count, bool withUV)
{
    if (rows.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (rows[i].x != expected[i].x || rows[i].y != expected[i].y || rows[i].z != expected[i].z ||
            (withUV && (rows[i].u != expected[i].u || rows[i].v != expected[i].v)))
            return false;
    return true;
}

class SkyboxTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        InheritMessageHandlersOnce();
        // The device is static and outlives a single test, so its records carry over from one to
        // the next. The Forget at the end of SetUp drops them, along with whatever the setup
        // itself caused to be recorded.
        static SkyboxRecordingDevice device;
        m_Device = &device;
        SetGfxDevice(m_Device);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        m_Settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID(RenderSettings), 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        // Must be read before the slot is overwritten on the next line, as TearDown puts this
        // manager back.
        m_PreviousSettings = FindGameManager(kRenderSettingsSlot);
        SetGameManager(kRenderSettingsSlot, m_Settings);
        m_CameraObject = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // Three different, non-zero coordinates make the translation easy to recognise in the
        // recorded world matrix.
        m_CameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_Camera->SetNear(0.5f);
        m_Camera->SetFar(200.0f);
        m_Device->Forget();
    }
    void TearDown() override
    {
        DestroyGameObjectHierarchy(*m_CameraObject);
        // The slot gets its earlier manager back before the settings are deleted, so it never
        // points at a destroyed object.
        SetGameManager(kRenderSettingsSlot, m_PreviousSettings);
        DeleteObjectImmediate(m_Settings);
        ShaderAssetTest::TearDown();
    }

    SkyboxRecordingDevice* m_Device = nullptr;
    RenderSettings* m_Settings = nullptr;
    GameManager* m_PreviousSettings = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(SkyboxTest, MaterialComesFromTheRenderSettingsAndOnlySkyboxClearsDrawIt)
{
    // Neither a component nor a settings material exists yet, and the draw that follows must cope
    // with finding no material.
    EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), nullptr);
    m_Camera->RenderSkybox();
    EXPECT_TRUE(m_Device->begins.empty());

    Mirel::Material* material = MakeMaterial(*MakeShader(kOnePass));
    m_Settings->SetSkyboxMaterial(material);
    EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), material);
    // A material is set by now, so the clear flags alone can be what stops the drawing. With a
    // one-pass shader a drawn sky would show up as an entry in begins.
    for (int flags : { Camera::kSolidColor, Camera::kDepthOnly, Camera::kDontClear })
    {
        m_Camera->SetClearFlags(flags);
        m_Camera->RenderSkybox();
        EXPECT_TRUE(m_Device->begins.empty()) << flags;
    }
    m_Camera->SetClearFlags(Camera::kSkybox);
    m_Camera->RenderSkybox();
    EXPECT_EQ(m_Device->begins.size(), 1u);
}

TEST_F(SkyboxTest, PassCountChoosesFacesOrWholeCube)
{
    struct Case
    {
        const char* shader;
        size_t vboDraws, immediateDraws;
    };
    const Case cases[] = { { kOnePass, 0, 1 }, { kTwoPass, 0, 2 }, { kSixPass, 6, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shader);
        m_Device->Forget();
        DrawSkybox(*MakeMaterial(*MakeShader(c.shader)), *m_Camera);
        ASSERT_EQ(m_Device->vbo.draws.size(), c.vboDraws);
        for (size_t face = 0; face < c.vboDraws; ++face)
        {
            // The cube table has 24 rows, four for each face, and pass i draws face i: face 5
            // covers rows 20 to 23.
            EXPECT_TRUE(SameRows(m_Device->vbo.draws[face], &kSkyboxCube[face * 4], 4, true)) << face;
            EXPECT_EQ(m_Device->vbo.masks[face], (1u << 0) | (1u << 3));
            EXPECT_EQ(m_Device->vbo.modes[face], kDrawQuads);
        }
        // Asserted, not just expected, because the loop below indexes both lists up to this count.
        ASSERT_EQ(m_Device->immediate.size(), c.immediateDraws);
        for (size_t pass = 0; pass < c.immediateDraws; ++pass)
        {
            EXPECT_EQ(m_Device->begins[pass], kPrimitiveQuads);
            // One begin carries all six quads, 24 vertices, in table order, and a two-pass shader
            // repeats the full set for its second pass.
            EXPECT_TRUE(SameRows(m_Device->immediate[pass], kSkyboxCube, 24, false));
        }
    }
}

TEST_F(SkyboxTest, InfiniteFarProjectionAndFarScaledCube)
{
    GfxDevice& device = GetGfxDevice();
    // Neither saved matrix is the identity, so a draw that merely reset the device to identity
    // would fail the restore checks at the end.
    Matrix4x4f before;
    before.SetTranslate(Vector3f(7, 8, 9));
    device.SetWorldMatrix(before);
    Matrix4x4f beforeProjection;
    beforeProjection.SetScale(Vector3f(2, 3, 4));
    device.SetProjectionMatrix(beforeProjection);

    Mirel::Material* material = MakeMaterial(*MakeShader(kOnePass));
    for (bool orthographic : { false, true })
    {
        SCOPED_TRACE(orthographic);
        m_Camera->SetOrthographic(orthographic);
        // Drops the matrices the test has just set, so that front() below is the first one set by
        // the draw itself.
        m_Device->Forget();
        DrawSkybox(*material, *m_Camera);
        ASSERT_GE(m_Device->projections.size(), 1u);
        ASSERT_GE(m_Device->worlds.size(), 1u);
        const Matrix4x4f& projection = m_Device->projections.front();
        // The orthographic case starts from the identity and the perspective one from the camera's
        // projection with a near plane of 0.005, a hundredth of the camera's 0.5. Elements 10, 11
        // and 14 are then the same for both.
        Matrix4x4f expected = orthographic ? Matrix4x4f::identity : m_Camera->GetProjectionMatrixWithNear(0.005f);
        expected[10] = -0.999999f;
        expected[11] = -1.0f;
        // In perspective, a point at z = -0.005 gets depth -0.005 / 0.005 = -1, the near plane. At
        // z = -2000 it gets about 1999.988 / 2000 = 0.999994, still below 1, so the distant cube
        // is not clipped by a far plane.
        expected[14] = 0.005f * -1.999999f;
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(projection[i], expected[i]) << i;
        const Matrix4x4f& world = m_Device->worlds.front();
        // The scale of 2000 is ten times the camera's far distance of 200. Elements 12 to 14 hold
        // the camera's position (1, 2, 3), which keeps the cube centred on the viewer.
        const float expectedWorld[16] = { 2000, 0, 0, 0, 0, 2000, 0, 0, 0, 0, 2000, 0, 1, 2, 3, 1 };
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(world[i], expectedWorld[i]) << i;
        // Restored afterwards.
        EXPECT_EQ(std::memcmp(device.GetWorldMatrix(), before.GetPtr(), sizeof(float) * 16), 0);
        // Compared byte for byte, unlike the tolerant checks above: the earlier matrix has to come
        // back unchanged, not recomputed.
        EXPECT_EQ(std::memcmp(device.GetProjectionMatrix(), beforeProjection.GetPtr(), sizeof(float) * 16), 0);
    }
}
TEST_F(SkyboxTest, AnEnabledSkyboxComponentWithAMaterialReplacesTheRenderSettingsOne)
{
    Mirel::Material* settingsMaterial = MakeMaterial(*MakeShader(kOnePass));
    m_Settings->SetSkyboxMaterial(settingsMaterial);
    struct Case
    {
        const char* name;
        bool enabled;
        int material; // 0 none, 1 a live material, 2 a material destroyed since
        bool own;     // the component's material is the camera's
    };
    const Case cases[] = {
        { "enabled with a material", true, 1, true },
        { "disabled", false, 1, false },
        { "enabled without a material", true, 0, false },
        { "enabled, its material destroyed", true, 2, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case adds its own component and destroys it at the end of the loop body, so no case
        // sees the switch or material of the one before.
        Skybox* skybox = static_cast<Skybox*>(AddComponentChecked(*m_CameraObject, ClassID(Skybox), nullptr, nullptr));
        ASSERT_NE(skybox, nullptr);
        Mirel::Material* own = nullptr;
        if (c.material != 0)
        {
            // Six passes here against one in the settings' shader, so the way the sky is drawn
            // reveals which material was used.
            own = Mirel::Material::CreateMaterial(*MakeShader(kSixPass), 0);
            skybox->SetMaterial(own);
            if (c.material == 2)
            {
                // Deleted while the component still refers to it: the lookup must then fall back
                // to the settings' material. Clearing own also keeps the end of the loop from
                // deleting it twice.
                DeleteObjectWithLabel(own);
                own = nullptr;
            }
        }
        skybox->SetEnabled(c.enabled);
        EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), c.own ? own : settingsMaterial);
        // The material found is the one drawn: six faces for the component's, one cube for the
        // settings'.
        m_Device->Forget();
        m_Camera->RenderSkybox();
        EXPECT_EQ(m_Device->vbo.draws.size(), c.own ? 6u : 0u);
        EXPECT_EQ(m_Device->immediate.size(), c.own ? 0u : 1u);
        // The component goes before its material, so a live component is not left referring to a
        // deleted one.
        DestroyObjectWithChecks(skybox);
        if (own != nullptr)
            DeleteObjectWithLabel(own);
    }
    // No component, no settings material: nothing.
    m_Settings->SetSkyboxMaterial(nullptr);
    EXPECT_EQ(GetCameraSkyboxMaterial(*m_Camera), nullptr);
}

TEST_F(SkyboxTest, TheComponentStoresItsSwitchAndMaterialReference)
{
    using namespace TransferTest;
    Skybox* skybox = static_cast<Skybox*>(CreateObjectOfClass(ClassID(Skybox), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(skybox, nullptr);
    skybox->Reset();
    EXPECT_EQ(skybox->GetMaterial(), nullptr);
    Mirel::Material* material = MakeMaterial(*MakeShader(kOnePass));
    skybox->SetMaterial(material);
    skybox->SetEnabled(false);
    dynamic_array<uint8_t> written;
    WriteObjectToVector(*skybox, written, 0);
    // Game object (none), the switch padded to 4, the material reference (in memory: its
    // instance ID, then path ID 0).
    StreamBuilder expected;
    // 20 bytes in all: 8 for the game object reference, 1 for the switch, 3 of padding and 8 for
    // the material reference.
    expected.I32(0).I32(0).U8(0).Pad().I32(material->GetInstanceID()).I32(0);
    EXPECT_TRUE(SameBytes(expected.Get(), ToBytes(written)));

    Skybox* read = static_cast<Skybox*>(CreateObjectOfClass(ClassID(Skybox), 0, kMemBaseObject, kCreateObjectDefault));
    // Read into a second object, so the values checked can only come from the bytes. The same
    // material pointer comes back because its instance ID still names a live object.
    ReadObjectFromVector(*read, written, 0);
    EXPECT_FALSE(read->GetEnabled());
    EXPECT_EQ(read->GetMaterial(), material);
    DeleteObjectWithLabel(read);
    DeleteObjectWithLabel(skybox);
}
} // namespace
