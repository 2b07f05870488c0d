// The forward render loop with real shaders, materials and culled lights on a device that
// accepts fixed-function passes and logs its scissor changes: which passes an object draws by
// light mode, the opaque and transparent pass orders, one additional pass per per-pixel light
// within the light's scissor rectangle, batching of equal consecutive draws, renderables drawn
// between the queues of their pass only, and the shadow bookkeeping (receivers, the main shadow
// light, the shadow keywords) with shadows on and off in the quality settings.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "External/quelvar/Library/Pass.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The passes are numbered in text order, so the base pass is 0 and the additive pass is 1. An
// object with this shader draws once for the base and once more for each additional light that
// reaches it.
const char kBaseAndAdd[] = "Shader \"Test/FwdBaseAdd\" { SubShader {"
                           " Pass { Tags { \"LightMode\" = \"ForwardBase\" } }"
                           " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } } } }";
const char kBaseOnly[] = "Shader \"Test/FwdBase\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } } } }";
// Has the same pass as kBaseOnly under another shader name, which gives PassOrders a second shader
// object with its own instance ID to tell apart in the sort.
const char kBaseOnlyOther[] = "Shader \"Test/FwdBaseOther\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } } } }";
// Has no forward pass at all, so the forward loop can only draw it through the fallback to
// vertex-lit light modes.
const char kVertexLit[] = "Shader \"Test/FwdVertexLit\" { SubShader {"
                          " Pass { Tags { \"LightMode\" = \"Vertex\" } }"
                          " Pass { Tags { \"LightMode\" = \"VertexLM\" } } } }";
// A shadow caster pass is not usable for a colour draw on either path, so an object with this
// shader gets a record but no pass entry.
const char kNoPasses[] = "Shader \"Test/FwdNone\" { SubShader { Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";

// Points at the local log of the Draw call in progress and is null otherwise, so events raised
// during set-up, light creation or teardown are dropped.
std::vector<std::string>* s_ForwardLog = nullptr;

void ForwardNote(const std::string& event)
{
    if (s_ForwardLog != nullptr)
        s_ForwardLog->push_back(event);
}

// Stands in for a mesh renderer: it reports the mesh renderer type so that the batcher treats it
// as one, but notes its name instead of drawing geometry.
class ForwardLoggingRenderer : public BaseRenderer
{
public:
    explicit ForwardLoggingRenderer(std::string n) : BaseRenderer(kRendererMesh), name(std::move(n)) {}
    // The event reads "draw name/subset", for example "draw lit/0". This form appears only for
    // draws that were not merged into a run.
    void Render(int subset, const Quelvar::ChannelAssigns&) override { ForwardNote("draw " + name + "/" + std::to_string(subset)); }
    void RefreshTransformCache() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialInstanceID(int) const override { return 0; }
    std::string name;
};

// Replaces the mesh renderers' multi-item draw while a test runs. Two merged items a and b give
// the single event "batch a b", in the order the batcher passes them; the subset is not noted.
void ForwardRecordRun(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns&)
{
    std::string run = "batch";
    // The downcast holds because the objects these tests put in the list are all made by Add,
    // which creates no other renderer type under kRendererMesh.
    for (size_t i = 0; i < count; ++i)
        run += " " + static_cast<ForwardLoggingRenderer*>(items[i].renderer)->name;
    ForwardNote(run);
}

class ForwardLoggingRenderable : public Renderable
{
public:
    void RenderRenderable(int queue) override { ForwardNote("renderable " + std::to_string(queue)); }
};

// Notes scissor changes in the same log as the draws, so a test can check how the two interleave.
// Each call is still passed on to the base device, which keeps its own scissor state right for
// IsScissorEnabled.
class ScissorLoggingDevice : public CombinerDevice
{
public:
    void SetScissorRect(int x, int y, int width, int height) override
    {
        // Only the size is noted, not the corner. The text after "scissor " therefore starts with
        // the width, which keeps it distinct from "scissor off".
        ForwardNote("scissor " + std::to_string(width) + "x" + std::to_string(height));
        CombinerDevice::SetScissorRect(x, y, width, height);
    }
    void DisableScissor() override
    {
        ForwardNote("scissor off");
        CombinerDevice::DisableScissor();
    }
};

// Builds the surroundings the forward loop needs: a camera with its render loop, a private quality
// settings object, and lists of nodes and objects filled by Add instead of by scene culling. A
// test sets the quality, adds objects and lights, then calls Draw or DrawsOf and compares the
// event log or the loop's records.
class ForwardLoopTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        InheritMessageHandlersOnce();
        // One device serves every test of this fixture in the process, so it outlives each test
        // and whatever refers to it during teardown.
        static ScissorLoggingDevice device;
        SetGfxDevice(&device);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
        // The installed quality settings are remembered so TearDown can put them back; other tests
        // in the process then do not see this fixture's values.
        m_PreviousQuality = FindGameManager(kQualitySettingsSlot);
        SetGameManager(kQualitySettingsSlot, m_Quality);
        // Starts each test with no automatic per-pixel lights and no shadows. Tests that need
        // something else call SetQuality again before drawing.
        SetQuality(0, 0);
        m_CameraObject = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
        // Half a turn about y: the camera looks down world -z.
        m_CameraObject->QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_Loop = CreateRenderLoop(*m_Camera);
        // Runs of equal draws go to this callback, single draws to the renderer's Render, so the
        // log shows which draws were merged.
        SetBatchMultiItemRender(kRendererMesh, &ForwardRecordRun);
        // Render objects keep pointers into m_Nodes, so the vector must not reallocate. With this
        // reserve a test may add up to 16 objects before clearing both lists; a 17th could leave
        // the earlier pointers dangling.
        m_Nodes.reserve(16);
    }
    // Undoes SetUp roughly in reverse: global hooks first, then the loop before its camera, and
    // the renderers once the loop that drew them is gone.
    void TearDown() override
    {
        s_ForwardLog = nullptr;
        SetBatchMultiItemRender(kRendererMesh, &MeshRenderer::RenderMultiple);
        for (Renderable* renderable : m_Renderables)
            GetRenderManager().RemoveRenderable(renderable);
        // A test may have made one of its own lights the main light, so the manager has to let go
        // of it before the light objects are destroyed below.
        if (LightManager* manager = GetLightManager())
            manager->SetMainLight(nullptr);
        DeleteRenderLoop(m_Loop);
        for (GameObject* made : m_MadeObjects)
            DestroyObjectWithChecks(made);
        DestroyGameObjectHierarchy(*m_CameraObject);
        for (ForwardLoggingRenderer* renderer : m_Renderers)
            delete renderer;
        // The slot must point at the previous settings before m_Quality is deleted, or the manager
        // table would hold a dead object.
        SetGameManager(kQualitySettingsSlot, m_PreviousQuality);
        DeleteObjectImmediate(m_Quality);
        ShaderAssetTest::TearDown();
    }
    void SetQuality(int pixelLightCount, int shadows)
    {
        // Works on a copy of the list and writes it back whole. Every level gets the same values,
        // so the result does not depend on which level is current.
        QualitySettings::QualitySettingList levels = m_Quality->GetQualitySettings();
        for (QualitySetting& level : levels)
        {
            level.pixelLightCount = pixelLightCount;
            level.shadows = shadows;
            // Shadows reach 50 units, which places an object at z = -5 inside the range and one at
            // z = -200 outside it.
            level.shadowDistance = 50.0f;
        }
        m_Quality->SetQualitySettings(levels);
    }
    // Each call asks for a shader and a material of its own. Objects that are meant to batch must
    // share the result of one call.
    Mirel::Material* Material(const char* text) { return MakeMaterial(*MakeShader(text)); }
    // An object of a unit box at the position (in front of the camera for negative z).
    RenderObject& Add(const std::string& name, Mirel::Material* material, const Vector3f& position = Vector3f(0, 0, -5), float lodFade = 0.999f)
    {
        // The fixture owns the renderer and deletes it in TearDown, so it stays alive even when a
        // test clears m_Nodes and m_Objects between draws.
        ForwardLoggingRenderer* renderer = new ForwardLoggingRenderer(name);
        m_Renderers.push_back(renderer);
        VisibleNode node;
        node.renderer = renderer;
        node.invScale = 1.0f;
        node.lodFade = lodFade;
        node.worldMatrix.SetTranslate(position);
        node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_Nodes.push_back(node);
        RenderObject object = {};
        object.material = material;
        object.queue = static_cast<int16_t>(material->GetRenderQueue());
        object.lightmapIndex = 255;
        // The squared distance is negated, so nearer objects have the greater value: z = -5 gives
        // -25 and z = -40 gives -1600. The opaque order puts greater values first and so draws
        // near to far; the transparent order is ascending and draws far to near.
        object.sortDistance = -SqrMagnitude(position);
        // Points at the node pushed just above, which relies on the reserve made in SetUp.
        object.visibleNode = &m_Nodes.back();
        object.shader = material->GetShader();
        m_Objects.push_back(object);
        // Callers adjust fields such as the queue through this reference. It should be used before
        // the next Add, because growing the list may move the objects.
        return m_Objects.back();
    }
    Light& AddLight(int type, const Vector3f& position, float range)
    {
        GameObject& gameObject = CreateGameObject("Light", "Transform", "Light", nullptr);
        m_MadeObjects.push_back(&gameObject);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        // The same half turn as the camera's, so a directional light shines the way the camera
        // looks.
        gameObject.QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
        Light& light = *gameObject.QueryComponent<Light>();
        light.SetType(type);
        light.SetRange(range);
        // Important lights are drawn per pixel even with a pixel light count of 0, which is what
        // lets the additional-light test run at that setting. A test that wants the ordinary
        // choice sets the mode back to auto.
        light.SetRenderMode(kLightRenderModeImportant);
        return light;
    }
    // Culls the lights for the camera and draws the list as the dispatch does.
    std::vector<std::string> Draw(bool opaque)
    {
        std::vector<std::string> log;
        // The log is a local variable, so the pointer has to be cleared again before returning.
        s_ForwardLog = &log;
        // The loop reads its view from these fields, and the shadow cull data is built from the
        // camera position stored here, so they are filled before the culling and drawing steps.
        m_Loop->worldToCamera = m_Camera->GetWorldToCameraMatrix();
        m_Loop->renderRect = m_Camera->GetRenderRectangle();
        m_Loop->cameraPosition = m_Camera->GetPosition();
        SetupShadowCullData(*m_Camera, m_Loop->cameraPosition, m_Loop->shadowCullDataStorage);
        m_Loop->shadowCullData = &m_Loop->shadowCullDataStorage;
        // The two passes split the queue range at kRenderQueueTransparentFirst. The range decides
        // which registered renderables are drawn; m_Objects is handed over whole, so a test must
        // add only objects that suit the pass it draws.
        m_Loop->firstQueue = opaque ? 0 : kRenderQueueTransparentFirst;
        m_Loop->endQueue = opaque ? kRenderQueueTransparentFirst : kRenderQueueEnd;
        // The lights culled here are the ones the loop assigns to objects, so the drawing has to
        // happen between this call and EndCullingLights.
        StartCullingLights(GetLightManager(), m_Loop->shadowCullDataStorage, false);
        m_Loop->forwardLoop->PrepareRender(*m_Loop, m_Objects, opaque, false);
        EndCullingLights(GetLightManager());
        s_ForwardLog = nullptr;
        return log;
    }

    // The draws, renderables and batches of Draw, without the scissor changes.
    std::vector<std::string> DrawsOf(bool opaque)
    {
        std::vector<std::string> draws;
        // Searching backwards from position 0 can only match at the start of the event, so this
        // drops both "scissor off" and the sized form, while an object whose name contains the
        // word would be kept.
        for (const std::string& event : Draw(opaque))
            if (event.rfind("scissor", 0) != 0)
                draws.push_back(event);
        return draws;
    }

    QualitySettings* m_Quality = nullptr;
    GameManager* m_PreviousQuality = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    RenderLoop* m_Loop = nullptr;
    std::vector<ForwardLoggingRenderer*> m_Renderers;
    std::vector<GameObject*> m_MadeObjects;
    // Holds the transforms and bounds the render objects point to. It must be cleared together
    // with m_Objects, never alone.
    std::vector<VisibleNode> m_Nodes;
    RenderObjectList m_Objects;
    std::vector<Renderable*> m_Renderables;
};

TEST(ForwardPassUsable, LightModesByPathLightmapsAndAdditionalLights)
{
    using namespace Quelvar;
    // The fields follow the argument order of IsForwardPassUsable, with the expected answer last.
    // softOn with needsSoft covers passes that need soft particles: needing them while they are
    // off rules a pass out whatever its light mode.
    struct Case
    {
        bool softOn, needsSoft;
        int mode;
        bool lightmapped, rgbm, noBasePass, addLights, usable;
    };
    const Case cases[] = {
        // Forward subshader: ALWAYS, FORWARDBASE, and FORWARDADD only with additional lights.
        { true, false, kLightModeAlways, false, false, false, false, true },
        { true, false, kLightModeForwardBase, true, false, false, false, true },
        { true, false, kLightModeForwardAdd, false, false, false, false, false },
        { true, false, kLightModeForwardAdd, false, false, false, true, true },
        { true, false, kLightModeVertex, false, false, false, true, false },
        { true, false, kLightModeShadowCaster, false, false, false, true, false },
        { false, true, kLightModeForwardBase, false, false, false, false, false },
        { true, true, kLightModeForwardBase, false, false, false, false, true },
        // Vertex-lit subshader drawn instead: nothing above VERTEXLMRGBM, lightmap modes by flags.
        { true, false, kLightModeForwardBase, false, false, true, true, false },
        { true, false, kLightModeVertex, false, false, true, false, true },
        { true, false, kLightModeVertex, true, false, true, false, false },
        { true, false, kLightModeVertexLM, true, false, true, false, true },
        { true, false, kLightModeVertexLM, true, true, true, false, false },
        { true, false, kLightModeVertexLMRGBM, true, true, true, false, true },
        { true, false, kLightModeVertexLMRGBM, true, false, true, false, false },
        { true, false, kLightModeAlways, true, true, true, false, true },
        { false, true, kLightModeAlways, false, false, true, false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsForwardPassUsable(c.softOn, c.needsSoft, c.mode, c.lightmapped, c.rgbm, c.noBasePass, c.addLights), c.usable)
            << "mode " << c.mode << " soft " << c.softOn << c.needsSoft << " lm " << c.lightmapped << " rgbm " << c.rgbm << " nobase "
            << c.noBasePass << " add " << c.addLights;
}

TEST_F(ForwardLoopTest, PassOrders)
{
    // One sort key per entry; the trailing number is the object index that the expected orders
    // below refer to. Most rows change only one or two fields from row 4, so a wrong comparison
    // shows up as one misplaced index.
    struct Key
    {
        int16_t queue;
        bool first;
        int16_t lightmap;
        int batchKey;
        int16_t materialIndex;
        int shader; // 0 or 1: which of two shaders
        float distance;
    };
    const Key keys[] = {
        { 2000, true, 1, 0, 0, 0, 5.0f },  // 0
        { 2000, false, 0, 0, 0, 0, 5.0f }, // 1
        { 1000, false, 5, 0, 0, 0, 5.0f }, // 2
        { 2000, true, 0, 0, 1, 0, 5.0f },  // 3
        { 2000, true, 0, 0, 0, 0, 1.0f },  // 4
        { 2000, true, 0, 0, 0, 0, 9.0f },  // 5
        { 2000, true, 0, 7, 3, 0, 5.0f },  // 6
        { 2000, true, 0, 9, 0, 0, 5.0f },  // 7
        { 2000, true, 0, 0, 0, 1, 5.0f },  // 8
    };
    Mirel::Material* materials[2] = { Material(kBaseOnly), Material(kBaseOnlyOther) };
    // Shaders are ordered by instance ID, which depends on creation, so the expected opaque order
    // is worked out at run time. The transparent order needs no such care: entry 8 could only tie
    // with 4 and 5, and their distances of 1 and 9 already separate them from its 5.
    const bool firstShaderLower = materials[0]->GetShader()->GetInstanceID() < materials[1]->GetShader()->GetInstanceID();
    RenderObjectList objects;
    std::vector<ForwardPassEntry> entries;
    for (int i = 0; i < 9; ++i)
    {
        RenderObject object = {};
        object.material = materials[keys[i].shader];
        object.shader = object.material->GetShader();
        object.queue = keys[i].queue;
        object.lightmapIndex = keys[i].lightmap;
        object.staticBatchKey = keys[i].batchKey;
        object.materialIndex = keys[i].materialIndex;
        object.sortDistance = keys[i].distance;
        objects.push_back(object);
        // Only the first-pass flag is set; pass index and light mode stay 0, so they cannot
        // influence the order.
        entries.push_back({ i, keys[i].first ? static_cast<uint32_t>(kForwardFirstPass) : 0u });
    }
    // Sorts a fresh copy for each comparator, so the second check does not start from the result
    // of the first. The comparators see only entries and look up the other keys through the object
    // index.
    auto order = [&](auto less) {
        std::vector<ForwardPassEntry> sorted = entries;
        std::sort(sorted.begin(), sorted.end(), less);
        std::vector<int> indices;
        for (const ForwardPassEntry& e : sorted)
            indices.push_back(e.objectIndex);
        return indices;
    };
    // Within queue 2000, first passes, lightmap 0: the batch keys descending (7 before 6 before
    // the unbatched), then material index, shader, and nearest last.
    const std::vector<int> shaderPair = firstShaderLower ? std::vector<int> { 5, 4, 8 } : std::vector<int> { 8, 5, 4 };
    // Entry 2 leads through its lower queue of 1000. Entries 7 and 6 follow with batch keys 9 and
    // 7; entry 6 comes before objects of material index 0 despite its own index of 3, which shows
    // that the batch key counts first.
    std::vector<int> opaque = { 2, 7, 6 };
    opaque.insert(opaque.end(), shaderPair.begin(), shaderPair.end());
    // Entry 3 is held back by material index 1, entry 0 by lightmap 1, and entry 1 comes last
    // because it is not a first pass, even though its lightmap is 0.
    opaque.insert(opaque.end(), { 3, 0, 1 });
    EXPECT_EQ(order(ForwardOpaqueLess { objects.data() }), opaque);
    // Transparent: distance ascending right after the queue; among the equal distances first
    // passes, lightmap 0, batch keys descending and the material index before the second pass.
    EXPECT_EQ(order(ForwardTransparentLess { objects.data() }), (std::vector<int> { 2, 4, 7, 6, 8, 3, 0, 1, 5 }));
}

TEST_F(ForwardLoopTest, AdditionalLightsDrawOnePassEachInTheirScissor)
{
    SetQuality(0, 0);
    Mirel::Material* material = Material(kBaseAndAdd);
    Add("lit", material, Vector3f(0, 0, -5));
    Add("far", material, Vector3f(0, 0, -40));
    // Both lights are 1 unit from the near object and have range 3, so they reach it. The far
    // object is 35 units further away and gets neither.
    AddLight(kLightPoint, Vector3f(-1, 0, -5), 3.0f);
    AddLight(kLightPoint, Vector3f(1, 0, -5), 3.0f);
    const std::vector<std::string> log = Draw(true);

    const auto& records = m_Loop->forwardLoop->GetObjectRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(m_Loop->forwardLoop->GetLightsBlock(records[0]).addLightCount, 2);
    EXPECT_EQ(m_Loop->forwardLoop->GetLightsBlock(records[1]).addLightCount, 0);
    // The far object has no additional pass entry.
    int farEntries = 0;
    for (const ForwardPassEntry& entry : m_Loop->forwardLoop->GetPassEntries())
        farEntries += entry.objectIndex == 1;
    // The one entry is its base pass, since a ForwardAdd pass is usable only for an object with
    // additional lights.
    EXPECT_EQ(farEntries, 1);

    // Base passes first (the far one is not drawn with the near one: the lights differ), then one
    // additional pass per light, each inside the light's scissor rectangle, which is switched
    // off again after it.
    std::vector<std::string> draws;
    int scissorsOn = 0, scissorsOff = 0;
    for (const std::string& event : log)
    {
        // This test has to come before the next one, because "scissor off" also begins with
        // "scissor ".
        if (event.rfind("scissor off", 0) == 0)
            ++scissorsOff;
        else if (event.rfind("scissor ", 0) == 0)
            ++scissorsOn;
        else
            draws.push_back(event);
    }
    EXPECT_EQ(scissorsOn, 2);
    // A lower bound only: the loop may switch the scissor off at other points too, while each
    // switch-on must belong to one of the two lights.
    EXPECT_GE(scissorsOff, 2);
    // Guards the neighbour checks below, which look one event back and one event ahead.
    ASSERT_GE(log.size(), 4u);
    const std::vector<std::string> expectedDraws = { "draw lit/0", "draw far/0", "draw lit/0", "draw lit/0" };
    EXPECT_EQ(draws, expectedDraws);
    // Every additional draw sits between a scissor set and its switch-off.
    int scissoredDraws = 0;
    // Looks for the exact triple of set, draw and switch-off. The base draw of the same object has
    // the same text but is not enclosed this way, so it is not counted.
    for (size_t i = 1; i + 1 < log.size(); ++i)
        if (log[i] == "draw lit/0" && log[i - 1].rfind("scissor ", 0) == 0 && log[i - 1] != "scissor off" && log[i + 1] == "scissor off")
            ++scissoredDraws;
    EXPECT_EQ(scissoredDraws, 2);
    EXPECT_FALSE(GetGfxDevice().IsScissorEnabled());
}

TEST_F(ForwardLoopTest, VertexLitShaderUnderTheForwardPathDrawsItsVertexPass)
{
    Add("vertex", Material(kVertexLit));
    Add("none", Material(kNoPasses));
    Draw(true);
    const auto& records = m_Loop->forwardLoop->GetObjectRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].subShaderIndex, 0);
    // The object without a usable pass still has a record, marked by -1, so records stay in step
    // with the object list while the entry list skips it.
    EXPECT_EQ(records[1].subShaderIndex, -1);
    const auto& entries = m_Loop->forwardLoop->GetPassEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].objectIndex, 0);
    // The entry packs the pass index, an 8-bit light mode and the flags into one word, so each
    // part is masked out before it is compared.
    EXPECT_EQ(entries[0].data & kForwardPassIndexMask, 0u);
    EXPECT_EQ((entries[0].data >> kForwardLightModeShift) & 0xFF, static_cast<uint32_t>(Quelvar::kLightModeVertex));
    EXPECT_NE(entries[0].data & kForwardFirstPass, 0u);
    EXPECT_EQ(entries[0].data & kForwardMultiPass, 0u);
}

TEST_F(ForwardLoopTest, EqualDrawsBatchALodFadeStepSplits)
{
    Mirel::Material* material = Material(kBaseOnly);
    // The distances make the sorted order a, b, c. a and b share a fade of 0.5 and merge; c is 0.1
    // away, more than the 0.0625 tolerance, and is drawn alone.
    Add("a", material, Vector3f(0, 0, -5), 0.5f);
    Add("b", material, Vector3f(0, 0, -6), 0.5f);
    Add("c", material, Vector3f(0, 0, -7), 0.6f);
    EXPECT_EQ(DrawsOf(true), (std::vector<std::string> { "batch a b", "draw c/0" }));
}

TEST(ForwardStateEquals, TolerancesAndLights)
{
    // The blocks are built in zeroed buffers with 16 spare bytes behind each. The memory belongs
    // to this function, so nothing is deleted.
    alignas(16) unsigned char storage[2][sizeof(ForwardLightsBlock) + 16] = {};
    ForwardLightsBlock* blockA = new (storage[0]) ForwardLightsBlock();
    ForwardLightsBlock* blockB = new (storage[1]) ForwardLightsBlock();
    ForwardDrawState a;
    a.lights = blockA;
    a.invScale = 1.0f;
    a.lodFade = 0.5f;
    ForwardDrawState b = a;
    // The two states point at different blocks with equal content. They must still compare equal,
    // which shows that the lights are compared by value and not by address.
    b.lights = blockB;
    EXPECT_TRUE(ForwardStateEquals(a, b));
    struct Case
    {
        const char* what;
        // Each case changes one thing in an otherwise equal state, so a failure names the field
        // responsible. Captureless lambdas convert to this plain function pointer.
        void (*change)(ForwardDrawState&, ForwardLightsBlock&);
        bool equal;
    };
    const Case cases[] = {
        { "inverse scale within 1e-6", [](ForwardDrawState& s, ForwardLightsBlock&) { s.invScale += 0.0000005f; }, true },
        { "inverse scale beyond 1e-6", [](ForwardDrawState& s, ForwardLightsBlock&) { s.invScale += 0.00001f; }, false },
        { "LOD fade within 0.0625", [](ForwardDrawState& s, ForwardLightsBlock&) { s.lodFade += 0.06f; }, true },
        { "LOD fade 0.1 apart", [](ForwardDrawState& s, ForwardLightsBlock&) { s.lodFade += 0.1f; }, false },
        { "receives shadows", [](ForwardDrawState& s, ForwardLightsBlock&) { s.receiveShadows = true; }, false },
        { "light mode", [](ForwardDrawState& s, ForwardLightsBlock&) { s.lightMode = 5; }, false },
        { "lightmap offset", [](ForwardDrawState& s, ForwardLightsBlock&) { s.lightmapScaleOffset.w = 0.5f; }, false },
        { "SH coefficient", [](ForwardDrawState&, ForwardLightsBlock& l) { l.sh[4] = 0.25f; }, false },
        { "last light blend", [](ForwardDrawState&, ForwardLightsBlock& l) { l.lastAddLightBlend = 0.5f; }, false },
        { "vertex light count", [](ForwardDrawState&, ForwardLightsBlock& l) { l.vertexLightCount = 1; }, false },
        { "no lights block", [](ForwardDrawState& s, ForwardLightsBlock&) { s.lights = nullptr; }, false },
    };
    for (const Case& c : cases)
    {
        *blockB = *blockA;
        ForwardDrawState changed = a;
        // Set before the change is applied, because the last case replaces this pointer with null.
        changed.lights = blockB;
        c.change(changed, *blockB);
        EXPECT_EQ(ForwardStateEquals(a, changed), c.equal) << c.what;
    }
}

TEST_F(ForwardLoopTest, RenderablesAtQueue3000DrawInTheTransparentPassOnly)
{
    ForwardLoggingRenderable renderable;
    m_Renderables = { &renderable };
    // Registered once for both passes; the queue range set by Draw is what keeps it out of the
    // opaque one.
    GetRenderManager().AddRenderable(3000, &renderable);
    Mirel::Material* material = Material(kBaseOnly);
    Add("opaque", material);
    EXPECT_EQ(DrawsOf(true), (std::vector<std::string> { "draw opaque/0" }));

    // In the transparent pass: before the first object of queue 3000 or more ...
    m_Objects.clear();
    // Clearing keeps the reserved capacity, so the objects added next still get stable node
    // pointers.
    m_Nodes.clear();
    // Overrides the queue that Add took from the material, so one material can serve objects on
    // both sides of queue 3000.
    Add("early", material).queue = 2600;
    Add("late", material).queue = 3100;
    EXPECT_EQ(DrawsOf(false), (std::vector<std::string> { "draw early/0", "renderable 3000", "draw late/0" }));
    // ... and after every object when none is that late.
    m_Objects.clear();
    m_Nodes.clear();
    Add("early", material).queue = 2600;
    EXPECT_EQ(DrawsOf(false), (std::vector<std::string> { "draw early/0", "renderable 3000" }));
}

TEST_F(ForwardLoopTest, ShadowReceiversAndTheMainShadowLightFollowTheQualitySettings)
{
    // A device that could draw shadows.
    gGraphicsCaps.hasRenderToTexture = true;
    // These capabilities are set together because the shadow support check asserted below depends
    // on the device's abilities; without it the case with shadows on would prove nothing.
    gGraphicsCaps.shaderLevel = 30;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.npotSupport = 2;
    ASSERT_TRUE(AreShadowsSupported());

    Light& sun = AddLight(kLightDirectional, Vector3f(0, 10, 0), 10.0f);
    sun.SetShadows(kShadowHard);
    // Undoes the important mode set by AddLight, so the light is picked for its role as main light
    // and not because it is forced to be per pixel.
    sun.SetRenderMode(kLightRenderModeAuto);
    GetLightManager()->SetMainLight(&sun);
    Mirel::Material* material = Material(kBaseOnly);
    Add("near", material, Vector3f(0, 0, -5));
    Add("beyond", material, Vector3f(0, 0, -200));
    Add("noReceive", material, Vector3f(3, 0, -8));
    // Renderer indices follow the order of the Add calls, so 2 is "noReceive".
    m_Renderers[2]->SetReceiveShadows(false);
    const int shadowsOff = GetShaderKeywordIndex("SHADOWS_OFF");
    const int shadowsScreen = GetShaderKeywordIndex("SHADOWS_SCREEN");
    RenderBufferManager* pool = GetRenderBufferManager();
    ASSERT_NE(pool, nullptr);

    // With shadows on, two receivers are expected: "near" and "beyond". The receiver list leaves
    // out objects that do not receive shadows but is not cut by the shadow distance; that limit
    // shows only in the bounds.
    struct Case
    {
        int shadows;
        size_t receivers;
        bool mainLight;
    };
    for (const Case& c : { Case { 0, 0u, false }, Case { 1, 2u, true } })
    {
        SCOPED_TRACE(c.shadows);
        SetQuality(0, c.shadows);
        Draw(true);
        const ForwardShaderRenderLoop& loop = *m_Loop->forwardLoop;
        EXPECT_EQ(loop.GetShadowReceivers().size(), c.receivers);
        EXPECT_EQ(loop.GetMainShadowLight() == &sun, c.mainLight);
        if (c.mainLight)
        {
            // Only the receiving object inside the range grew the bounds.
            EXPECT_FLOAT_EQ(loop.GetMainLightReceiverBounds().m_Min.x, -0.5f);
            // "near" spans -0.5 to 0.5 in x and reaches z = -5.5. Had "noReceive" been included,
            // the maximum x would be 3.5; had "beyond" been included, the minimum z would be
            // -200.5.
            EXPECT_FLOAT_EQ(loop.GetMainLightReceiverBounds().m_Max.x, 0.5f);
            EXPECT_FLOAT_EQ(loop.GetMainLightReceiverBounds().m_Min.z, -5.5f);
        }
        else
            EXPECT_TRUE(loop.GetMainLightReceiverBounds().IsEmpty());
        // The null device makes no surfaces: no map, nothing left taken, the no-shadow keywords.
        EXPECT_EQ(pool->GetTakenCount(), 0u);
        // Checked in both cases: when no shadow map can be made, the loop has to fall back to the
        // unshadowed shader variants even though it found a main shadow light.
        EXPECT_TRUE(GetCurrentShaderKeywords().IsEnabled(shadowsOff));
        EXPECT_FALSE(GetCurrentShaderKeywords().IsEnabled(shadowsScreen));
    }
    // The transparent list never takes part in shadows.
    Draw(false);
    // Shadows are still on from the last case and the opaque draw had filled these, so this also
    // shows that each draw resets the shadow state of the one before.
    EXPECT_TRUE(m_Loop->forwardLoop->GetShadowReceivers().empty());
    EXPECT_EQ(m_Loop->forwardLoop->GetMainShadowLight(), nullptr);
}
} // namespace
