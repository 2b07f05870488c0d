// The vertex-lit render loop with real shaders and materials on a device that accepts
// fixed-function passes: which passes of the vertex-lit subshader an object draws, the opaque and
// transparent pass orders, batching of equal consecutive draws (and none across lightmap
// indices, which also make the device apply its texture combiners again), renderables drawn
// between queues of their pass only, and the texture-combiner caching flag around them.
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "External/quelvar/Library/Pass.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Passes count from 0 in text order: Vertex is 0, VertexLM is 1 and the one without a LightMode
// tag is 2. An object without a lightmap uses passes 0 and 2, which makes it a multi-pass object.
const char kVertexAndAlways[] = "Shader \"Test/VLVertexAlways\" { SubShader {"
                                " Pass { Tags { \"LightMode\" = \"Vertex\" } }"
                                " Pass { Tags { \"LightMode\" = \"VertexLM\" } }"
                                " Pass { } } }";
const char kVertexOnly[] = "Shader \"Test/VLVertex\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } } } }";
const char kForwardOnly[] = "Shader \"Test/VLForward\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } } } }";

// Points at the log of the Draw call in progress and is null outside it, so events raised during
// set-up and tear-down are dropped by Note.
std::vector<std::string>* s_Log = nullptr;

// The caching flag is read at the moment of the event, so one string holds both what happened and
// whether combiner caching was on, and a single vector comparison checks the order and the state
// together.
void Note(const std::string& event)
{
    if (s_Log != nullptr)
        s_Log->push_back(event + (GetTextureCombinerCaching() ? "+" : ""));
}

// A mesh-type renderer that records its draws ("draw <name>/<subset>", "+" while combiner
// caching is on).
class LoggingRenderer : public BaseRenderer
{
public:
    // The renderer type must match the one SetUp registers RecordRun for. That is how runs of
    // these renderers reach RecordRun, and why its cast to LoggingRenderer holds.
    explicit LoggingRenderer(std::string n) : BaseRenderer(kRendererMesh), name(std::move(n)) {}
    // Reached for a draw that ends up alone; runs of two or more go to RecordRun instead. The log
    // gives the subset but not the pass, so two passes of one object leave identical entries.
    void Render(int subset, const Quelvar::ChannelAssigns&) override { Note("draw " + name + "/" + std::to_string(subset)); }
    void RefreshTransformCache() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialInstanceID(int) const override { return 0; }
    std::string name;
};

// Takes the place of the mesh renderer's multi-item function. The names are joined in run order,
// so a run of a and b is logged as "batch a b", plus the "+" from Note.
void RecordRun(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns&)
{
    std::string run = "batch";
    for (size_t i = 0; i < count; ++i)
        run += " " + static_cast<LoggingRenderer*>(items[i].renderer)->name;
    Note(run);
}

class LoggingRenderable : public Renderable
{
public:
    void RenderRenderable(int queue) override { Note("renderable " + std::to_string(queue)); }
};

// The override just logs. Whether an entry reads "invalidate" or "invalidate+" tells a call made
// before caching went on from one made while draws were being collected.
class CombinerLoggingDevice : public CombinerDevice
{
public:
    void InvalidateTextureCombiners() override { Note("invalidate"); }
};

class VertexLitLoopTest : public ShaderAssetTest
{
protected:
    // The device is static because SetGfxDevice is given its address, which must stay valid after
    // this function returns. It is installed before the camera and the loop are created.
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        InheritMessageHandlersOnce();
        static CombinerLoggingDevice device;
        SetGfxDevice(&device);
        m_CameraObject = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Loop = CreateRenderLoop(*m_CameraObject->QueryComponent<Camera>());
        SetBatchMultiItemRender(kRendererMesh, &RecordRun);
        // Add stores the address of the newest node in its render object. Growing past 16 nodes
        // would move the vector's storage and leave earlier objects with dangling visibleNode
        // pointers, so a test that adds more has to raise this number.
        m_Nodes.reserve(16);
    }
    // Logging stops first, then the process-wide multi-item entry goes back to the mesh function
    // so that later tests draw real meshes. The loop is deleted before the camera it was created
    // from, and the renderers are freed after the loop.
    void TearDown() override
    {
        s_Log = nullptr;
        SetBatchMultiItemRender(kRendererMesh, &MeshRenderer::RenderMultiple);
        for (Renderable* renderable : m_Renderables)
            GetRenderManager().RemoveRenderable(renderable);
        DeleteRenderLoop(m_Loop);
        DestroyGameObjectHierarchy(*m_CameraObject);
        for (LoggingRenderer* renderer : m_Renderers)
            delete renderer;
        ShaderAssetTest::TearDown();
    }
    // Draws have to share a material to batch, so a test that wants a batch calls this once and
    // passes the same pointer to several Add calls.
    Mirel::Material* Material(const char* text) { return MakeMaterial(*MakeShader(text)); }
    // Builds the visible node and the render object that culling would otherwise supply. The queue
    // comes from the material, which decides whether the object falls in the opaque or the
    // transparent range of Draw. The fixture keeps the renderer and frees it in TearDown.
    RenderObject& Add(const std::string& name, Mirel::Material* material, int lightmapIndex = 255, float sortDistance = 0.0f)
    {
        LoggingRenderer* renderer = new LoggingRenderer(name);
        m_Renderers.push_back(renderer);
        VisibleNode node;
        node.renderer = renderer;
        node.invScale = 1.0f;
        node.lodFade = 0.999f;
        m_Nodes.push_back(node);
        // Zeroing leaves the static batch key and material index at 0, so objects made here differ
        // just by material, lightmap index, distance and node.
        RenderObject object = {};
        object.material = material;
        object.queue = static_cast<int16_t>(material->GetRenderQueue());
        object.lightmapIndex = static_cast<int16_t>(lightmapIndex);
        object.sortDistance = sortDistance;
        object.visibleNode = &m_Nodes.back();
        object.shader = material->GetShader();
        m_Objects.push_back(object);
        return m_Objects.back();
    }
    // Runs one pass of the loop over m_Objects and returns what was logged. The two queue ranges
    // meet at kRenderQueueTransparentFirst, so a renderable at 1000 shows up in the opaque call
    // and one at 3000 in the transparent call.
    std::vector<std::string> Draw(bool opaque)
    {
        std::vector<std::string> log;
        s_Log = &log;
        m_Loop->firstQueue = opaque ? 0 : kRenderQueueTransparentFirst;
        m_Loop->endQueue = opaque ? kRenderQueueTransparentFirst : kRenderQueueEnd;
        m_Loop->vertexLitLoop->PrepareRender(*m_Loop, m_Objects, opaque, false);
        // The log is a local, so the global pointer is cleared before it goes out of scope.
        s_Log = nullptr;
        // Draws are logged with "+", yet caching has to be off again once the loop returns, or it
        // would leak into whatever renders next.
        EXPECT_FALSE(GetTextureCombinerCaching());
        return log;
    }

    GameObject* m_CameraObject = nullptr;
    RenderLoop* m_Loop = nullptr;
    std::vector<LoggingRenderer*> m_Renderers;
    std::vector<VisibleNode> m_Nodes;
    RenderObjectList m_Objects;
    std::vector<Renderable*> m_Renderables;
};

TEST(VertexPassUsable, LightModesBySoftVegetationLightmapsAndRGBM)
{
    struct Case
    {
        bool softOn, needsSoft;
        int mode;
        bool lightmapped, rgbm, usable;
    };
    // An unmet soft vegetation need rejects even an Always pass (second row). Otherwise Always
    // passes are usable, Vertex needs no lightmap, VertexLM needs a lightmap without RGBM, and
    // VertexLMRGBM needs a lightmap with RGBM. ForwardBase and ShadowCaster are refused.
    const Case cases[] = {
        { true, false, Quelvar::kLightModeAlways, true, true, true },
        { false, true, Quelvar::kLightModeAlways, false, false, false },
        { true, true, Quelvar::kLightModeVertex, false, false, true },
        { true, false, Quelvar::kLightModeVertex, true, false, false },
        { true, false, Quelvar::kLightModeVertexLM, false, false, false },
        { true, false, Quelvar::kLightModeVertexLM, true, false, true },
        { true, false, Quelvar::kLightModeVertexLM, true, true, false },
        { true, false, Quelvar::kLightModeVertexLMRGBM, true, false, false },
        { true, false, Quelvar::kLightModeVertexLMRGBM, true, true, true },
        { true, false, Quelvar::kLightModeVertexLMRGBM, false, true, false },
        { true, false, Quelvar::kLightModeForwardBase, false, false, false },
        { true, false, Quelvar::kLightModeShadowCaster, true, true, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVertexPassUsable(c.softOn, c.needsSoft, c.mode, c.lightmapped, c.rgbm), c.usable)
            << c.softOn << c.needsSoft << " mode " << c.mode << " lm " << c.lightmapped << " rgbm " << c.rgbm;
}

TEST_F(VertexLitLoopTest, UsablePassesOfTheVertexLitSubshader)
{
    Add("two", Material(kVertexAndAlways));
    Add("forward", Material(kForwardOnly));
    // A lightmap index without lightmap settings counts as not lightmapped: the "VERTEX" pass.
    Add("one", Material(kVertexOnly), 3);
    Draw(true);
    // Records run parallel to the object list. The forward-only object has no usable subshader and
    // gets -1, but it keeps its slot so that record 2 still belongs to object 2.
    const auto& records = m_Loop->vertexLitLoop->GetObjectRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].subShaderIndex, 0);
    EXPECT_EQ(records[1].subShaderIndex, -1);
    EXPECT_EQ(records[2].subShaderIndex, 0);
    std::vector<std::pair<int, uint32_t>> entries;
    for (const VertexLitPassEntry& entry : m_Loop->vertexLitLoop->GetPassEntries())
        entries.push_back({ entry.objectIndex, entry.data });
    // Sorting makes the comparison independent of draw order. Pairs compare by object and then by
    // data, and the first-pass flag is a higher bit than pass number 2, so object 0's pass 2 entry
    // comes before its pass 0 entry.
    std::sort(entries.begin(), entries.end());
    // The data word combines the pass index with the flags. Object 0 skips pass 1 because it has
    // no lightmap, and object 2 lacks the multi-pass flag because it draws a single pass.
    const std::vector<std::pair<int, uint32_t>> expected = {
        { 0, 2u | kVertexLitMultiPass }, { 0, 0u | kVertexLitFirstPass | kVertexLitMultiPass }, { 2, 0u | kVertexLitFirstPass } };
    EXPECT_EQ(entries, expected);
}

TEST_F(VertexLitLoopTest, PassOrders)
{
    // Objects: queue, first-pass flag, lightmap index, static batch key, material index, sort
    // distance; the material instance IDs follow the object order.
    struct Key
    {
        int16_t queue;
        bool first;
        int16_t lightmap;
        int batchKey;
        int16_t materialIndex;
        float distance;
    };
    const Key keys[] = {
        { 2000, true, 1, 0, 0, 5.0f },  // 0
        { 2000, false, 0, 0, 0, 5.0f }, // 1
        { 1000, false, 5, 0, 0, 5.0f }, // 2
        { 2000, true, 0, 0, 1, 5.0f },  // 3
        { 2000, true, 0, 0, 0, 1.0f },  // 4
        { 2000, true, 0, 0, 0, 9.0f },  // 5
        { 2000, true, 0, 7, 3, 5.0f },  // 6
        { 2000, true, 0, 7, 0, 5.0f },  // 7
    };
    // One material serves all eight objects, so the material itself cannot decide an order and the
    // keys below do.
    Mirel::Material* material = Material(kVertexOnly);
    RenderObjectList objects;
    std::vector<VertexLitPassEntry> entries;
    for (int i = 0; i < 8; ++i)
    {
        RenderObject object = {};
        object.material = material;
        object.queue = keys[i].queue;
        object.lightmapIndex = keys[i].lightmap;
        object.staticBatchKey = keys[i].batchKey;
        object.materialIndex = keys[i].materialIndex;
        object.sortDistance = keys[i].distance;
        objects.push_back(object);
        entries.push_back({ i, keys[i].first ? static_cast<uint32_t>(kVertexLitFirstPass) : 0u });
    }
    // Sorts a copy, so both comparators start from the same entries. The object index breaks the
    // last ties, which gives one possible result although std::sort is not stable.
    auto order = [&](auto less) {
        std::vector<VertexLitPassEntry> sorted = entries;
        std::sort(sorted.begin(), sorted.end(), less);
        std::vector<int> indices;
        for (const VertexLitPassEntry& e : sorted)
            indices.push_back(e.objectIndex);
        return indices;
    };
    // Opaque: queue, first pass, lightmap, batch key, material index (unbatched only), ..., then
    // nearest last (distance descending) and object index.
    EXPECT_EQ(order(VertexLitOpaqueLess { objects.data() }), (std::vector<int> { 2, 5, 4, 3, 6, 7, 0, 1 }));
    // Transparent: queue, distance ascending, first pass, lightmap, ...
    EXPECT_EQ(order(VertexLitTransparentLess { objects.data() }), (std::vector<int> { 2, 4, 3, 6, 7, 0, 1, 5 }));
}

TEST_F(VertexLitLoopTest, EqualDrawsBatchLightmapChangesDoNot)
{
    Mirel::Material* material = Material(kVertexOnly);
    // Falling distances keep a, b, c in opaque order. The invalidation for c is logged ahead of
    // the batch because a and b are still held when c's lightmap index is seen.
    Add("a", material, 1, 3.0f);
    Add("b", material, 1, 2.0f);
    Add("c", material, 2, 1.0f);
    const std::vector<std::string> log = Draw(true);
    // The preparation invalidates once; the change of lightmap index between b and c again. The
    // last draw is flushed before caching goes off.
    const std::vector<std::string> expected = { "invalidate", "invalidate+", "batch a b+", "draw c/0+" };
    EXPECT_EQ(log, expected);
}

TEST_F(VertexLitLoopTest, MultiPassObjectsStartNewBatches)
{
    Mirel::Material* material = Material(kVertexAndAlways);
    // The first-pass flag sorts ahead of distance, so b's first pass comes before a's second even
    // though a is farther away.
    Add("a", material, 255, 2.0f);
    Add("b", material, 255, 1.0f);
    const std::vector<std::string> log = Draw(true);
    // First passes of both, then the second passes; no two draws share a batch.
    const std::vector<std::string> expected = { "invalidate", "draw a/0+", "draw b/0+", "draw a/0+", "draw b/0+" };
    EXPECT_EQ(log, expected);
}

TEST_F(VertexLitLoopTest, RenderablesDrawBetweenTheQueuesOfTheirPass)
{
    LoggingRenderable early, late;
    m_Renderables = { &early, &late };
    GetRenderManager().AddRenderable(1000, &early);
    GetRenderManager().AddRenderable(3000, &late);
    Add("a", Material(kVertexOnly));
    // The object sits in the default geometry queue, 2000, so the renderable at 1000 precedes it
    // and the one at 3000 is left for the transparent call. The missing "+" shows that caching is
    // off while a renderable draws.
    EXPECT_EQ(Draw(true), (std::vector<std::string> { "invalidate", "renderable 1000", "draw a/0+" }));
    m_Objects.clear();
    m_Nodes.clear();
    // With no objects left, the pass still prepares the device and draws its renderables.
    EXPECT_EQ(Draw(false), (std::vector<std::string> { "invalidate", "renderable 3000" }));
}
} // namespace
