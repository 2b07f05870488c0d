// Shadow maps without GL: the size and video-memory budget rules, cascade tiles and their
// matrices, the PSSM split fractions, the shadow keyword sets, the cube face views, directional
// cascades (texel snapping, the caster box fallback, inactive cascades) and the caster cascade
// masks, the blur parameters, the receivers' shadow constants, and the failure paths of
// RenderShadowMap, which return null and leave no temporary texture taken.
#include "Runtime/Camera/Shadows.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "tests/Runtime/Camera/LightCullingTestSupport.h"
#include "tests/Support/SurfaceRecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Works through a table that changes few inputs at a time, so two rows side by side show which
// rule sets the size. Half the view gives 1024 with 256 MB and with 1024 MB, so memory does not
// bind there. The whole view gives 1024 at 256 MB but 2048 at 512 MB, so there it does.
TEST(ShadowMapSize, SizesAndLimitsByLightType)
{
    struct Case
    {
        const char* what;
        int type;
        Rectf rect;
        // Counts halvings below the best level, so a larger value means a smaller map: the spot
        // light drops from 1024 to 512 at shift 1, and the directional light from 4096 to 512 at
        // shift 3. The row texts name the level the other way round, with level 3 being shift 0.
        int shift;
        float memory;
        // Spot lights are held to the first limit and point lights to the second. The "point, cube
        // limit" row shows it: 4096 would allow more, but the cube limit of 256 decides.
        int maxBuffer, maxCube;
        int expected;
    };
    const Rectf half(0.25f, 0.25f, 0.5f, 0.5f);
    const Rectf whole(0, 0, 1, 1);
    // The tiny rectangle covers less than one pixel of the 960 by 640 view (0.96 by 0.64) and
    // still gets a map of 16 texels, so a small light never asks for a size of zero.
    const Case cases[] = {
        { "spot, half the view, level 3", kLightSpot, half, 0, 256.0f, 4096, 1024, 1024 },
        { "spot, half the view, level 3, much memory", kLightSpot, half, 0, 1024.0f, 4096, 1024, 1024 },
        { "spot, half the view, level 2", kLightSpot, half, 1, 256.0f, 4096, 1024, 512 },
        { "spot, whole view, low memory limit", kLightSpot, whole, 0, 256.0f, 4096, 1024, 1024 },
        { "spot, whole view, high memory limit", kLightSpot, whole, 0, 512.0f, 4096, 1024, 2048 },
        { "spot, device limit", kLightSpot, whole, 0, 512.0f, 512, 1024, 512 },
        { "spot, tiny rectangle", kLightSpot, Rectf(0, 0, 0.001f, 0.001f), 0, 512.0f, 4096, 1024, 16 },
        { "point, half the view", kLightPoint, half, 0, 256.0f, 4096, 4096, 512 },
        { "point, whole view, much memory", kLightPoint, whole, 0, 512.0f, 4096, 4096, 1024 },
        { "point, cube limit", kLightPoint, whole, 0, 512.0f, 4096, 256, 256 },
        { "directional, much memory", kLightDirectional, whole, 0, 512.0f, 8192, 1024, 4096 },
        { "directional, under 480 MB", kLightDirectional, whole, 0, 256.0f, 8192, 1024, 2048 },
        { "directional, level 0", kLightDirectional, whole, 3, 512.0f, 8192, 1024, 512 },
        { "area light", kLightArea, whole, 0, 512.0f, 8192, 1024, 128 },
    };
    for (const Case& c : cases)
    {
        ShadowMapSizeInput input;
        input.lightType = c.type;
        input.viewWidth = 960.0f;
        input.viewHeight = 640.0f;
        input.screenRect = c.rect;
        input.resolutionShift = c.shift;
        input.videoMemoryMB = c.memory;
        input.maxRenderBufferSize = c.maxBuffer;
        input.maxCubeMapSize = c.maxCube;
        EXPECT_EQ(CalculateShadowMapSize(input), c.expected) << c.what;
    }
}

// Width and height go in as the wanted size and come back as the fitted one. Halving both sides
// quarters the memory, so the test can bracket the result from below and above without knowing
// what a depth texel costs.
TEST(ShadowMapSize, MemoryBudgetHalvesUntilItFits)
{
    struct Case
    {
        float memory;
        // In bytes, while the memory limit is in megabytes. With 16 MB and 8 MB used, the budget
        // is (16384 - 8192) * 0.3 = 2457.6 KB; with nothing used it would be 4915.2 KB.
        int64_t used;
        int width, height;
        // False when the budget cannot be met at a usable size. The last row has 0.0001 * 1024 *
        // 0.3, about 0.03 KB, so 64 by 32 shrinks until its shorter side is below 5.
        bool fits;
    };
    // The budget is 30 % of the free video memory, in kilobytes.
    const Case cases[] = {
        { 256.0f, 0, 1024, 1024, true },
        { 16.0f, 0, 1024, 1024, true },
        { 4.0f, 0, 1024, 1024, true },
        { 16.0f, 8 * 1024 * 1024, 1024, 1024, true },
        { 0.0001f, 0, 64, 32, false },
    };
    for (const Case& c : cases)
    {
        int width = c.width, height = c.height;
        // Guards the checks below: if the size function reported 0 bytes, any map would seem to
        // fit and the upper and lower bounds would prove nothing.
        const int64_t sizeBytes = GetRenderTextureMemorySize(1024, 1024, 1, kRTFormatDepth, 1, kTexDim2D, false);
        ASSERT_GT(sizeBytes, 0);
        EXPECT_EQ(FitShadowMapIntoMemoryBudget(width, height, kRTFormatDepth, false, c.memory, c.used), c.fits) << c.memory;
        if (c.fits)
        {
            // Whatever the bytes per texel, the result fits and twice it would not.
            const double budget = (c.memory * 1024.0 - c.used / 1024.0) * 0.3;
            EXPECT_LT(GetRenderTextureMemorySize(width, height, 1, kRTFormatDepth, 1, kTexDim2D, false) / 1024.0, budget);
            // Only a map that was really halved can be tested for being the largest that fits. One
            // that kept its wanted size was never over the budget, and twice its size may well fit
            // too.
            if (width < c.width)
            {
                EXPECT_GE(GetRenderTextureMemorySize(width * 2, height * 2, 1, kRTFormatDepth, 1, kTexDim2D, false) / 1024.0, budget);
            }
        }
        else
            EXPECT_LT(std::min(width, height), 5);
    }
}

// The tile matrix and the viewport must describe the same rectangle, one in 0 to 1 map coordinates
// for the receivers and one in pixels for rendering the casters. If they disagreed, a receiver
// would sample another cascade's depth.
TEST(ShadowCascades, TilesMatricesAndViewports)
{
    const ShadowCascadeTiles two = CalculateCascadeTiles(2, 2048, 1024);
    EXPECT_EQ(two.columns, 2);
    EXPECT_EQ(two.rows, 1);
    EXPECT_EQ(two.tileWidth, 1024);
    EXPECT_EQ(two.tileHeight, 1024);
    // Cascade 1's tile takes x from 0.5 to 1 and the whole height.
    const Matrix4x4f second = CalculateCascadeTileMatrix(1, two);
    EXPECT_FLOAT_EQ(second.MultiplyPoint3(Vector3f(0, 0, 0.3f)).x, 0.5f);
    EXPECT_FLOAT_EQ(second.MultiplyPoint3(Vector3f(1, 1, 0.3f)).x, 1.0f);
    EXPECT_FLOAT_EQ(second.MultiplyPoint3(Vector3f(1, 1, 0.3f)).y, 1.0f);
    // Tiling moves and scales x and y only. Depth has to pass through unchanged, or comparisons
    // against the stored depth would be off.
    EXPECT_FLOAT_EQ(second.MultiplyPoint3(Vector3f(1, 1, 0.3f)).z, 0.3f);
    int viewport[4];
    CalculateCascadeViewport(1, 2, two, viewport);
    // The order is x, y, width, height. Cascade 1 of two starts one tile width to the right, at
    // 1024, and fills its tile without an inset.
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int> { 1024, 0, 1024, 1024 }));

    const ShadowCascadeTiles four = CalculateCascadeTiles(4, 1024, 1024);
    EXPECT_EQ(four.columns * four.rows, 4);
    // Cascade 3 is in the second column and second row of the two by two layout, so the corner (0,
    // 0) of its own square lands in the middle of the map.
    const Vector3f corner = CalculateCascadeTileMatrix(3, four).MultiplyPoint3(Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(corner.x, 0.5f);
    EXPECT_FLOAT_EQ(corner.y, 0.5f);
    CalculateCascadeViewport(2, 4, four, viewport);
    // Tiles fill a row before the next one starts: cascade 2 has column 2 % 2 = 0 and row 2 / 2 =
    // 1, which with 512 pixel tiles gives x 0 and y 512.
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int> { 0, 512, 512, 512 }));

    // One cascade: the whole map inset by one pixel.
    const ShadowCascadeTiles one = CalculateCascadeTiles(1, 512, 512);
    CalculateCascadeViewport(0, 1, one, viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int> { 1, 1, 510, 510 }));
}

// Each slice is twice as deep as the one before. From 1 to 31 there are 30 units; four cascades
// share them as 1:2:4:8, so a part is 30 / 15 = 2 and the slices are 2, 4, 8 and 16 deep. Two
// cascades share them as 1:2, giving 10 and 20.
TEST(ShadowCascades, PSSMFractions)
{
    struct Case
    {
        int count;
        std::vector<float> splits;
    };
    const Case cases[] = {
        { 4, { 1.0f, 3.0f, 7.0f, 15.0f, 31.0f } },
        { 2, { 1.0f, 11.0f, 31.0f } },
        { 1, { 1.0f, 31.0f } },
    };
    for (const Case& c : cases)
    {
        // A count of n cascades has n + 1 boundaries, hence five entries for the maximum of four.
        // The fractions are the same boundaries on a scale from 0 at the near distance to 1 at the
        // far one, so 7 becomes 6 / 30 = 0.2.
        float splits[5] = {}, fractions[5] = {};
        CalculatePSSMDistances(1.0f, 31.0f, c.count, splits, fractions);
        for (int i = 0; i <= c.count; ++i)
        {
            EXPECT_NEAR(splits[i], c.splits[static_cast<size_t>(i)], 1e-4f) << c.count << " split " << i;
            EXPECT_NEAR(fractions[i], (c.splits[static_cast<size_t>(i)] - 1.0f) / 30.0f, 1e-6f) << c.count << " fraction " << i;
        }
    }
}

TEST(ShadowCascades, CubeFacesLookAlongTheirAxes)
{
    const Vector3f position(2.0f, -1.0f, 3.0f);
    const Vector3f directions[6] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
    for (int face = 0; face < 6; ++face)
    {
        // View space looks down its negative z axis, so a point two units out along the face's
        // direction must land at (0, 0, -2). The position away from the origin makes sure the view
        // also subtracts the light's place.
        const Vector3f seen = CalculateCubeFaceView(face, position).MultiplyPoint3(position + directions[face] * 2.0f);
        EXPECT_NEAR(seen.x, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(seen.y, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(seen.z, -2.0f, 1e-5f) << face;
    }
}

TEST(ShadowBlur, ParametersAndOffsets)
{
    const Vector4f params = CalculateShadowBlurParams(100.0f, 0.5f);
    EXPECT_FLOAT_EQ(params.x, 0.002f);
    EXPECT_FLOAT_EQ(params.y, 0.02f);
    struct Case
    {
        float width, height, k;
    };
    // The scale k is the viewport's area relative to 640 by 480, held between 1 and 2. 800 by 600
    // gives 1.5625 as it is, 320 by 240 gives 0.25 and is raised to 1, and 1280 by 960 gives 4 and
    // is cut to 2.
    for (const Case& c : { Case { 640, 480, 1 }, Case { 1280, 960, 2 }, Case { 320, 240, 1 }, Case { 800, 600, 800.0f * 600 / (640 * 480) } })
    {
        Vector4f offsets[8];
        CalculateShadowBlurOffsets(4.0f, c.width, c.height, 0.01f, 0.02f, offsets);
        // Each offset is a fixed base value times the 4.0 passed in, times k, times the texel size
        // of its own axis: 0.01 for x and 0.02 for y. At 640 by 480 the first x is about -0.0383.
        // The differing texel sizes would expose swapped axes.
        EXPECT_NEAR(offsets[0].x, -0.957152f * 4.0f * c.k * 0.01f, 1e-6f) << c.width;
        EXPECT_NEAR(offsets[0].y, -0.387798f * 4.0f * c.k * 0.02f, 1e-6f) << c.width;
        EXPECT_NEAR(offsets[7].x, -0.455428f * 4.0f * c.k * 0.01f, 1e-6f) << c.width;
        EXPECT_NEAR(offsets[5].y, 0.890072f * 4.0f * c.k * 0.02f, 1e-6f) << c.width;
    }
}

// Gives each test a known set of device capabilities and a device that can make surfaces. The
// capabilities and the current device are globals, so whatever SetUp replaces has to be put back
// in TearDown or it would leak into other tests.
class ShadowMapTest : public LightCullingTest
{
protected:
    void SetUp() override
    {
        LightCullingTest::SetUp();
        // Saved before the first change below, since TearDown restores the whole structure from
        // this copy. Tests may therefore alter single capabilities without undoing them.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.shaderLevel = 30;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.hasCubeTextures = true;
        gGraphicsCaps.npotSupport = 2;
        gGraphicsCaps.videoMemoryMB = 256.0f;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.maxCubeMapSize = 1024;
        // The manager is global and TearDown empties it without destroying it, so it is usually
        // there already from an earlier test and is created only once.
        if (GetRenderBufferManager() == nullptr)
            InitializeRenderBufferManager();
        SetGfxDevice(&m_Surfaces);
        m_Camera = &NewCamera();
    }
    void TearDown() override
    {
        // The pool is emptied while m_Surfaces is still the current device, because the textures
        // in it were made during the test. The device must then be switched back, as m_Surfaces
        // dies with this fixture and the global pointer would dangle.
        GetRenderBufferManager()->Cleanup();
        gGraphicsCaps = m_SavedCaps;
        SetGfxDevice(&m_Device);
        LightCullingTest::TearDown();
    }
    // Recomputes the data from the camera's present position and the current quality settings, so
    // call it after changing either. Each call fills the same m_Data, so a reference kept from an
    // earlier call sees the new values.
    ShadowCullData& CullData()
    {
        SetupShadowCullData(*m_Camera, m_Camera->GetPosition(), m_Data);
        return m_Data;
    }
    bool KeywordOn(const char* name) { return GetCurrentShaderKeywords().IsEnabled(GetShaderKeywordIndex(name)); }

    GraphicsCaps m_SavedCaps;
    SurfaceRecordingDevice m_Surfaces;
    Camera* m_Camera = nullptr;
    ShadowCullData m_Data;
};

TEST_F(ShadowMapTest, FailurePathsReturnNullAndKeepNoTextureTaken)
{
    RenderBufferManager& pool = *GetRenderBufferManager();
    const MinMaxAABB receivers(Vector3f(-1, -1, -6), Vector3f(1, 1, -4));
    struct Case
    {
        const char* what;
        int lightType;
        bool empty;
        bool cubes;
        float memory;
        bool surfaces;
        bool textureMade; // the failure comes after a texture was taken from the pool
    };
    // Each of the first four rows spoils one condition and leaves the others good. The last two
    // spoil none: the test adds no renderers, so the failure comes from having nothing to draw,
    // after the texture was taken.
    const Case cases[] = {
        { "empty receiver bounds", kLightSpot, true, true, 256.0f, true, false },
        { "point light without cube render textures", kLightPoint, false, false, 256.0f, true, false },
        { "size below 5 after the budget", kLightSpot, false, true, 0.0001f, true, false },
        { "surface creation failed", kLightSpot, false, true, 256.0f, false, true },
        { "no casters", kLightSpot, false, true, 256.0f, true, true },
        { "no casters, point light", kLightPoint, false, true, 256.0f, true, true },
    };
    // Declared outside the loop because the global device pointer refers to it between rounds. The
    // switch back to m_Surfaces after the loop has to come before this object goes out of scope.
    GfxDeviceNull noSurfaces;
    for (const Case& c : cases)
    {
        gGraphicsCaps.hasRenderToCubemap = c.cubes;
        gGraphicsCaps.videoMemoryMB = c.memory;
        SetGfxDevice(c.surfaces ? static_cast<GfxDevice*>(&m_Surfaces) : &noSurfaces);
        // An empty pool: a failure after the texture was taken shows as one texture made.
        pool.Cleanup();
        // The rotation is 90 degrees about x, so the light shines down from y = 3 onto the
        // receiver box centred at (0, 0, -5), well within its range of 10. The failures therefore
        // do not come from a light that misses the receivers.
        Light& light = NewLight(c.lightType, Vector3f(0, 3, -5), 10.0f, Quaternionf(0.7071068f, 0, 0, 0.7071068f));
        light.SetShadows(kShadowHard);
        const int createdBefore = pool.GetCreatedCount();
        Matrix4x4f matrices[kMaxShadowCascades];
        RenderTexture* map = RenderShadowMap(CullData(), c.empty ? MinMaxAABB() : receivers, false, light, matrices);
        EXPECT_EQ(map, nullptr) << c.what;
        // Together with the created count below, this separates the two outcomes: a texture made
        // but not taken was handed back to the pool, while one made and still taken would be a
        // leak.
        EXPECT_EQ(pool.GetTakenCount(), 0u) << c.what;
        EXPECT_EQ(pool.GetCreatedCount() > createdBefore, c.textureMade) << c.what;
        // Keeps this round's light from remaining active beside the one the next round creates.
        light.SetEnabled(false);
    }
    SetGfxDevice(&m_Surfaces);
}

TEST_F(ShadowMapTest, KeywordSets)
{
    struct Case
    {
        int type, shadows;
        bool screen, soft, native;
        int projection;
        // Entries a row leaves out are filled with null pointers. The loop below tests for null
        // first, because building a std::string from a null pointer is undefined.
        const char* on[3];
    };
    // The rows pin the exceptions. Soft shadows without soft support get no SHADOWS_SOFT, point
    // lights and the screen-space row get no SHADOWS_NATIVE although the device has it, and split
    // spheres appear only for the screen-space directional row with projection 1.
    const Case cases[] = {
        { kLightSpot, kShadowHard, false, true, false, 1, { "SHADOWS_DEPTH" } },
        { kLightSpot, kShadowSoft, false, true, true, 1, { "SHADOWS_DEPTH", "SHADOWS_SOFT", "SHADOWS_NATIVE" } },
        { kLightSpot, kShadowSoft, false, false, false, 1, { "SHADOWS_DEPTH" } },
        { kLightPoint, kShadowSoft, false, true, true, 1, { "SHADOWS_CUBE", "SHADOWS_SOFT" } },
        { kLightDirectional, kShadowHard, true, true, true, 1, { "SHADOWS_SCREEN", "SHADOWS_SPLIT_SPHERES" } },
        { kLightDirectional, kShadowHard, false, true, false, 0, { "SHADOWS_DEPTH" } },
        { kLightDirectional, kShadowNone, false, true, false, 1, { "SHADOWS_DEPTH" } },
    };
    const char* const all[] = { "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE" };
    for (const Case& c : cases)
    {
        gGraphicsCaps.hasNativeShadowMap = c.native;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatShadowMap] = c.native;
        SetQuality(15.0f, c.projection);
        // Starts each row from the same state, with SHADOWS_OFF set. Checking every name
        // afterwards, not just the expected ones, catches a keyword left over from the previous
        // row and an OFF that was not cleared.
        SetNoShadowsKeywords();
        EXPECT_TRUE(KeywordOn("SHADOWS_OFF"));
        SetShadowsKeywords(c.type, c.shadows, c.screen, c.soft);
        for (const char* name : all)
        {
            bool expected = false;
            for (const char* on : c.on)
                expected = expected || (on != nullptr && std::string(on) == name);
            EXPECT_EQ(KeywordOn(name), expected) << "type " << c.type << " shadows " << c.shadows << " screen " << c.screen << ": " << name;
        }
        SetNoShadowsKeywords();
        for (const char* name : all)
            EXPECT_EQ(KeywordOn(name), std::string(name) == "SHADOWS_OFF") << name;
    }
    // Native shadow maps the device cannot render into are not used.
    gGraphicsCaps.hasNativeShadowMap = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatShadowMap] = false;
    SetShadowsKeywords(kLightSpot, kShadowHard, false, false);
    EXPECT_TRUE(KeywordOn("SHADOWS_DEPTH"));
    EXPECT_FALSE(KeywordOn("SHADOWS_NATIVE"));
}

TEST_F(ShadowMapTest, ShadowMapConstants)
{
    RenderTexture* map = GetRenderBufferManager()->GetTempBuffer(512, 256, 1, kRTFormatDepth, 0, RenderBufferManager::kColorSpaceLinear);
    ASSERT_NE(map, nullptr);
    Matrix4x4f worldToShadow = Matrix4x4f::identity;
    // Two unequal entries off the diagonal make the matrix differ from its transpose, so an upload
    // with rows and columns swapped would fail the comparison.
    worldToShadow.Get(0, 3) = 0.25f;
    worldToShadow.Get(2, 1) = 3.0f;
    Vector4f fade, center;
    CalculateShadowFadeParams(*m_Camera, 0.75f, fade, center);
    const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // Looks a constant up by its shader name and copies the four floats out of the device's
    // values. These values are overwritten by the next SetupShadowMapConstants, so each check
    // reads them afresh.
    auto vector = [&](const char* name) {
        int index = -1;
        Quelvar::PropertyName::Init(name);
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        const float* v = values.GetVectorParam(index);
        return Vector4f(v[0], v[1], v[2], v[3]);
    };
    for (bool dual : { false, true })
    {
        SetupShadowMapConstants(*m_Camera, *map, worldToShadow, dual, 0.75f);
        EXPECT_TRUE(CompareMatricesApproximately(values.GetMatrixParam(kShaderMatWorldToShadow), worldToShadow, 1e-7f));
        // The offsets are half a texel towards each corner: 0.5 / 512 = 1 / 1024 in x and 0.5 /
        // 256 = 1 / 512 in y. These are powers of two, exact in a float, which is why plain
        // equality works.
        EXPECT_EQ(vector("_ShadowOffsets0"), Vector4f(-1.0f / 1024, -1.0f / 512, 0, 0));
        EXPECT_EQ(vector("_ShadowOffsets1"), Vector4f(1.0f / 1024, -1.0f / 512, 0, 0));
        EXPECT_EQ(vector("_ShadowOffsets2"), Vector4f(-1.0f / 1024, 1.0f / 512, 0, 0));
        EXPECT_EQ(vector("_ShadowOffsets3"), Vector4f(1.0f / 1024, 1.0f / 512, 0, 0));
        EXPECT_EQ(vector("mirel_LightmapFade"), fade);
        EXPECT_EQ(vector("_LightShadowData"), dual ? Vector4f(fade.x, fade.y, 0, 0) : fade);
        EXPECT_EQ(vector("mirel_ShadowFadeCenterAndType"), center);
        // A strength of 0.75 is stored as 1 - 0.75 = 0.25, the light left in full shadow. The
        // literal is needed because the checks above compare against CalculateShadowFadeParams
        // itself and would follow any change in it.
        EXPECT_FLOAT_EQ(vector("_LightShadowData").x, 0.25f);
    }
    GetRenderBufferManager()->ReleaseTempBuffer(map);
}

// Every input entry has a value of its own where it is read back, so a constant filled from the
// wrong cascade or component shows up as a wrong number.
TEST_F(ShadowMapTest, SplitConstants)
{
    Matrix4x4f matrices[4];
    for (int i = 0; i < 4; ++i)
    {
        matrices[i] = Matrix4x4f::identity;
        matrices[i].Get(0, 3) = static_cast<float>(i);
    }
    // Five boundaries make four slices: slice i runs from entry i to entry i + 1. So the last near
    // value is 8, the first far value 2 and the last far value 16.
    const float splits[5] = { 0.5f, 2.0f, 4.0f, 8.0f, 16.0f };
    const Vector4f spheres[4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 9 }, { 0, 0, 0, 1e18f }, { 0, 0, 0, 1e18f } };
    SetShadowSplitConstants(matrices, splits, spheres);
    const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    int index = -1;
    ASSERT_TRUE(FindBuiltinMatrixParam("_World2Shadow2", index));
    EXPECT_FLOAT_EQ(values.GetMatrixParam(index).Get(0, 3), 2.0f);
    ASSERT_TRUE(FindBuiltinVectorParam("_LightSplitsNear", index));
    EXPECT_FLOAT_EQ(values.GetVectorParam(index)[3], 8.0f);
    ASSERT_TRUE(FindBuiltinVectorParam("_LightSplitsFar", index));
    EXPECT_FLOAT_EQ(values.GetVectorParam(index)[0], 2.0f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(index)[3], 16.0f);
    ASSERT_TRUE(FindBuiltinVectorParam("mirel_ShadowSplitSpheres1", index));
    EXPECT_FLOAT_EQ(values.GetVectorParam(index)[2], 7.0f);
    ASSERT_TRUE(FindBuiltinVectorParam("mirel_ShadowSplitSqRadii", index));
    // The fourth component of each sphere is already the squared radius and is gathered across the
    // cascades as it is: 9 stays 9 and is not squared again.
    EXPECT_FLOAT_EQ(values.GetVectorParam(index)[1], 9.0f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(index)[2], 1e18f);
}

// A sun shining straight down (its z axis along world -y).
Quaternionf DownwardSun()
{
    return Quaternionf(0.7071068f, 0.0f, 0.0f, 0.7071068f);
}

// Moves the camera by amounts that are not whole texels and follows one fixed world point through
// the cascade matrix. If the radius changed or the map slid by part of a texel, shadow edges would
// crawl as the camera moves.
TEST_F(ShadowMapTest, StableFitSnapsToWholeTexelsAndKeepsTheRadius)
{
    SetQuality(20.0f, 1);
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 10, 0), 10.0f, DownwardSun());
    const MinMaxAABB box(Vector3f(-10, -1, -30), Vector3f(10, 1, 0));
    const ShadowCascadeTiles tiles = CalculateCascadeTiles(1, 1024, 1024);
    const Vector3f probe(3.3f, 0.0f, -7.1f);
    float radius = 0.0f;
    float texel = 0.0f;
    Vector3f previous;
    for (int step = 0; step < 3; ++step)
    {
        SCOPED_TRACE(step);
        m_Camera->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0.37f * step, 0.0f, -0.61f * step));
        ShadowCullData& data = CullData();
        // The split distances must be filled in before the cascades are calculated from them, and
        // again in each step because CullData has just rebuilt the data.
        CalculatePSSMDistances(data.projectionNear, data.shadowDistance, 1, data.shadowSplitDistances, data.shadowSplitFractions);
        ShadowCascadeInfo cascades[kMaxShadowCascades];
        Matrix4x4f matrices[kMaxShadowCascades];
        CalculateDirectionalCascades(data, sun, box, box, 1, 1, tiles, cascades, matrices);
        ASSERT_TRUE(cascades[0].active);
        EXPECT_FALSE(cascades[1].active);
        EXPECT_GT(cascades[0].sphereRadius, 0.0f);
        EXPECT_FLOAT_EQ(data.shadowSplitSpheres[0].w, cascades[0].sphereRadius * cascades[0].sphereRadius);
        const Vector3f mapped = matrices[0].MultiplyPoint3(probe);
        if (step == 0)
        {
            radius = cascades[0].sphereRadius;
            // Map coordinates run from 0 to 1 across the single 1024 texel tile, so a texel is 1 /
            // 1024 and dividing a movement by it gives a count of texels.
            texel = 1.0f / static_cast<float>(tiles.tileWidth);
        }
        else
        {
            // The same sphere, and the probe moved by whole texels of the tile.
            EXPECT_NEAR(cascades[0].sphereRadius, radius, radius * 1e-5f);
            const float movedX = (mapped.x - previous.x) / texel;
            const float movedY = (mapped.y - previous.y) / texel;
            EXPECT_NEAR(movedX, std::round(movedX), 0.02f);
            EXPECT_NEAR(movedY, std::round(movedY), 0.02f);
        }
        // The sphere's centre lies inside the map.
        const Vector3f centre = matrices[0].MultiplyPoint3(cascades[0].sphereCenter);
        // The tolerance of 0.01 is about ten texels of 1024, which leaves room for the centre
        // being shifted by the snapping.
        EXPECT_NEAR(centre.x, 0.5f, 0.01f);
        EXPECT_NEAR(centre.y, 0.5f, 0.01f);
        previous = mapped;
    }
}

TEST_F(ShadowMapTest, EmptyCasterBoxFallsBackToTheReceiversAndEmptySlicesStayInactive)
{
    SetQuality(20.0f, 2);
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 10, 0), 10.0f, DownwardSun());
    const MinMaxAABB receivers(Vector3f(-4, -1, -12), Vector3f(4, 1, -2));
    const ShadowCascadeTiles tiles = CalculateCascadeTiles(2, 1024, 512);
    ShadowCascadeInfo viaFallback[kMaxShadowCascades], viaReceivers[kMaxShadowCascades];
    Matrix4x4f fallbackMatrices[kMaxShadowCascades], receiverMatrices[kMaxShadowCascades];
    ShadowCullData& data = CullData();
    CalculatePSSMDistances(data.projectionNear, data.shadowDistance, 2, data.shadowSplitDistances, data.shadowSplitFractions);
    // The default box is empty and stands for a view without caster bounds. The second call passes
    // the receivers as casters outright, and equal matrices show that the fallback does just that.
    CalculateDirectionalCascades(data, sun, MinMaxAABB(), receivers, 2, 2, tiles, viaFallback, fallbackMatrices);
    CalculateDirectionalCascades(data, sun, receivers, receivers, 2, 2, tiles, viaReceivers, receiverMatrices);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_TRUE(viaFallback[k].active) << k;
        EXPECT_TRUE(CompareMatricesApproximately(fallbackMatrices[k], receiverMatrices[k], 1e-6f)) << k;
    }
    // The two slices meet at the split.
    EXPECT_NEAR(viaFallback[0].sliceFar, viaFallback[1].sliceNear, 1e-4f);
    // Cascades past the count are zero matrices.
    EXPECT_EQ(fallbackMatrices[2].Get(0, 0), 0.0f);
    // An identity matrix would have 1 here, so this entry tells a zeroed matrix from one merely
    // reset.
    EXPECT_EQ(fallbackMatrices[3].Get(3, 3), 0.0f);

    // A shadow distance at the near plane covers nothing.
    data.shadowDistance = data.projectionNear;
    // The split distances are deliberately the old ones: lowering the shadow distance alone has to
    // empty the slices. The cascades passed in are still active from the first call, so the
    // function must clear the flag itself.
    CalculateDirectionalCascades(data, sun, receivers, receivers, 2, 2, tiles, viaFallback, fallbackMatrices);
    EXPECT_FALSE(viaFallback[0].active);
    EXPECT_FALSE(viaFallback[1].active);
    // An inactive cascade gets this huge squared radius in place of a real one, the same value the
    // split constants test passes for its last two spheres.
    EXPECT_FLOAT_EQ(data.shadowSplitSpheres[0].w, 1e18f);
}

TEST_F(ShadowMapTest, StableFitDropsCastersBesideTheSphereWhateverTheirDepth)
{
    SetQuality(20.0f, 1);
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 10, 0), 10.0f, DownwardSun());
    ShadowCascadeInfo cascades[kMaxShadowCascades];
    // The cascade is filled in by hand, so the masks depend only on this sphere and the sun's
    // direction and not on how a cascade is fitted.
    cascades[0].active = true;
    cascades[0].sphereCenter = Vector3f(0, 0, -10);
    cascades[0].sphereRadius = 5.0f;
    // Along the light (world y) the depth does not matter; across it (x, z) it does.
    const AABB boxes[] = {
        AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)),    // at the centre
        AABB(Vector3f(0, 500, -10), Vector3f(1, 1, 1)),  // far up the light, still over the centre
        AABB(Vector3f(20, 0, -10), Vector3f(1, 1, 1)),   // beside
        AABB(Vector3f(20, -300, -10), Vector3f(1, 1, 1)) // beside, far down
    };
    dynamic_array<ShadowCasterData> casters;
    for (const AABB& box : boxes)
        casters.push_back(ShadowCasterData { nullptr, &box, 0, 0, 0u });
    AssignCasterCascades(CullData(), sun, cascades, 1, 1, casters);
    // Bit k of the mask stands for cascade k, so with one cascade the mask is 1 when the caster is
    // kept and 0 when it is dropped.
    EXPECT_EQ(casters[0].cascadeMask, 1u);
    EXPECT_EQ(casters[1].cascadeMask, 1u);
    EXPECT_EQ(casters[2].cascadeMask, 0u);
    EXPECT_EQ(casters[3].cascadeMask, 0u);

    // Close fit with one cascade assigns nothing: the masks stay as they were.
    for (ShadowCasterData& caster : casters)
        caster.cascadeMask = 7u;
    AssignCasterCascades(CullData(), sun, cascades, 1, 0, casters);
    // This caster was dropped by the stable fit, so a recalculated mask would differ from the 7
    // written above.
    EXPECT_EQ(casters[2].cascadeMask, 7u);
}
} // namespace
