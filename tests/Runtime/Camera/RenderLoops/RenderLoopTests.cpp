// The render-loop dispatch with real shaders, materials, renderers and a camera on the device
// that accepts fixed-function passes: one render object per renderer and material (the default
// material for an empty slot), the split at queue 2500, nodes with a non-finite inverse scale
// left out, the sort value by the camera's sort mode, the replacement-shader drawing's choice of
// subshaders by tag and its drawing order, and the lightmap keywords and bindings of one object.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopTestHooks.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "External/quelvar/Library/GrabPasses.h"
#include "External/quelvar/Library/IntShader.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SurfaceRecordingDevice.h"
#include "tests/Support/CombinerDevice.h"
#include "tests/Support/TestRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
const char kQueue2500[] = "Shader \"Test/Queue2500\" { SubShader { Tags { \"Queue\" = \"Geometry+500\" \"RenderType\" = \"Opaque\" } Pass { } } }";
const char kQueue2501[] = "Shader \"Test/Queue2501\" { SubShader { Tags { \"Queue\" = \"Geometry+501\" \"RenderType\" = \"Transparent\" } Pass { } } }";
const char kNoRenderType[] = "Shader \"Test/NoRenderType\" { SubShader { Pass { } } }";
const char kCutout[] = "Shader \"Test/Cutout\" { SubShader { Tags { \"RenderType\" = \"TransparentCutout\" } Pass { } } }";
// Two passes for opaque materials, one for transparent ones.
const char kReplacement[] = "Shader \"Test/Replacement\" {"
                            " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } Pass { } }"
                            " SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { } } }";

// Records each draw: its name, the subset and the device's world matrix translation.
struct DrawRecord
{
    std::string renderer;
    int subset;
    float worldX;
    bool operator==(const DrawRecord& other) const { return renderer == other.renderer && subset == other.subset && worldX == other.worldX; }
};

class DrawRecordingRenderer : public TestRenderer
{
public:
    DrawRecordingRenderer(MemLabelId label, ObjectCreationMode mode) : TestRenderer(label, mode) {}
    void Render(int subsetIndex, const Quelvar::ChannelAssigns&) override
    {
        if (draws != nullptr)
            draws->push_back({name, subsetIndex, GetGfxDevice().GetWorldMatrix()[12]});
    }
    std::vector<DrawRecord>* draws = nullptr;
};

class RenderLoopTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        m_SavedDevice = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        ShaderAssetTest::SetUp();
        InheritMessageHandlersOnce();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        m_SavedCurrentCamera = GetRenderManager().GetCurrentCamera();
        GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_GameObjects.push_back(&cameraObject);
        m_Camera = cameraObject.QueryComponent<Camera>();
        m_Loop = CreateRenderLoop(*m_Camera);
    }
    void TearDown() override
    {
        DeleteRenderLoop(m_Loop);
        GetRenderManager().SetCurrentCamera(m_SavedCurrentCamera);
        for (GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        GetScene().ApplyPendingRemovals();
        ShaderAssetTest::TearDown();
        SetGfxDevice(m_SavedDevice);
    }

    Mirel::Material* Material(const char* shaderText) { return MakeMaterial(*MakeShader(shaderText)); }

    // A renderer at position whose slots draw the materials (null: an empty slot).
    DrawRecordingRenderer& NewRenderer(const std::string& name, const Vector3f& position, const std::vector<Mirel::Material*>& materials)
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        m_GameObjects.push_back(&gameObject);
        void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(DrawRecordingRenderer));
        DrawRecordingRenderer* renderer = new (memory) DrawRecordingRenderer(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(renderer);
        renderer->name = name;
        renderer->draws = &m_Draws;
        gameObject.AddComponentInternal(renderer);
        renderer->SetMaterialCount(static_cast<int>(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(static_cast<int>(i), Renderer::MaterialReference(materials[i]));
        return *renderer;
    }

    // A visible node as the culler makes it, with the renderer's current transform cache.
    static VisibleNode NodeOf(BaseRenderer& renderer)
    {
        renderer.GetWorldBounds();
        VisibleNode node;
        static_cast<RendererTransformCache&>(node) = renderer.GetTransformInfo();
        node.renderer = &renderer;
        node.lodFade = 0.999f;
        return node;
    }

    GfxDevice* m_SavedDevice = nullptr;
    Camera* m_Camera = nullptr;
    Camera* m_SavedCurrentCamera = nullptr;
    RenderLoop* m_Loop = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<DrawRecord> m_Draws;
};

// Keeps the sRGB write state and whether the cached combiners were forgotten since the flag was
// cleared, which the plain null device does not.
class LoopStateDevice : public CombinerDevice
{
public:
    void SetSRGBWrite(bool on) override { sRGBWrite = on; }
    bool GetSRGBWrite() override { return sRGBWrite; }
    void InvalidateTextureCombiners() override { combinersForgotten = true; }
    bool sRGBWrite = false;
    bool combinersForgotten = false;
};

class CountingRenderable : public Renderable
{
public:
    void RenderRenderable(int) override { ++calls; }
    int calls = 0;
};

std::vector<int> Queues(const RenderObjectList& objects)
{
    std::vector<int> queues;
    for (const RenderObject& object : objects)
        queues.push_back(object.queue);
    return queues;
}
} // namespace

TEST_F(RenderLoopTest, OneRenderObjectPerMaterialSplitAtQueue2500)
{
    Mirel::Material* opaque = Material(kQueue2500);
    Mirel::Material* transparent = Material(kQueue2501);
    DrawRecordingRenderer& renderer = NewRenderer("three", Vector3f(0, 0, 10), {opaque, transparent, nullptr});
    renderer.SetLightmapIndex(7);
    VisibleNodes nodes = {NodeOf(renderer)};

    DoRenderLoop(*m_Loop, Camera::kRenderPathVertexLit, nodes);

    ASSERT_EQ(Queues(m_Loop->opaqueObjects), (std::vector<int> {2500, 2000}));
    ASSERT_EQ(Queues(m_Loop->transparentObjects), (std::vector<int> {2501}));
    const RenderObject& first = m_Loop->opaqueObjects[0];
    EXPECT_EQ(first.material, opaque);
    EXPECT_EQ(first.shader, opaque->GetShader());
    EXPECT_EQ(first.materialIndex, 0);
    EXPECT_EQ(first.subsetIndex, 0);
    EXPECT_EQ(first.lightmapIndex, 7);
    EXPECT_EQ(first.staticBatchKey, 0);
    EXPECT_EQ(first.visibleNode, &nodes[0]);
    const RenderObject& empty = m_Loop->opaqueObjects[1];
    EXPECT_EQ(empty.material, Mirel::Material::GetDefaultMaterial()) << "an empty slot draws with the default material";
    EXPECT_EQ(empty.materialIndex, 2);
    EXPECT_EQ(empty.subsetIndex, 2);
    EXPECT_EQ(m_Loop->transparentObjects[0].material, transparent);
    EXPECT_EQ(m_Loop->transparentObjects[0].materialIndex, 1);

    // The next dispatch starts both lists afresh.
    nodes.clear();
    DoRenderLoop(*m_Loop, Camera::kRenderPathForward, nodes);
    EXPECT_TRUE(m_Loop->opaqueObjects.empty());
    EXPECT_TRUE(m_Loop->transparentObjects.empty());
}

// A camera with nothing to draw (no visible renderer, no renderable: one that draws only its GUI
// layer) does not run the drawing loops, but leaves the same state behind as when they run over a
// renderable that draws nothing: keywords, matrices, sRGB writes, combiners and the drawing hook.
TEST_F(RenderLoopTest, ALoopWithNothingToDrawLeavesWhatTheDrawingLoopsLeave)
{
    LoopStateDevice device;
    SetGfxDevice(&device);
    m_Camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    const int shadowsOff = GetShaderKeywordIndex("SHADOWS_OFF");
    const int shadowsScreen = GetShaderKeywordIndex("SHADOWS_SCREEN");
    struct After
    {
        ShaderKeywordSet keywords;
        Matrix4x4f view, world;
        bool sRGBWrite, combinersForgotten;
        int hookCalls, renderableCalls;
    };
    const auto run = [&](int renderingPath, bool withRenderable) {
        // A state unlike the one the loops leave.
        EnableShaderKeyword(shadowsScreen);
        DisableShaderKeyword(shadowsOff);
        Matrix4x4f elsewhere;
        elsewhere.SetTranslate(Vector3f(9, 8, 7));
        device.SetViewMatrix(elsewhere);
        device.SetWorldMatrix(elsewhere);
        device.SetSRGBWrite(true);
        device.combinersForgotten = false;
        int hookCalls = 0;
        SetRenderLoopHookForTests([](Camera&, void* calls) { ++*static_cast<int*>(calls); }, &hookCalls);
        CountingRenderable renderable;
        if (withRenderable)
            GetRenderManager().AddRenderable(2000, &renderable);
        VisibleNodes none;
        DoRenderLoop(*m_Loop, renderingPath, none);
        GetRenderManager().RemoveRenderable(&renderable);
        SetRenderLoopHookForTests(nullptr, nullptr);
        return After { GetCurrentShaderKeywords(), Matrix4x4f(device.GetViewMatrix()), Matrix4x4f(device.GetWorldMatrix()),
                       device.sRGBWrite, device.combinersForgotten, hookCalls, renderable.calls };
    };
    for (int renderingPath : { static_cast<int>(Camera::kRenderPathVertexLit), static_cast<int>(Camera::kRenderPathForward) })
    {
        SCOPED_TRACE(renderingPath == Camera::kRenderPathForward ? "forward" : "vertex lit");
        const After drawn = run(renderingPath, true);
        const After empty = run(renderingPath, false);
        EXPECT_EQ(drawn.renderableCalls, 1);
        EXPECT_EQ(empty.keywords, drawn.keywords);
        EXPECT_EQ(empty.keywords.IsEnabled(shadowsOff), renderingPath == Camera::kRenderPathForward);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(empty.view[i], drawn.view[i]) << "view entry " << i;
            EXPECT_EQ(empty.view[i], m_Camera->GetWorldToCameraMatrix()[i]) << "view entry " << i;
            EXPECT_EQ(empty.world[i], drawn.world[i]) << "world entry " << i;
            EXPECT_EQ(empty.world[i], Matrix4x4f::identity[i]) << "world entry " << i;
        }
        EXPECT_EQ(empty.sRGBWrite, drawn.sRGBWrite);
        EXPECT_FALSE(empty.sRGBWrite);
        EXPECT_EQ(empty.combinersForgotten, drawn.combinersForgotten);
        EXPECT_EQ(empty.hookCalls, drawn.hookCalls);
        EXPECT_EQ(empty.hookCalls, 1);
    }
    DisableShaderKeyword(shadowsScreen);
}

TEST_F(RenderLoopTest, ANodeWithANonFiniteInverseScaleIsNotDrawn)
{
    Mirel::Material* opaque = Material(kQueue2500);
    DrawRecordingRenderer& renderer = NewRenderer("r", Vector3f(0, 0, 10), {opaque});
    struct Case
    {
        const char* name;
        float invScale;
        size_t objects;
    };
    const Case cases[] = {
        {"unit", 1.0f, 1},
        {"tiny scale", 1e30f, 1},
        {"zero scale", std::numeric_limits<float>::infinity(), 0},
        {"negative infinity", -std::numeric_limits<float>::infinity(), 0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VisibleNodes nodes = {NodeOf(renderer)};
        nodes[0].invScale = c.invScale;
        DoRenderLoop(*m_Loop, Camera::kRenderPathVertexLit, nodes);
        EXPECT_EQ(m_Loop->opaqueObjects.size(), c.objects);
    }
}

TEST_F(RenderLoopTest, TheCamerasSortModeChoosesViewDepthOrDistance)
{
    Mirel::Material* material = Material(kQueue2501);
    // Seen from the origin along +z: near is in front at depth 10 (distance² 100), far is off to
    // the side at depth 5 (distance² 425).
    DrawRecordingRenderer& near = NewRenderer("near", Vector3f(0, 0, 10), {material});
    DrawRecordingRenderer& side = NewRenderer("side", Vector3f(20, 0, 5), {material});
    struct Case
    {
        const char* name;
        int sortMode;
        bool orthographic;
        bool byDepth;
    };
    const Case cases[] = {
        {"by projection, perspective", 0, false, false},
        {"by projection, orthographic", 0, true, true},
        {"perspective mode on an orthographic camera", 1, true, false},
        {"orthographic mode on a perspective camera", 2, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Camera->SetTransparencySortMode(c.sortMode);
        m_Camera->SetOrthographic(c.orthographic);
        VisibleNodes nodes = {NodeOf(near), NodeOf(side)};
        DoRenderLoop(*m_Loop, Camera::kRenderPathForward, nodes);
        ASSERT_EQ(m_Loop->transparentObjects.size(), 2u);
        EXPECT_EQ(m_Loop->sortByDepth, c.byDepth);
        const RenderObject& a = m_Loop->transparentObjects[0];
        const RenderObject& b = m_Loop->transparentObjects[1];
        EXPECT_FLOAT_EQ(a.sortDistance, c.byDepth ? -10.0f : -100.0f);
        EXPECT_FLOAT_EQ(b.sortDistance, c.byDepth ? -5.0f : -425.0f);
        EXPECT_FLOAT_EQ(a.viewDepth, 10.0f);
        EXPECT_FLOAT_EQ(b.viewDepth, 5.0f);
    }
}

TEST_F(RenderLoopTest, ReplacementDrawingMatchesSubshadersByTag)
{
    Shader* replacement = MakeShader(kReplacement);
    Mirel::Material* opaque = Material(kQueue2500);
    Mirel::Material* transparent = Material(kQueue2501);
    Mirel::Material* untyped = Material(kNoRenderType);
    Mirel::Material* cutout = Material(kCutout);
    DrawRecordingRenderer& far = NewRenderer("far", Vector3f(1, 0, 30), {transparent, opaque});
    DrawRecordingRenderer& near = NewRenderer("near", Vector3f(2, 0, 10), {opaque, untyped, cutout, transparent});
    VisibleNodes nodes = {NodeOf(far), NodeOf(near)};
    const Matrix4x4f& worldToCamera = m_Camera->GetWorldToCameraMatrix();

    struct Item
    {
        std::string renderer;
        int materialIndex;
        int subShader;
        bool operator==(const Item& other) const { return renderer == other.renderer && materialIndex == other.materialIndex && subShader == other.subShader; }
    };
    struct Case
    {
        const char* name;
        const char* tag;
        std::vector<Item> items;
    };
    const Case cases[] = {
        // Opaque materials take subshader 0, transparent ones 1; nearest first within each.
        {"RenderType", "RenderType", {{"near", 0, 0}, {"far", 1, 0}, {"near", 3, 1}, {"far", 0, 1}}},
        {"tag names ignore case", "rendertype", {{"near", 0, 0}, {"far", 1, 0}, {"near", 3, 1}, {"far", 0, 1}}},
        {"empty tag: every material, first subshader", "",
         {{"near", 0, 0}, {"near", 1, 0}, {"near", 2, 0}, {"near", 3, 0}, {"far", 0, 0}, {"far", 1, 0}}},
        {"a tag no shader has", "LightMode", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<ReplacementItem> items;
        CollectReplacementItems(nodes, *replacement, c.tag, worldToCamera, items);
        std::vector<Item> actual;
        for (const ReplacementItem& item : items)
        {
            actual.push_back({static_cast<DrawRecordingRenderer*>(item.visibleNode->renderer)->name, item.materialIndex, item.subShaderIndex});
            EXPECT_EQ(item.shader, replacement);
            EXPECT_EQ(item.material, ResolveRenderMaterial(*item.visibleNode->renderer, item.materialIndex));
        }
        EXPECT_EQ(actual, c.items);
    }

    // Drawing: every pass of the chosen subshader, at the node's world matrix, in item order.
    GetRenderManager().SetCurrentCamera(m_Camera);
    RenderWithReplacement(nodes, *replacement, "RenderType");
    const std::vector<DrawRecord> expected = {{"near", 0, 2}, {"near", 0, 2}, {"far", 1, 1}, {"far", 1, 1}, {"near", 3, 2}, {"far", 0, 1}};
    EXPECT_EQ(m_Draws, expected);
}

TEST_F(RenderLoopTest, LightmapKeywordsAndBindingsOfOneObject)
{
    LightmapSettings* settings = static_cast<LightmapSettings*>(CreateObjectOfClass(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(settings);
    Texture2D* main = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(main);
    Texture2D* indirect = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(indirect);
    ASSERT_NE(main->GetTextureID(), 0u);
    LightmapSettings::LightmapList lightmaps(2);
    lightmaps[0].m_Lightmap = PPtr<Texture2D>(main);
    lightmaps[0].m_IndirectLightmap = PPtr<Texture2D>(indirect);
    lightmaps[1].m_IndirectLightmap = PPtr<Texture2D>(indirect); // no main texture
    settings->SetLightmaps(lightmaps);

    const int on = GetShaderKeywordIndex("LIGHTMAP_ON"), off = GetShaderKeywordIndex("LIGHTMAP_OFF");
    const int dirOn = GetShaderKeywordIndex("DIRLIGHTMAP_ON"), dirOff = GetShaderKeywordIndex("DIRLIGHTMAP_OFF");
    struct Case
    {
        const char* name;
        bool withSettings;
        int index;
        int mode;
        bool lightmapped;
        bool directional;
    };
    const Case cases[] = {
        {"not lightmapped (255)", true, 255, kSingleLightmapsMode, false, false},
        {"no index (-1)", true, -1, kSingleLightmapsMode, false, false},
        {"single lightmaps", true, 0, kSingleLightmapsMode, true, false},
        {"directional lightmaps", true, 0, kDirectionalLightmapsMode, true, true},
        {"an entry without its main texture", true, 1, kDirectionalLightmapsMode, false, false},
        {"past the list", true, 2, kSingleLightmapsMode, false, false},
        {"no lightmap settings", false, 0, kSingleLightmapsMode, false, false},
    };
    // The registry builds the built-in tables; the lookups below need them.
    Quelvar::PropertyName::Init("mirel_LightmapST");
    int slot = -1;
    ASSERT_TRUE(FindBuiltinTextureParam("mirel_LightmapThird", slot));
    int stSlot = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("mirel_LightmapST", stSlot));
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Start from the opposite state, so that every keyword must be switched.
        for (int keyword : {on, dirOn})
            c.lightmapped ? DisableShaderKeyword(keyword) : EnableShaderKeyword(keyword);
        for (int keyword : {off, dirOff})
            c.lightmapped ? EnableShaderKeyword(keyword) : DisableShaderKeyword(keyword);
        values.SetVectorParam(stSlot, 0, 0, 0, 0);
        settings->SetLightmapsMode(c.mode);

        const Vector4f scaleOffset(0.5f, 0.25f, 0.125f, 0.75f);
        EXPECT_EQ(SetupObjectLightmaps(c.withSettings ? settings : nullptr, c.index, scaleOffset, true), c.lightmapped);

        const ShaderKeywordSet& keywords = GetCurrentShaderKeywords();
        EXPECT_EQ(keywords.IsEnabled(on), c.lightmapped);
        EXPECT_EQ(keywords.IsEnabled(off), !c.lightmapped);
        EXPECT_EQ(keywords.IsEnabled(dirOn), c.lightmapped && c.directional);
        EXPECT_EQ(keywords.IsEnabled(dirOff), !(c.lightmapped && c.directional));
        const float* st = values.GetVectorParam(stSlot);
        EXPECT_EQ(std::vector<float>(st, st + 4), c.lightmapped ? (std::vector<float> {0.5f, 0.25f, 0.125f, 0.75f}) : (std::vector<float> {0, 0, 0, 0}));
        if (c.lightmapped)
        {
            EXPECT_EQ(values.GetTextureRecord(slot).texture, GetBlackTexture()) << "a missing third texture binds black";
            const Matrix4x4f& matrix = values.GetMatrixParam(kShaderMatLightmapMatrix);
            EXPECT_FLOAT_EQ(matrix.Get(0, 0), 0.5f);
            EXPECT_FLOAT_EQ(matrix.Get(1, 1), 0.25f);
            EXPECT_FLOAT_EQ(matrix.Get(0, 3), 0.125f);
            EXPECT_FLOAT_EQ(matrix.Get(1, 3), 0.75f);
            EXPECT_FLOAT_EQ(matrix.Get(2, 2), 1.0f);
        }
    }
    int mainSlot = -1, indirectSlot = -1;
    ASSERT_TRUE(FindBuiltinTextureParam("mirel_Lightmap", mainSlot));
    ASSERT_TRUE(FindBuiltinTextureParam("mirel_LightmapInd", indirectSlot));
    SetupObjectLightmaps(settings, 0, Vector4f(1, 1, 0, 0), false);
    EXPECT_EQ(values.GetTextureRecord(mainSlot).texture, main->GetTextureID());
    EXPECT_EQ(values.GetTextureRecord(indirectSlot).texture, indirect->GetTextureID());
    for (int keyword : {on, off, dirOn, dirOff})
        DisableShaderKeyword(keyword);
}

TEST_F(RenderLoopTest, TheDepthTextureDrawsTheVisibleListWithTheRenderTypeSubshaders)
{
    const bool hadPool = GetRenderBufferManager() != nullptr;
    InitializeRenderBufferManager();
    gGraphicsCaps.shaderLevel = 20;
    gGraphicsCaps.hasRenderToTexture = true;
    // The camera's own lists go to the forward loop, which draws both slots after the depth
    // texture's draws.
    gGraphicsCaps.reservedFlag2 = true;
    // The null device makes no surfaces: the temporary cannot be created on it (logged), but it
    // is still handed out and drawn into.
    LogCapture log;
    NewRenderer("drawn", Vector3f(0, 0, 10), {Material(kQueue2500), Material(kNoRenderType)});
    Renderer::UpdateAllQueued();
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureModeDepth);
    const int property = Quelvar::PropertyName::Init("_CameraDepthTexture");

    // Without the shader in the name registry the depth texture draws nothing: only the
    // camera's own draws of both slots.
    m_Camera->Cull();
    m_Camera->Render(0);
    const std::vector<DrawRecord> ownDraws = m_Draws;
    EXPECT_EQ(ownDraws.size(), 2u);
    m_Draws.clear();

    MakeShader("Shader \"Hidden/Camera-DepthTexture\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }");
    m_Camera->Cull();
    m_Camera->Render(0);
    // Only the slot whose shader has an opaque RenderType is drawn into the depth texture, before
    // the camera's own draws.
    std::vector<DrawRecord> expected = {{"drawn", 0, 0}};
    expected.insert(expected.end(), ownDraws.begin(), ownDraws.end());
    EXPECT_EQ(m_Draws, expected);
    const Quelvar::TexEnv* environment = Quelvar::GetGlobalProperties().GetTexEnvProperty(property);
    ASSERT_NE(environment, nullptr);
    EXPECT_NE(environment->GetBindingTexture(), 0u);
    EXPECT_EQ(GetRenderingDepth(), 0);

    m_Camera->SetDepthTextureMode(0);
    if (!hadPool)
        CleanupRenderBufferManager();
}

namespace
{
// Grab passes copy the screen through the current camera into textures of the pool: the default
// grab every time (its previous texture goes back), a named grab once per name until the render
// loop's cleanup returns them all. Applied here on a device that hands out surfaces and records
// its grabs.
TEST_F(RenderLoopTest, GrabPassesCopyTheScreenIntoPoolTexturesUntilTheCleanup)
{
    const bool hadPool = GetRenderBufferManager() != nullptr;
    InitializeRenderBufferManager();
    RenderBufferManager& pool = *GetRenderBufferManager();
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.npotSupport = 1;
    gGraphicsCaps.hasNPOTRenderTextures = true;
    gGraphicsCaps.reservedFlag18 = true; // screen grabs
    gGraphicsCaps.maxRenderTextureSize = 4096;
    for (bool& format : gGraphicsCaps.supportsRenderTextureFormat)
        format = true;
    Mirel::Material* material = Material("Shader \"Test/Grabs\" { SubShader {"
                                         " GrabPass { } GrabPass { \"_Named\" } GrabPass { \"_Named\" } GrabPass { } Pass { } } }");
    ASSERT_EQ(material->GetShader()->GetShader()->GetSubShader(0).GetPassCount(), 5);
    GfxDevice& shaderDevice = GetGfxDevice(); // made the pass's combiners, deletes them
    SurfaceRecordingDevice device;
    SetGfxDevice(&device);
    const int defaultName = Quelvar::PropertyName::Init("_GrabTexture");
    const int named = Quelvar::PropertyName::Init("_Named");
    auto boundTo = [](int property) {
        const Quelvar::TexEnv* environment = Quelvar::GetGlobalProperties().FindTexEnv(property);
        return environment != nullptr ? environment->GetTexture() : TextureID(0);
    };

    // Without a current camera nothing is taken or copied.
    GetRenderManager().SetCurrentCamera(nullptr);
    EXPECT_EQ(material->SetPass(0), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 0u);
    EXPECT_TRUE(device.grabs.empty());

    GetRenderManager().SetCurrentCamera(m_Camera);
    const std::vector<int> screen = {0, 0, 480, 320};
    struct Step
    {
        const char* name;
        int pass;
        size_t grabs, taken; // after the pass
        int property;        // the global texture it binds
    };
    const Step steps[] = {
        {"the default grab copies the screen", 0, 1, 1, defaultName},
        {"a named grab copies it into a texture of its own", 1, 2, 2, named},
        {"the same name again reuses that copy", 2, 2, 2, named},
        {"the default grab again copies anew, its previous texture back in the pool", 3, 3, 2, defaultName},
        {"a normal pass grabs nothing", 4, 3, 2, -1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        const Quelvar::ChannelAssigns* channels = material->SetPass(step.pass);
        EXPECT_EQ(device.grabs.size(), step.grabs);
        EXPECT_EQ(pool.GetTakenCount(), step.taken);
        if (step.property < 0)
        {
            EXPECT_NE(channels, nullptr);
            continue;
        }
        EXPECT_EQ(channels, nullptr) << "a grab pass draws nothing";
        EXPECT_EQ(device.grabs.back(), screen);
        EXPECT_NE(boundTo(step.property), 0u);
    }
    EXPECT_NE(boundTo(defaultName), boundTo(named));

    // The grabbed texture is sampled through the camera's projection: T x projection, with
    // texture generation 3.
    const Quelvar::TexEnv* environment = Quelvar::GetGlobalProperties().FindTexEnv(defaultName);
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->GetTexGenMode(), 3);
    Matrix4x4f expected = Matrix4x4f::identity;
    expected.Get(0, 0) = expected.Get(1, 1) = expected.Get(2, 2) = 0.5f;
    expected.Get(0, 3) = expected.Get(1, 3) = expected.Get(2, 3) = 0.5f;
    expected.MultiplyInPlace(m_Camera->GetProjectionMatrix());
    float actual[16];
    bool identity = true;
    environment->GetMatrix(nullptr, actual, identity);
    EXPECT_FALSE(identity);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "element " << i;

    // The cleanup returns every grab texture; a named grab after it copies the screen again.
    CleanupRenderLoop(*m_Loop);
    EXPECT_EQ(pool.GetTakenCount(), 0u);
    material->SetPass(1);
    EXPECT_EQ(device.grabs.size(), 4u);
    EXPECT_EQ(pool.GetTakenCount(), 1u);

    // A level load destroys the pool's textures: the grabs forget theirs, and the next cleanup
    // releases nothing it no longer has.
    Quelvar::ResetGrabTextures();
    pool.Cleanup();
    {
        LogCapture log;
        CleanupRenderLoop(*m_Loop);
        EXPECT_EQ(log.Count(), 0u);
    }
    // The textures made on the recording device went with the pool's cleanup.
    SetGfxDevice(&shaderDevice);
    if (!hadPool)
        CleanupRenderBufferManager();
}
} // namespace

namespace
{
// A level's shader that takes its grab pass from a shader the data does not hold (and falls back
// to it): the fallback is reported, the subshader that needed the grab is dropped, and the camera
// draws the object with the next subshader, taking no grab texture.
TEST_F(RenderLoopTest, AShaderNamingAMissingGrabShaderDrawsWithoutTheGrab)
{
    const bool hadPool = GetRenderBufferManager() != nullptr;
    InitializeRenderBufferManager();
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.npotSupport = 1;
    gGraphicsCaps.reservedFlag18 = true;
    // The missing fallback is printed on the console, not logged.
    testing::internal::CaptureStdout();
    Mirel::Material* material = Material("Shader \"Test/Uses Missing Grab\" {"
                                         " SubShader { UsePass \"Hidden/Missing-Grab/GRAB\" Pass { } }"
                                         " SubShader { Pass { } }"
                                         " Fallback \"Hidden/Missing-Grab\" }");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Shader 'Test/Uses Missing Grab': fallback shader 'Hidden/Missing-Grab' not found"),
              std::string::npos);
    ASSERT_EQ(material->GetShader()->GetShader()->GetSubShaderCount(), 1);
    NewRenderer("drawn", Vector3f(0, 0, 10), {material});
    Renderer::UpdateAllQueued();
    m_Camera->Cull();
    m_Camera->Render(0);
    EXPECT_EQ(m_Draws, (std::vector<DrawRecord>{{"drawn", 0, 0}}));
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
    if (!hadPool)
        CleanupRenderBufferManager();
}
} // namespace
