// Per-object light selection: which visible lights reach an object and how important each is,
// the split of the sorted lights between the main light, per-pixel, vertex and spherical-harmonics
// lighting, the fades at the per-pixel and vertex boundaries, the vertex-lit light list, the SH
// projection of a light and its packing into shader vectors, the base pass's shader values, and
// light probes: which objects sample them, the lights baked into them left out, their
// interpolated coefficients added to the object's SH.
#include "Runtime/Camera/LightSelection.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "tests/Runtime/Camera/LightCullingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Minimal renderer whose layer a test can set. It reports no materials and draws nothing, so light
// selection sees only its layer. It is not a MeshRenderer, which the probe tests use as the case
// of a node whose renderer cannot sample probes.
class LayerRendererDouble : public BaseRenderer
{
public:
    LayerRendererDouble() : BaseRenderer(1) {}
    void Render(int, const Quelvar::ChannelAssigns&) override {}
    void RefreshTransformCache() override {}
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterialInstanceID(int) const override { return 0; }
    int layer = 0;
};

// Real spherical-harmonics basis from polar angle theta (from +z) and azimuth phi, in the order
// L00, L1-1, L10, L11, L2-2, L2-1, L20, L21, L22 (the sign convention of the renderer's basis).
void PolarBasis(float theta, float phi, float out[9])
{
    // The terms are computed in double and narrowed only on output, which keeps the reference more
    // exact than the 1e-5 tolerances it is compared under. At theta = 0 only three terms remain:
    // L00 = 0.2821, L10 = 0.4886 and L20 = 0.6308.
    const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
    const double pi = 3.14159265358979;
    const double c1 = std::sqrt(3.0 / (4.0 * pi)), c2 = std::sqrt(15.0 / (4.0 * pi));
    out[0] = static_cast<float>(0.5 / std::sqrt(pi));
    // The four terms with one factor of sin(theta), which are L1-1, L11, L2-1 and L21, carry a
    // minus sign. Changing one of them here without the renderer's basis breaks both the
    // projection test and the constants test.
    out[1] = static_cast<float>(-c1 * st * sp);
    out[2] = static_cast<float>(c1 * ct);
    out[3] = static_cast<float>(-c1 * st * cp);
    out[4] = static_cast<float>(c2 * st * st * sp * cp);
    out[5] = static_cast<float>(-c2 * st * ct * sp);
    out[6] = static_cast<float>(std::sqrt(5.0 / (16.0 * pi)) * (3.0 * ct * ct - 1.0));
    out[7] = static_cast<float>(-c2 * st * ct * cp);
    out[8] = static_cast<float>(0.5 * c2 * st * st * (cp * cp - sp * sp));
}

// Resolves a shader vector's name to its slot in the device's parameter values. An unknown name
// fails the test without stopping it, and the index starts at -1, so the read that follows such a
// failure means nothing.
int VectorIndex(const char* name)
{
    int index = -1;
    Quelvar::PropertyName::Init(name);
    EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
    return index;
}

// Holds one object, the list of visible lights and the buffers that selection writes to. Tests
// fill the list through Add, run selection through Forward or a direct call, and then read the
// resulting block out of m_Buffer.
class LightSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        SetGfxDevice(&m_Device);
        // The capabilities are global and some tests change maxLights, so they are saved here and
        // put back in TearDown. Otherwise one test's limit would carry over into the next.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.maxLights = 8;
        // Layer 3 matches the mask 1u << 3 that tests pass or set on lights. A light whose mask
        // lacks that bit does not reach the object.
        m_Renderer.layer = 3;
        m_Node.renderer = &m_Renderer;
        m_Node.worldMatrix = Matrix4x4f::identity;
        // The box is given as centre and half-size, so it spans -1 to 1 on each axis. The
        // distances in the importance sums are measured from its centre at the origin.
        m_Node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        m_Node.localAABB = m_Node.worldAABB;
        m_Node.invScale = 1.0f;
    }
    void TearDown() override
    {
        // Lights and other objects are destroyed while the null device is still set. The global
        // device pointer is cleared last, because m_Device dies with the fixture.
        for (GameObject* gameObject : m_Made)
            DestroyObjectWithChecks(gameObject);
        for (Object* object : m_Objects)
            DeleteObjectImmediate(object);
        gGraphicsCaps = m_SavedCaps;
        SetGfxDevice(nullptr);
    }
    // A white light of the intensity, listed as visible and on screen.
    Light& Add(int type, const Vector3f& position, float intensity, int mode = kLightRenderModeAuto, float range = 100.0f)
    {
        Light& light = MakeLightObject(m_Made, type, position, Quaternionf::identity);
        light.SetColor(ColorRGBAf(1, 1, 1, 1));
        light.SetIntensity(intensity);
        light.SetRange(range);
        light.SetRenderMode(mode);
        light.SetShadows(kShadowNone);
        const Vector3f infinite(1e30f, 1e30f, 1e30f);
        // Entries keep the order of the Add calls, so a test can reach a light by its index in
        // m_Lights. The third value is the on-screen flag. A directional light gets practically
        // endless bounds, so the box test cannot reject it.
        m_Lights.push_back(VisibleLight { &light, 0, 1, 0.0f,
                                          AABB(type == kLightDirectional ? Vector3f(0, 0, 0) : position,
                                               type == kLightDirectional ? infinite : Vector3f(range, range, range)) });
        return light;
    }
    // Runs selection for the fixture's object. The returned block lives in m_Buffer, and the next
    // call clears that buffer, so a caller must finish reading one block, or copy its lists,
    // before asking for another.
    const ForwardLightsBlock& Forward(int pixelLightCount, bool lightmapped = false, const Light* main = nullptr, bool noAddPass = false,
                                      const ColorRGBAf& ambient = ColorRGBAf(0, 0, 0, 0))
    {
        m_Buffer.Clear();
        const size_t offset = FindForwardLightsForObject(m_Lights, main, m_Node, lightmapped, false, false, pixelLightCount,
                                                         noAddPass, ambient, m_Buffer, m_Scratch);
        // The scratch list is shared between calls, so selection has to hand it back empty.
        // Leftover entries would otherwise mix with the lights of the next object.
        EXPECT_EQ(m_Scratch.size(), 0u);
        return *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.At(offset));
    }
    // The block is followed by one array of light pointers: first the per-pixel lights, then the
    // vertex lights. The main light is not in the array but in its own field.
    static std::vector<const Light*> Additional(const ForwardLightsBlock& block)
    {
        return std::vector<const Light*>(block.GetLights(), block.GetLights() + block.addLightCount);
    }
    static std::vector<const Light*> Vertex(const ForwardLightsBlock& block)
    {
        // Vertex lights start where the additional lights end, so this offset depends on
        // addLightCount. With 2 additional lights the first vertex light is at index 2.
        const Light* const* first = block.GetLights() + block.addLightCount;
        return std::vector<const Light*>(first, first + block.vertexLightCount);
    }
    // The SH the block would have from its ambient term alone.
    static bool OnlyAmbient(const ForwardLightsBlock& block, const ColorRGBAf& ambient)
    {
        const float a[3] = { ambient.r, ambient.g, ambient.b };
        // The array stores red, green and blue for one basis function after another, so indices 0
        // to 2 are the constant term. The factor 3.5449 is 1 / 0.2821, the inverse of the constant
        // basis function, so evaluating the SH gives the ambient colour back.
        for (int i = 0; i < kSHFloatCount; ++i)
            if (std::fabs(block.sh[i] - (i < 3 ? a[i] * 3.54490781f : 0.0f)) > 1e-5f)
                return false;
        return true;
    }

    GfxDeviceNull m_Device;
    GraphicsCaps m_SavedCaps;
    LayerRendererDouble m_Renderer;
    VisibleNode m_Node;
    VisibleLights m_Lights;
    RenderLoopMemoryBlock m_Buffer;
    LightImportanceList m_Scratch;
    std::vector<GameObject*> m_Made;
    std::vector<Object*> m_Objects;
};

TEST_F(LightSelectionTest, ImportanceOrderAndRejections)
{
    Light& dim = Add(kLightDirectional, Vector3f(0, 0, 0), 0.5f);
    Light& shadowed = Add(kLightDirectional, Vector3f(0, 0, 0), 0.5f);
    shadowed.SetShadows(kShadowHard);
    Light& unimportant = Add(kLightDirectional, Vector3f(0, 0, 0), 2.0f, kLightRenderModeNotImportant);
    Light& important = Add(kLightPoint, Vector3f(3, 0, 0), 0.1f, kLightRenderModeImportant, 10.0f);
    Light& otherLayer = Add(kLightDirectional, Vector3f(0, 0, 0), 1.0f);
    // Clears only the object's own layer bit, so this light must be missing from the result
    // although its importance of 1.0 would place it above the dim light.
    otherLayer.SetCullingMask(~(1u << 3));
    Add(kLightPoint, Vector3f(20, 0, 0), 1.0f, kLightRenderModeAuto, 5.0f);   // box out of reach
    Add(kLightPoint, Vector3f(3, 0, 0), 1.0f, kLightRenderModeAuto, 2.0f);    // bounds only touch
    Light& spotAway = Add(kLightSpot, Vector3f(0, 0, 5), 1.0f, kLightRenderModeAuto, 10.0f); // shines along +z, away
    Light& spotAt = Add(kLightSpot, Vector3f(0, 0, -5), 1.0f, kLightRenderModeAuto, 10.0f);  // shines at the object
    Light& baked = Add(kLightDirectional, Vector3f(0, 0, 0), 1.0f);
    // Both settings matter: the light has to be actually lightmapped and its mode must allow
    // baking. It is then skipped when the object's baked lighting already holds it, which is the
    // second pass of the loop below.
    baked.SetActuallyLightmapped(true);
    baked.SetLightmappingMode(kLightmappingAuto);

    for (bool bakedLit : { false, true })
    {
        SCOPED_TRACE(bakedLit);
        LightImportanceList found;
        found.push_back(LightWithImportance { nullptr, 0.0f, 0 }); // earlier entries are left alone
        // The return value counts only the lights added by this call, not the placeholder already
        // in the list. The sort must likewise leave that first entry where it is.
        const int count = FindLightsForObject(m_Lights, m_Node.worldAABB, m_Node.localAABB, m_Node.worldMatrix, 1.0f, 1u << 3, found, bakedLit);
        std::vector<const Light*> order;
        for (size_t i = 1; i < found.size(); ++i)
            order.push_back(found[i].light);
        // important: 0.1 / (1 + 9 × 25 / 100) + 1000; shadowed: 0.5 × 16; spotAt: 1 / (1 + 25 × 25 / 100).
        std::vector<const Light*> expected = { &important, &shadowed };
        if (!bakedLit)
            expected.push_back(&baked);
        // The remaining order is 0.5 for the dim light, 1 / 7.25 = 0.138 for the spot light, and
        // last the unimportant light, whose 2.0 is lowered by 1000 to -998.
        expected.insert(expected.end(), { &dim, &spotAt, &unimportant });
        EXPECT_EQ(order, expected);
        EXPECT_EQ(count, static_cast<int>(expected.size()));
        EXPECT_EQ(found[0].light, nullptr);
        // The Important mode adds 1000 on top of the attenuated intensity: 0.1 / 3.25 + 1000 =
        // 1000.031. Even a faint Important light therefore sorts ahead of bright Auto lights.
        EXPECT_NEAR(found[1].importance, 0.1f / (1.0f + 9.0f * 0.25f) + 1000.0f, 1e-3f);
        EXPECT_NEAR(found.back().importance, 2.0f - 1000.0f, 1e-3f);
    }
    (void)spotAway;
}

TEST_F(LightSelectionTest, PixelLightCountZeroSendsAutoLightsToVertexAndSH)
{
    // The brightest directional light becomes the main light even with a per-pixel count of 0,
    // because the main light does not use up one of those places.
    Light& sun = Add(kLightDirectional, Vector3f(0, 0, 0), 2.0f);
    Add(kLightDirectional, Vector3f(0, 0, 0), 1.5f);
    std::vector<const Light*> points;
    // Five point lights of intensity 1.0, 0.9, 0.8, 0.7 and 0.6 at the same spot, so intensity
    // alone decides their order. That is one more than the four vertex places, and the one of 0.6
    // is left over.
    for (int i = 0; i < 5; ++i)
        points.push_back(&Add(kLightPoint, Vector3f(0, 2, 0), 1.0f - 0.1f * i));
    const ForwardLightsBlock& block = Forward(0);
    EXPECT_EQ(block.mainLight, &sun);
    EXPECT_EQ(block.addLightCount, 0);
    EXPECT_EQ(Vertex(block), std::vector<const Light*>(points.begin(), points.begin() + 4));
    // The second directional light and the fifth point light went to the SH.
    EXPECT_FALSE(OnlyAmbient(block, ColorRGBAf(0, 0, 0, 0)));
}

TEST_F(LightSelectionTest, RenderModesAndCookiesDecideTheMainAndPerPixelLights)
{
    // The brightest directional light in the scene, yet its mode keeps it from becoming the main
    // light. Without that rule its intensity of 3.0 would win.
    Light& unimportantSun = Add(kLightDirectional, Vector3f(0, 0, 0), 3.0f, kLightRenderModeNotImportant);
    Light& cookieSun = Add(kLightDirectional, Vector3f(0, 0, 0), 2.0f);
    // The cookie needs no contents here, because only its presence on the light counts. It is
    // deleted through m_Objects in TearDown.
    Texture2D* cookie = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
    m_Objects.push_back(cookie);
    cookieSun.SetCookie(cookie);
    Light& first = Add(kLightPoint, Vector3f(0, 2, 0), 0.9f, kLightRenderModeImportant);
    Light& second = Add(kLightPoint, Vector3f(0, 2, 0), 0.8f, kLightRenderModeImportant);

    // The Important lights take per-pixel places before the cookie light, past the count of 1.
    EXPECT_EQ(Additional(Forward(1)), (std::vector<const Light*> { &first, &second }));
    // With a count of 3 the two Important lights leave one place, which the cookie light takes. A
    // directional light with a cookie is lit per pixel but is not used as the main light.
    const ForwardLightsBlock& block = Forward(3);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(Additional(block), (std::vector<const Light*> { &first, &second, &cookieSun }));
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_FALSE(OnlyAmbient(block, ColorRGBAf(0, 0, 0, 0))); // the unimportant sun is in the SH

    // A main-light candidate with a cookie or on another layer is not taken.
    EXPECT_EQ(Forward(1, false, &cookieSun).mainLight, nullptr);
    Light& plainSun = Add(kLightDirectional, Vector3f(0, 0, 0), 0.1f);
    plainSun.SetCullingMask(1u << 3);
    // A candidate passed in by the caller is accepted when it has no cookie and its mask includes
    // the object's layer, even at an intensity of only 0.1.
    EXPECT_EQ(Forward(1, false, &plainSun).mainLight, &plainSun);
    plainSun.SetCullingMask(1u << 4);
    EXPECT_NE(Forward(1, false, &plainSun).mainLight, &plainSun);

    // Without an additional pass every light is a vertex or SH light; an off-screen per-pixel
    // light is dropped.
    const ForwardLightsBlock& noAdd = Forward(4, false, nullptr, true);
    EXPECT_EQ(noAdd.addLightCount, 0);
    // The cookie light is missing from this list because directional lights do not take vertex
    // places. The Important point lights do, now that they cannot be drawn in an additional pass.
    EXPECT_EQ(Vertex(noAdd), (std::vector<const Light*> { &first, &second }));
    // Index 2 is the first Important point light, the third light added. The flag is cleared
    // directly in the visible list, which does not touch the light itself.
    m_Lights[2].onScreen = 0;
    EXPECT_EQ(Additional(Forward(4)), (std::vector<const Light*> { &second, &cookieSun }));
    (void)unimportantSun;
}

TEST_F(LightSelectionTest, LightmappedObjectGetsOnlyAmbientAndBakedMainLight)
{
    Light& realtimeSun = Add(kLightDirectional, Vector3f(0, 0, 0), 2.0f);
    realtimeSun.SetLightmappingMode(kLightmappingRealtimeOnly);
    // On an object without lightmaps these would fill the four vertex places and send the other
    // two to the SH. Here both must stay untouched, because the lightmap stands in for them.
    for (int i = 0; i < 6; ++i)
        Add(kLightPoint, Vector3f(0, 2, 0), 0.5f, kLightRenderModeNotImportant);
    const ColorRGBAf ambient(0.2f, 0.3f, 0.4f, 1.0f);
    const ForwardLightsBlock& block = Forward(0, true, nullptr, false, ambient);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_TRUE(OnlyAmbient(block, ambient));

    Light& bakedSun = Add(kLightDirectional, Vector3f(0, 0, 0), 1.0f);
    bakedSun.SetActuallyLightmapped(true);
    bakedSun.SetLightmappingMode(kLightmappingBakedOnly);
    // The baked sun is chosen although the real-time sun is twice as bright: on a lightmapped
    // object only a light that took part in the baking can be the main light.
    EXPECT_EQ(Forward(0, true, nullptr, false, ambient).mainLight, &bakedSun);
}

TEST_F(LightSelectionTest, BoundaryAndVertexFades)
{
    struct Case
    {
        const char* name;
        std::vector<float> intensities; // point lights, all Auto
        int pixelLightCount;
        float addBlend, vertexBlend;
        // The expected size of the vertex list, including the boundary light when it fades and is
        // therefore listed a second time.
        int vertexCount;
    };
    // Importances equal the intensities (the lights sit at the object's centre, full colour).
    const std::vector<Case> cases = {
        // Boundary at index 1: f = (0.6 - 0.2) / (1.0 - 0.2 + 0.001); vertex lights: the faded
        // boundary light, then index 2; j = 2 + 1 - 1 = 2 is the last light: no vertex fade.
        { "one vertex light after the boundary", { 1.0f, 0.6f, 0.2f }, 2, 0.4f / 0.801f, 1.0f, 2 },
        // Boundary at index 0 has no left neighbour: no fade; the vertex fade sits at
        // j = 1 + 4 - 1 = 4 between 0.3 and 0.1.
        { "boundary first", { 1.0f, 0.6f, 0.5f, 0.3f, 0.2f, 0.1f, 0.05f }, 1, 1.0f, 0.1f / 0.201f, 4 },
        // The boundary light moves in front of four vertex lights: the last one is dropped and the
        // vertex fade reads j = 2 + 4 - 1 - 1 = 4, between 0.6 and 0.45.
        { "fifth vertex light dropped", { 1.0f, 0.9f, 0.7f, 0.6f, 0.5f, 0.45f, 0.1f }, 2, 0.2f / 0.301f, 0.05f / 0.151f, 4 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The lights of the previous case go first, both the objects and their entries in the
        // visible list. Otherwise the list would keep pointers to destroyed lights and the indices
        // in the expected values would shift.
        for (GameObject* gameObject : m_Made)
            DestroyObjectWithChecks(gameObject);
        m_Made.clear();
        m_Lights.clear();
        std::vector<const Light*> lights;
        for (float intensity : c.intensities)
            lights.push_back(&Add(kLightPoint, Vector3f(0, 0, 0), intensity));
        const ForwardLightsBlock& block = Forward(c.pixelLightCount);
        EXPECT_NEAR(block.lastAddLightBlend, c.addBlend, 1e-4f);
        EXPECT_NEAR(block.lastVertexLightBlend, c.vertexBlend, 1e-4f);
        ASSERT_EQ(block.vertexLightCount, c.vertexCount);
        // A fading boundary light keeps its per-pixel place as well as gaining a vertex place, so
        // the additional count still equals the full budget.
        EXPECT_EQ(block.addLightCount, c.pixelLightCount);
        // A blend other than 1 means the boundary light is split, with its remainder first in the
        // vertex list. In the third case that list is 0.9, 0.7, 0.6, 0.5. With no split the list
        // begins at the first light beyond the budget.
        if (c.addBlend != 1.0f)
            EXPECT_EQ(Vertex(block)[0], lights[c.pixelLightCount - 1]);
        else
            EXPECT_EQ(Vertex(block)[0], lights[c.pixelLightCount]);
    }
    // Neighbours 1000 or more apart switch both fades off.
    m_Lights.clear();
    // Its importance is 1.0 + 1000, so the boundary light's neighbours are 1001 and 0.2, a gap of
    // 1000.8. Without the cut-off the formula would give about 0.0003 and the boundary light would
    // all but vanish from its pass.
    Add(kLightPoint, Vector3f(0, 0, 0), 1.0f, kLightRenderModeImportant);
    Light& boundary = Add(kLightPoint, Vector3f(0, 0, 0), 0.5f);
    Add(kLightPoint, Vector3f(0, 0, 0), 0.2f);
    const ForwardLightsBlock& block = Forward(2);
    EXPECT_EQ(block.lastAddLightBlend, 1.0f);
    EXPECT_EQ(block.lastVertexLightBlend, 1.0f);
    EXPECT_EQ(Additional(block).back(), &boundary);
    // Only the light of 0.2 is here. The boundary light is not repeated, since without a fade
    // there is no remainder to carry.
    EXPECT_EQ(block.vertexLightCount, 1);
}

TEST_F(LightSelectionTest, VertexLitListsAreCappedByTheDevice)
{
    std::vector<const Light*> lights;
    for (int i = 0; i < 10; ++i)
        lights.push_back(&Add(kLightPoint, Vector3f(0, 0, 0), 1.0f - 0.05f * i));
    // The three limits lie below, at and above the fixed cap of 8, giving lists of 3, 8 and 8
    // lights.
    for (int maxLights : { 3, 8, 12 })
    {
        SCOPED_TRACE(maxLights);
        gGraphicsCaps.maxLights = maxLights;
        m_Buffer.Clear();
        m_Buffer.Append(4); // a record before: offsets stay 16-byte aligned
        const size_t offset = FindVertexLightsForObject(m_Lights, m_Node, false, m_Buffer, m_Scratch);
        EXPECT_EQ(offset % 16, 0u);
        // The list is checked in full before the next selection call appends to the same buffer.
        const VertexLightsBlock& list = *reinterpret_cast<const VertexLightsBlock*>(m_Buffer.At(offset));
        const int n = std::min(maxLights, 8);
        ASSERT_EQ(list.lightCount, n);
        EXPECT_EQ(std::vector<const Light*>(list.GetLights(), list.GetLights() + n), std::vector<const Light*>(lights.begin(), lights.begin() + n));

        // The forward block of a shader without a base pass takes the same lights as vertex lights.
        const size_t forward = FindForwardLightsForObject(m_Lights, nullptr, m_Node, false, false, true, 4, false,
                                                          ColorRGBAf(1, 1, 1, 1), m_Buffer, m_Scratch);
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.At(forward));
        // Up to eight lights fit here, not the four of the normal split, and the per-pixel count
        // of 4 is ignored.
        EXPECT_EQ(Vertex(block), std::vector<const Light*>(lights.begin(), lights.begin() + n));
        // White ambient was passed in, yet the SH must be all zero: in this mode neither the
        // ambient colour nor the lights left over are added to it.
        EXPECT_TRUE(OnlyAmbient(block, ColorRGBAf(0, 0, 0, 0)));
    }
}

TEST_F(LightSelectionTest, DirectionalLightProjectsOntoTheBasis)
{
    // Turn the light so that it shines from a direction off every axis.
    Light& light = Add(kLightDirectional, Vector3f(0, 0, 0), 0.75f);
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light.GetGameObject().QueryComponent<Transform>()->SetRotation(Quaternionf(0.2f, 0.5f, 0.1f, 0.84f));
    // The light shines along its local z axis, so the direction from the object to the light is
    // the opposite of that axis. The SH are projected in that direction.
    const Vector3f towards = -light.GetWorldAxis(2);
    const float theta = std::acos(towards.z), phi = std::atan2(towards.y, towards.x);
    float basis[9];
    PolarBasis(theta, phi, basis);

    float sh[kSHFloatCount] = {};
    AddLightToSH(m_Node, light, sh, 0.5f);
    // Intensity 0.75, times 2, times the weight 0.5 passed to the call, times the normalising
    // factor 16π / 17 = 2.9568, which gives 2.2176.
    const float scale = 0.75f * 2.0f * 0.5f * 16.0f * 3.14159265f / 17.0f;
    const float color[3] = { 1.0f, 0.5f, 0.25f };
    for (int k = 0; k < 9; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sh[3 * k + c], scale * color[c] * basis[k], 1e-5f) << k << " " << c;
}

TEST_F(LightSelectionTest, NearbyPointLightLightsOnlyTheConstantTerms)
{
    // The light sits exactly at the box's centre, so there is no direction towards it. The squared
    // half-diagonal of the box, 1 + 1 + 1 = 3, takes the place of the squared distance.
    Light& light = Add(kLightPoint, Vector3f(0, 0, 0), 1.0f, kLightRenderModeAuto, 1.0f);
    float sh[kSHFloatCount] = {};
    AddLightToSH(m_Node, light, sh, 1.0f);
    // s² = 3 > range² = 1: brightness 1/3, attenuated at s² = 3.
    const float brightness = (1.0f / 3.0f) / (1.0f + 3.0f * 25.0f);
    // Brightness is 0.3333 / 76 = 0.004386, so the constant red coefficient comes to about
    // 0.00732.
    EXPECT_NEAR(sh[0], brightness * 2.0f * 2.95679307f * 0.282094806f, 1e-6f);
    // Index 18 is the red part of L20, since 3 × 6 = 18. That function is 0.9462 × (z² - 1/3), so
    // a zero direction still leaves the -1/3 part.
    EXPECT_NEAR(sh[18], brightness * 2.0f * 2.95679307f * 0.946174681f * (-1.0f / 3.0f), 1e-6f);
    // The other functions have a direction component as a factor, so they must be exactly zero. A
    // NaN from normalising a zero vector would fail here.
    for (int k : { 1, 2, 3, 4, 5, 7, 8 })
        EXPECT_EQ(sh[3 * k], 0.0f) << k;
}

TEST_F(LightSelectionTest, SHConstantsEvaluateTheConvolvedBasis)
{
    float coefficients[kSHFloatCount];
    // Uneven values, so that a swapped channel, a wrong index or a lost sign changes the result
    // and cannot cancel out.
    for (int i = 0; i < kSHFloatCount; ++i)
        coefficients[i] = std::sin(1.7f * i + 0.3f);
    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    SetSHConstants(coefficients, values);
    const char* names[7] = { "mirel_SHAr", "mirel_SHAg", "mirel_SHAb", "mirel_SHBr", "mirel_SHBg", "mirel_SHBb", "mirel_SHC" };
    const float* v[7];
    for (int i = 0; i < 7; ++i)
        v[i] = values.GetVectorParam(VectorIndex(names[i]));
    EXPECT_EQ(v[6][3], 1.0f);
    // The shader's polynomial at a normal equals the cosine-convolved expansion: band weights 1,
    // 2/3 and 1/4.
    const float bandWeight[9] = { 1.0f, 2.0f / 3, 2.0f / 3, 2.0f / 3, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f };
    // The angles cover normals above and below the horizon and several quadrants, so that a wrong
    // sign in a linear or mixed term shows up.
    for (float theta : { 0.3f, 1.2f, 2.5f })
        for (float phi : { -2.0f, 0.4f, 1.9f })
        {
            const float x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi), z = std::cos(theta);
            float basis[9];
            PolarBasis(theta, phi, basis);
            for (int c = 0; c < 3; ++c)
            {
                float expected = 0.0f;
                for (int k = 0; k < 9; ++k)
                    expected += bandWeight[k] * coefficients[3 * k + c] * basis[k];
                const float* a = v[c];
                const float* b = v[3 + c];
                // The A vectors hold the linear terms and the constant, the B vectors hold xy, yz,
                // z² and zx, and the shared C vector holds x² - y² for one channel in each
                // component. The constant part of L20 has to be folded into a[3], because b[2]
                // multiplies plain z².
                const float shader = a[0] * x + a[1] * y + a[2] * z + a[3] + b[0] * x * y + b[1] * y * z + b[2] * z * z + b[3] * z * x +
                                     v[6][c] * (x * x - y * y);
                EXPECT_NEAR(shader, expected, 1e-4f) << theta << " " << phi << " " << c;
            }
        }
}

TEST_F(LightSelectionTest, ForwardBaseShaderValues)
{
    Light& a = Add(kLightPoint, Vector3f(1, 2, 3), 0.5f, kLightRenderModeAuto, 5.0f);
    a.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    Light& b = Add(kLightPoint, Vector3f(-4, 5, -6), 1.0f, kLightRenderModeAuto, 2.0f);
    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    const int keyword = GetShaderKeywordIndex("VERTEXLIGHT_ON");

    // Rebuilds by hand the layout that selection writes, a header directly followed by its light
    // pointers. The array must stay right after the header, and zero initialisation leaves the
    // main light null and the additional count 0.
    struct Block
    {
        ForwardLightsBlock header;
        const Light* lights[2];
    } block = {};
    block.header.vertexLightCount = 2;
    block.header.lastAddLightBlend = 0.25f;
    block.header.lastVertexLightBlend = 0.5f;
    block.lights[0] = &a;
    block.lights[1] = &b;
    // Filled with a value that cannot be right, so the later check for zero proves that the setup
    // clears the main light's colour when there is no main light.
    values.SetVectorParam(VectorIndex("_LightColor0"), 9, 9, 9, 9);
    SetupForwardBaseLights(block.header);

    auto expect4 = [&](const char* name, float x, float y, float z, float w) {
        const float* value = values.GetVectorParam(VectorIndex(name));
        EXPECT_NEAR(value[0], x, 1e-5f) << name;
        EXPECT_NEAR(value[1], y, 1e-5f) << name;
        EXPECT_NEAR(value[2], z, 1e-5f) << name;
        EXPECT_NEAR(value[3], w, 1e-5f) << name;
    };
    expect4("mirel_4LightPosX0", 1, -4, 0, 0);
    expect4("mirel_4LightPosY0", 2, 5, 0, 0);
    expect4("mirel_4LightPosZ0", 3, -6, 0, 0);
    // Attenuation is 25 / range²: 25 / 25 = 1 for the first light and 25 / 4 = 6.25 for the
    // second. Unused slots get 1 and a black colour, so they add nothing.
    expect4("mirel_4LightAtten0", 1.0f, 25.0f / 4.0f, 1, 1);
    // The first vertex light carries the rest of the faded per-pixel light, the last the vertex fade.
    const float first = 2.0f * 0.5f * 0.75f, last = 2.0f * 1.0f * 0.5f;
    expect4("mirel_LightColor0", first, 0.5f * first, 0, first);
    expect4("mirel_LightColor1", last, last, last, last);
    expect4("mirel_LightColor2", 0, 0, 0, 0);
    expect4("_LightColor0", 0, 0, 0, 0);
    EXPECT_TRUE(GetCurrentShaderKeywords().IsEnabled(keyword));

    // Without a fade on the additional lights the first light keeps full brightness.
    block.header.lastAddLightBlend = 1.0f;
    block.header.vertexLightCount = 1;
    SetupForwardBaseLights(block.header);
    // The single light is also the last one, so the vertex fade still applies: 2 × 0.5 × 0.5 = 0.5
    // in red.
    expect4("mirel_LightColor0", 0.5f, 0.25f, 0, 0.5f);
    // The second slot goes back from -4 to 0, so no position of the earlier two-light setup
    // remains.
    expect4("mirel_4LightPosX0", 1, 0, 0, 0);

    // No vertex lights: the keyword goes off, the packed values stay.
    block.header.vertexLightCount = 0;
    SetupForwardBaseLights(block.header);
    EXPECT_FALSE(GetCurrentShaderKeywords().IsEnabled(keyword));
    expect4("mirel_4LightPosX0", 1, 0, 0, 0);

    // A main light sets its direction and colour.
    Light& sun = Add(kLightDirectional, Vector3f(0, 0, 0), 0.5f);
    block.header.mainLight = &sun;
    SetupForwardBaseLights(block.header);
    // An unrotated light shines along +z, so the direction towards it is -z. The w of 0 marks a
    // direction and not a position.
    expect4("_WorldSpaceLightPos0", 0, 0, -1, 0);
    const ColorRGBAf& final = sun.GetFinalColor();
    expect4("_LightColor0", final.r, final.g, final.b, final.a);
}

// One tetrahedron with probe 3 at the origin and probes 0 to 2 on the unit axes, so that its
// weight matrix is the identity; probe i has every coefficient equal to (i + 1) / 10, except
// that probe 0's first red coefficient is 2.
class LightSelectionProbesTest : public LightSelectionTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because it sets up the engine classes needed to create
        // objects and fills in the node that is changed further down.
        LightSelectionTest::SetUp();
        m_Settings = CastToLightmapSettings(CreateObjectOfClass(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault));
        // The settings manager is a global slot. Its former occupant is kept so that TearDown can
        // put it back.
        m_PreviousSettings = FindGameManager(kLightmapSettingsSlot);
        SetGameManager(kLightmapSettingsSlot, m_Settings);
        m_Probes = CastToLightProbes(CreateObjectOfClass(ClassID(LightProbes), 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<LightProbeCoefficients> coefficients(4);
        for (int probe = 0; probe < 4; ++probe)
            for (float& c : coefficients[probe].sh)
                c = (probe + 1) / 10.0f;
        // This one value differs from the pattern, so the first coefficient blends to something
        // else than the rest. A mix-up of coefficient order would then be noticed.
        coefficients[0].sh[0] = 2.0f;
        LightProbeCell cell;
        const int indices[4] = { 0, 1, 2, 3 };
        std::copy(indices, indices + 4, cell.indices);
        const float identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
        std::copy(identity, identity + 9, cell.matrix);
        // With the identity matrix and the fourth probe at the origin, a point's weights for
        // probes 0 to 2 are its own x, y and z, and probe 3 gets the rest. At (0.25, 0.25, 0.25)
        // that is 0.25 for each.
        m_Probes->SetData({ { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 0, 0 } }, std::vector<Vector3f>(4), coefficients, { cell });
        m_Settings->SetLightProbes(m_Probes);

        GameObject& object = CreateGameObject("Probed", "Transform", "MeshRenderer", nullptr);
        m_Made.push_back(&object);
        m_Probed = object.QueryComponent<MeshRenderer>();
        m_Probed->SetUseLightProbes(true);
        // The object's bounds centre (its sample position) is the tetrahedron's centroid.
        m_Node.renderer = m_Probed;
        m_Node.worldAABB = AABB(Vector3f(0.25f, 0.25f, 0.25f), Vector3f(0.1f, 0.1f, 0.1f));
        m_Node.localAABB = m_Node.worldAABB;
    }
    void TearDown() override
    {
        // The former manager is put back before the settings are deleted, so the global slot does
        // not point at a destroyed object. The settings go before the probes they refer to.
        SetGameManager(kLightmapSettingsSlot, m_PreviousSettings);
        DeleteObjectImmediate(m_Settings);
        DeleteObjectImmediate(m_Probes);
        LightSelectionTest::TearDown();
    }
    // Like Forward, but with the dual-lightmap flag, black ambient and a fixed per-pixel count of
    // 4. The block is valid until the next call clears the buffer.
    const ForwardLightsBlock& ForwardWithProbes(bool dual, bool lightmapped = false, const Light* main = nullptr)
    {
        m_Buffer.Clear();
        const size_t offset = FindForwardLightsForObject(m_Lights, main, m_Node, lightmapped, dual, false, 4, false,
                                                         ColorRGBAf(0, 0, 0, 0), m_Buffer, m_Scratch);
        return *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.At(offset));
    }
    // The centroid's blend: a quarter of each probe.
    static float Blend(int index) { return index == 0 ? (2.0f + 0.2f + 0.3f + 0.4f) / 4.0f : (0.1f + 0.2f + 0.3f + 0.4f) / 4.0f; }

    LightmapSettings* m_Settings = nullptr;
    GameManager* m_PreviousSettings = nullptr;
    LightProbes* m_Probes = nullptr;
    MeshRenderer* m_Probed = nullptr;
};

TEST_F(LightSelectionProbesTest, InterpolatedCoefficientsAreAddedForObjectsThatUseProbes)
{
    const ColorRGBAf ambient(0.5f, 0.25f, 0.125f, 1.0f);
    struct Case
    {
        const char* name;
        bool useFlag, probesSet, cells, doubleRenderer;
        bool sampled;
    };
    // The first case meets all the conditions for sampling, and each of the others breaks exactly
    // one, so a failure names the condition that was ignored.
    const Case cases[] = {
        { "flag set, probes with cells", true, true, true, false, true },
        { "flag clear", false, true, true, false, false },
        { "no probes in the lightmap settings", true, false, true, false, false },
        { "probes without cells", true, true, false, false, false },
        { "not a renderer component", true, true, true, true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Probed->SetUseLightProbes(c.useFlag);
        // Set anew for each case, so that the empty probes put in by an earlier case do not carry
        // over.
        m_Settings->SetLightProbes(c.probesSet ? m_Probes : nullptr);
        LightProbes* empty = nullptr;
        if (!c.cells)
        {
            // Created without a SetData call, so it has no tetrahedra in which the object's
            // position could be found.
            empty = CastToLightProbes(CreateObjectOfClass(ClassID(LightProbes), 0, kMemBaseObject, kCreateObjectDefault));
            m_Settings->SetLightProbes(empty);
        }
        m_Node.renderer = c.doubleRenderer ? static_cast<BaseRenderer*>(&m_Renderer) : m_Probed;
        // Reset to -1 so that the check after selection can tell a search that ran, which stores
        // cell 0, from one that was skipped.
        m_Probed->LightProbeSearchHint() = -1;
        m_Buffer.Clear();
        const size_t offset = FindForwardLightsForObject(m_Lights, nullptr, m_Node, false, false, false, 4, false, ambient, m_Buffer, m_Scratch);
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.At(offset));
        const float a[3] = { ambient.r, ambient.g, ambient.b };
        for (int i = 0; i < kSHFloatCount; ++i)
        {
            const float base = i < 3 ? a[i] * 3.54490781f : 0.0f;
            // The visible list is empty, so the SH hold only ambient and probes. The blend is 2.9
            // / 4 = 0.725 at index 0 and 1.0 / 4 = 0.25 elsewhere, added to the ambient and not
            // replacing it.
            EXPECT_NEAR(block.sh[i], base + (c.sampled ? Blend(i) : 0.0f), 1e-5f) << i;
        }
        // The walk's cell is kept as the renderer's hint.
        EXPECT_EQ(m_Probed->LightProbeSearchHint(), c.sampled ? 0 : -1);
        if (empty != nullptr)
            DeleteObjectImmediate(empty);
    }
    m_Node.renderer = m_Probed;
}

TEST_F(LightSelectionProbesTest, LightsBakedIntoTheProbesAreLeftOutUnlessLightmapsAreDual)
{
    // A point light and a directional light, both baked (actually lightmapped, lightmapping
    // Auto), and a real-time-only point light.
    Light& bakedPoint = Add(kLightPoint, Vector3f(0.25f, 0.25f, 2.0f), 1.0f, kLightRenderModeNotImportant, 10.0f);
    Light& bakedSun = Add(kLightDirectional, Vector3f(0, 0, 0), 1.0f);
    Light& realtime = Add(kLightPoint, Vector3f(0.25f, 2.0f, 0.25f), 0.5f, kLightRenderModeNotImportant, 10.0f);
    realtime.SetLightmappingMode(kLightmappingRealtimeOnly);
    for (Light* light : { &bakedPoint, &bakedSun })
    {
        light->SetActuallyLightmapped(true);
        light->SetLightmappingMode(kLightmappingAuto);
    }
    struct Case
    {
        const char* name;
        bool useFlag, dual;
        bool bakedKept;
    };
    // A baked light is dropped only when the object samples probes and the lightmaps are not dual.
    // In the other two cases its light is not taken from the probes alone, so it stays a normal
    // light.
    const Case cases[] = {
        { "probes, single lightmaps", true, false, false },
        { "probes, dual lightmaps", true, true, true },
        { "no probes", false, false, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Probed->SetUseLightProbes(c.useFlag);
        // The light manager's main light is the baked sun.
        const ForwardLightsBlock& block = ForwardWithProbes(c.dual, false, &bakedSun);
        // The exclusion also covers the main light passed in by the caller. Without that, the sun
        // would light the object once directly and once more through the probes.
        EXPECT_EQ(block.mainLight, c.bakedKept ? &bakedSun : nullptr);
        std::vector<const Light*> expected;
        if (c.bakedKept)
            expected.push_back(&bakedPoint);
        // The real-time light is expected in all three cases, because its contribution is not part
        // of the probes.
        expected.push_back(&realtime);
        EXPECT_EQ(Vertex(block), expected);
    }
}
} // namespace
