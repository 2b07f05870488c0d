// Visible-light culling against a camera's shadow culling data: which lights are listed and with
// which flags, view depths and bounds; spot corners; screen rectangles; the shadow range; the
// direct and job forms of the culling and its end.
#include "Runtime/Camera/LightManager.h"

#include "Runtime/Threads/JobScheduler.h"
#include "tests/Runtime/Camera/LightCullingTestSupport.h"

#include <limits>
#include <string>

namespace
{
// Uses a manager of its own instead of the global one, so that the visible list holds nothing but
// the lights a test hands in and its size can be checked exactly.
class LightManagerTest : public LightCullingTest
{
protected:
    // Culls the lights of a manager of the test's own (the lights move into it).
    const VisibleLight* Cull(Camera& camera, std::vector<Light*> lights)
    {
        // The lights stay in the manager after the call. A test that culls again in a loop must
        // remove its light first, or the next pass would cull that one too.
        for (Light* light : lights)
            m_Manager.AddLight(*light);
        // The culling data is worked out here from the camera and the quality settings, so a test
        // must change those before it calls Cull.
        SetupShadowCullData(camera, camera.GetPosition(), m_Data);
        CullLights(m_Data, m_Manager, m_Visible);
        // The result points into m_Visible and lasts only until the next cull. It is the first
        // listed light, which is enough when a test passes a single one; with several, use Find.
        return m_Visible.empty() ? nullptr : &m_Visible[0];
    }
    const VisibleLight* Find(const Light& light) const
    {
        for (const VisibleLight& visible : m_Visible)
            if (visible.light == &light)
                return &visible;
        return nullptr;
    }

    LightManager m_Manager;
    ShadowCullData m_Data;
    VisibleLights m_Visible {kMemRenderer};
};

void ExpectRectNear(const Rectf& actual, const Rectf& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}
} // namespace

TEST_F(LightManagerTest, CullingListsTheLightsThatCanLightAndFlagsThem)
{
    // Camera at the origin looking down -z, far 1000, fov 60; shadow distance 15 with the fade
    // sphere (centre (0, 0, -4), radius 11).
    struct Case
    {
        const char* name;
        int type;
        Vector3f position;
        float range;
        float intensity;
        bool lightmapped;
        int lightmapping;
        uint32_t cullingMask;
        bool listed;
        bool onScreen;
        bool inShadowRange;
    };
    // The intensity limit lies above 0.009 and no higher than 0.01. At z = -100, past the shadow
    // distance, a lightmapped auto light is listed but off screen, while the same light without a
    // lightmap stays on screen. The light behind the camera spans z = 9 to 11, at least 13 from
    // the fade sphere's centre and so outside its radius of 11.
    const Case cases[] = {
        {"intensity 0.009", kLightPoint, Vector3f(0, 0, -5), 1, 0.009f, false, kLightmappingAuto, ~0u, false, false, false},
        {"intensity 0.01", kLightPoint, Vector3f(0, 0, -5), 1, 0.01f, false, kLightmappingAuto, ~0u, true, true, true},
        {"point behind the camera", kLightPoint, Vector3f(0, 0, 10), 1, 1, false, kLightmappingAuto, ~0u, true, false, false},
        {"point beyond the shadow distance", kLightPoint, Vector3f(0, 0, -100), 1, 1, false, kLightmappingAuto, ~0u, true, true, false},
        {"lightmapped auto out of shadow range", kLightPoint, Vector3f(0, 0, -100), 1, 1, true, kLightmappingAuto, ~0u, true, false, false},
        {"lightmapped auto in shadow range", kLightPoint, Vector3f(0, 0, -5), 1, 1, true, kLightmappingAuto, ~0u, true, true, true},
        {"baked only", kLightPoint, Vector3f(0, 0, -5), 1, 1, true, kLightmappingBakedOnly, ~0u, false, false, false},
        {"baked only but not baked", kLightPoint, Vector3f(0, 0, -5), 1, 1, false, kLightmappingBakedOnly, ~0u, true, true, true},
        {"empty culling mask", kLightPoint, Vector3f(0, 0, -5), 1, 1, false, kLightmappingAuto, 0u, false, false, false},
        {"area", kLightArea, Vector3f(0, 0, -5), 1, 1, false, kLightmappingAuto, ~0u, false, false, false},
        {"directional", kLightDirectional, Vector3f(0, 0, 50), 1, 1, false, kLightmappingAuto, ~0u, true, true, true},
    };
    Camera& camera = NewCamera();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = NewLight(c.type, c.position, c.range);
        light.SetIntensity(c.intensity);
        light.SetActuallyLightmapped(c.lightmapped);
        light.SetLightmappingMode(c.lightmapping);
        light.SetCullingMask(c.cullingMask);
        // A rectangle that culling would not produce, so that the empty one expected below for an
        // off-screen light must have been written by the culling.
        light.SetScreenRect(Rectf(9, 9, 9, 9));
        Cull(camera, {&light});
        const VisibleLight* visible = Find(light);
        ASSERT_EQ(visible != nullptr, c.listed);
        if (visible != nullptr)
        {
            EXPECT_EQ(visible->onScreen != 0, c.onScreen);
            EXPECT_EQ(visible->inShadowRange != 0, c.inShadowRange);
            if (!c.onScreen)
            {
                EXPECT_EQ(light.GetScreenRect(), Rectf(0, 0, 0, 0));
            }
        }
        // The manager is shared by all cases, so the light leaves it before the next one is added.
        m_Manager.RemoveLight(light);
    }
}

TEST_F(LightManagerTest, ADirectionalLightCoversTheScreenAtMinusInfinity)
{
    Camera& camera = NewCamera();
    // Neither the position nor the zero range may matter: the bounds checked below are centred on
    // the origin, not on (3, 3, 3), and are infinite.
    Light& sun = NewLight(kLightDirectional, Vector3f(3, 3, 3), 0);
    const VisibleLight* visible = Cull(camera, {&sun});
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(sun.GetScreenRect(), Rectf(0, 0, 1, 1));
    EXPECT_EQ(visible->viewDepth, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(visible->bounds.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_TRUE(std::isinf(visible->bounds.GetExtent().x));
}

TEST_F(LightManagerTest, WithShadowDistanceZeroNoLightIsInShadowRange)
{
    // The first argument is the shadow distance and the second the projection, here the fade
    // sphere. It must be set before Cull builds the culling data.
    SetQuality(0.0f, 1);
    Camera& camera = NewCamera();
    Light& near = NewLight(kLightPoint, Vector3f(0, 0, -2), 1);
    Light& spot = NewLight(kLightSpot, Vector3f(0, 0, -1), 3, FacingAway());
    // With range 5 at z = 2 this light reaches from z = -3 to 7 and so encloses the camera, yet
    // even it must not count as in shadow range.
    Light& behind = NewLight(kLightPoint, Vector3f(0, 0, 2), 5);
    Cull(camera, {&near, &spot, &behind});
    ASSERT_EQ(m_Visible.size(), 3u);
    for (const VisibleLight& visible : m_Visible)
        EXPECT_EQ(visible.inShadowRange, 0);
    EXPECT_EQ(Find(near)->onScreen, 1);
}

TEST_F(LightManagerTest, ASpotBeyondTheFarClipIsListedButNotOnScreen)
{
    Camera& camera = NewCamera();
    camera.SetFar(100.0f);
    // The cone runs from z = -150 to -170, wholly past the far plane at 100. The other runs from
    // -50 to -70, and its view depth is that of the apex, 50.
    Light& beyond = NewLight(kLightSpot, Vector3f(0, 0, -150), 20, FacingAway());
    Light& within = NewLight(kLightSpot, Vector3f(0, 0, -50), 20, FacingAway());
    Cull(camera, {&beyond, &within});
    ASSERT_NE(Find(beyond), nullptr);
    EXPECT_EQ(Find(beyond)->onScreen, 0);
    ASSERT_NE(Find(within), nullptr);
    EXPECT_EQ(Find(within)->onScreen, 1);
    EXPECT_NEAR(Find(within)->viewDepth, 50.0f, 1e-4f);
}

TEST_F(LightManagerTest, SpotCornersAreTheApexAndTheFarFace)
{
    Light& spot = NewLight(kLightSpot, Vector3f(1, 2, 3), 4);
    // At 90 degrees the half-width of the far face equals the range: 4 * tan(45°) = 4. The
    // unturned light looks along +z, so that face lies at z = 3 + 4 = 7 and spans x = 1 ± 4 and y
    // = 2 ± 4.
    spot.SetSpotAngle(90.0f);
    Vector3f corners[5];
    // The order matters to the comparison below: the apex comes first, then the far face, corner
    // by corner around its edge.
    GetSpotLightCorners(spot, spot.GetLightToWorldMatrix(), corners);
    const Vector3f expected[5] = {Vector3f(1, 2, 3), Vector3f(-3, -2, 7), Vector3f(5, -2, 7), Vector3f(5, 6, 7), Vector3f(-3, 6, 7)};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(corners[i].z, expected[i].z, 1e-5f) << i;
    }

    // The listed bounds are the box around those corners.
    Camera& camera = NewCamera(Vector3f(1, 2, 20));
    const VisibleLight* visible = Cull(camera, {&spot});
    ASSERT_NE(visible, nullptr);
    // The corners span x from -3 to 5, y from -2 to 6 and z from 3 to 7, which gives the centre
    // (1, 2, 5) and half-sizes (4, 4, 2).
    EXPECT_EQ(visible->bounds.GetCenter(), Vector3f(1, 2, 5));
    EXPECT_EQ(visible->bounds.GetExtent(), Vector3f(4, 4, 2));
}

TEST_F(LightManagerTest, ScreenRectanglesAreTheProjectedVolume)
{
    // 480×320: aspect 1.5, cot(30°) = √3.
    const float c = std::sqrt(3.0f);
    struct Case
    {
        const char* name;
        int type;
        Vector3f position;
        float range;
        float spotAngle;
        Rectf expected;
    };
    // Clip coordinates run from -1 to 1 and the rectangle from 0 to 1, so a projected half-width
    // is also the rectangle's full width. Here px is about 0.128, and the left edge is (1 - 0.128)
    // / 2, about 0.436.
    const float px = c / 1.5f / 9.0f; // the point light's near face at depth 9
    const float py = c / 9.0f;
    const float sx = 5.0f * c / 1.5f / 10.0f; // the spot's far face at depth 10, half-width 5
    const float sy = 5.0f * c / 10.0f;
    const Case cases[] = {
        {"point ahead", kLightPoint, Vector3f(0, 0, -10), 1, 30, Rectf((1 - px) / 2, (1 - py) / 2, px, py)},
        {"spot ahead", kLightSpot, Vector3f(0, 0, -5), 5, 90, Rectf((1 - sx) / 2, (1 - sy) / 2, sx, sy)},
        // Around the camera: clipped by the near plane, the rectangle is the whole view.
        {"point around the camera", kLightPoint, Vector3f(0, 0, 0), 3, 30, Rectf(0, 0, 1, 1)},
        {"directional", kLightDirectional, Vector3f(0, 0, 0), 0, 30, Rectf(0, 0, 1, 1)},
    };
    Camera& camera = NewCamera();
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Light& light = NewLight(k.type, k.position, k.range, FacingAway());
        light.SetSpotAngle(k.spotAngle);
        // The rectangle is checked twice: as calculated directly from the matrices, and then as
        // the culling stores it in the light.
        ExpectRectNear(CalculateLightScreenRect(camera.GetWorldToClipMatrix(), light, light.GetLightToWorldMatrix()), k.expected);
        Cull(camera, {&light});
        ExpectRectNear(light.GetScreenRect(), k.expected);
        m_Manager.RemoveLight(light);
    }
}

TEST_F(LightManagerTest, TheShadowRangeIsTheFadeSphereOrThePlaneAtTheShadowDistance)
{
    struct Case
    {
        const char* name;
        int projection;
        AABB bounds;
        bool inside;
    };
    // Fade sphere (projection 1): centre (0, 0, -4), radius 11. Plane (projection 0): z = -15.
    const Case cases[] = {
        {"sphere: centre inside", 1, AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)), true},
        {"sphere: box reaching in", 1, AABB(Vector3f(0, 0, -16.5f), Vector3f(2, 2, 2)), true},
        {"sphere: box beyond", 1, AABB(Vector3f(0, 0, -20), Vector3f(1, 1, 1)), false},
        {"plane: beyond the distance", 0, AABB(Vector3f(0, 0, -20), Vector3f(1, 1, 1)), false},
        {"plane: reaching back over it", 0, AABB(Vector3f(0, 0, -16), Vector3f(2, 2, 2)), true},
        {"plane: behind the camera", 0, AABB(Vector3f(0, 0, 30), Vector3f(1, 1, 1)), true},
    };
    // The box counts, not just its centre. The one at z = -16.5 has its centre 12.5 from the
    // sphere's centre, but its near side at -14.5 is only 10.5 away, within 11. For the plane, the
    // box at -16 reaches back to -14. The plane bounds one side only, so a box behind the camera
    // is inside.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetQuality(15.0f, c.projection);
        Camera& camera = NewCamera();
        SetupShadowCullData(camera, camera.GetPosition(), m_Data);
        EXPECT_EQ(IsInsideShadowRange(m_Data, c.bounds), c.inside);
    }
}

TEST_F(LightManagerTest, DirectAndJobCullingFillTheirListsAndTheEndEmptiesThem)
{
    // This is the global manager, which NewLight's light is expected to have joined without an
    // AddLight call here. Other lights may be in it too, so the checks ask for at least one entry
    // and look at the last.
    LightManager* manager = GetLightManager();
    ASSERT_NE(manager, nullptr);
    Camera& camera = NewCamera();
    Light& light = NewLight(kLightPoint, Vector3f(0, 0, -5), 1);
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);

    // With false the culling runs within the call, so it is done on return. The manager keeps a
    // pointer to data, which must therefore outlive the culling until EndCullingLights.
    StartCullingLights(manager, data, false);
    EXPECT_TRUE(manager->IsCullingStarted());
    EXPECT_TRUE(manager->IsCullingDone());
    EXPECT_EQ(manager->GetCullData(), &data);
    ASSERT_GE(manager->GetVisibleLights().size(), 1u);
    EXPECT_EQ(manager->GetVisibleLights().back().light, &light);
    EndCullingLights(manager);
    EXPECT_FALSE(manager->IsCullingStarted());
    EXPECT_FALSE(manager->IsCullingDone());
    EXPECT_EQ(manager->GetCullData(), nullptr);
    EXPECT_TRUE(manager->GetVisibleLights().empty());

    // The job form needs a scheduler. One is created only if there is none, and only that one is
    // destroyed at the end, so a scheduler that others set up is left running.
    const bool hadScheduler = GetJobScheduler() != nullptr;
    if (!hadScheduler)
        CreateJobScheduler();
    StartCullingLights(manager, data, true);
    EXPECT_TRUE(manager->IsCullingAsJob());
    // In the job form the manager's own list stays empty; the results are read through
    // GetJobCulledLights, after which the culling counts as done.
    EXPECT_TRUE(manager->GetVisibleLights().empty());
    const VisibleLights& culled = GetJobCulledLights();
    EXPECT_TRUE(manager->IsCullingDone());
    ASSERT_GE(culled.size(), 1u);
    EXPECT_EQ(culled.back().light, &light);
    EXPECT_EQ(culled.back().onScreen, 1);
    // Ending comes before the scheduler is destroyed and also empties the job's list, as the
    // second GetJobCulledLights call shows.
    EndCullingLights(manager);
    EXPECT_FALSE(manager->IsCullingAsJob());
    EXPECT_TRUE(GetJobCulledLights().empty());
    if (!hadScheduler)
        DestroyJobScheduler();
}
