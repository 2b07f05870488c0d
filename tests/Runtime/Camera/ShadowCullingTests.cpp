// The shadow culling data of a camera, the shadow fade factor, sphere and shader values, the
// caster culling planes of a light and the caster selection.
#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Geometry/FrustumCorners.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/LightCullingTestSupport.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <limits>
#include <random>

namespace
{
// Adds nothing to LightCullingTest. It gives these tests a suite name of their own and
// ShadowCasterTest a base to build on.
class ShadowCullingTest : public LightCullingTest
{
};

// A renderer that is nothing but its shadow and lightmap flags and layer.
class CasterRendererDouble : public BaseRenderer
{
public:
    CasterRendererDouble() : BaseRenderer(1) {}
    void Render(int, const Quelvar::ChannelAssigns&) override {}
    void RefreshTransformCache() override {}
    // Fixed at 0 whatever layer a test puts the caster on. The layer results in the caster
    // selection test therefore come from SceneNode::layer, not from the renderer.
    int GetLayer() const override { return 0; }
    // No slots at this level: the flag and layer checks of CanCastShadow get by without materials.
    // SlotsRendererDouble overrides this where slots matter.
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterialInstanceID(int) const override { return 0; }
};

// A casting renderer whose material slots hold the given instance IDs.
class SlotsRendererDouble : public CasterRendererDouble
{
public:
    // Casting is switched on here so that the slot tests are decided by materials, not refused at
    // the flag. A test that needs a refusal turns it off again.
    explicit SlotsRendererDouble(std::vector<int32_t> slots) : m_Slots(std::move(slots)) { SetCastShadows(true); }
    int GetMaterialCount() const override { return static_cast<int>(m_Slots.size()); }
    // No range check: the index has to be below GetMaterialCount().
    int32_t GetMaterialInstanceID(int index) const override { return m_Slots[index]; }

private:
    std::vector<int32_t> m_Slots;
};

// Shadow culling with materials whose shaders have, or lack, a shadow caster pass.
class ShadowCasterTest : public ShadowCullingTest
{
protected:
    // Shaders compile their fixed-function passes only on a device that makes texture combiners.
    void SetUp() override
    {
        // The base fixture goes first, so that the capabilities saved next are the ones it leaves
        // behind and its TearDown finds them again.
        ShadowCullingTest::SetUp();
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.reservedFlag0 = true;
        // Static because the device is used after SetUp returns. A plain local would be gone
        // before the first NewMaterial call.
        static CombinerDevice device;
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Newest first, so a material goes before the shader it was made from. Looking the object
        // up by ID skips one that no longer exists instead of deleting it twice.
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            if (Object* object = Object::FindByInstanceID(*it))
                DeleteObjectWithLabel(object);
        // Restored after the shaders and materials are deleted, so that they go under the
        // capabilities they were made with, and before the base fixture shuts down.
        gGraphicsCaps = m_SavedCaps;
        ShadowCullingTest::TearDown();
    }
    // Returns the instance ID rather than the pointer, because that is what the slots of a
    // SlotsRendererDouble hold. The fixture keeps both the shader and the material and deletes
    // them in TearDown.
    int32_t NewMaterial(bool withCasterPass)
    {
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(shader->GetInstanceID());
        // Both texts have an untagged pass; they differ in the second pass with the ShadowCaster
        // tag alone, so a difference in the outcome comes from that pass.
        shader->SetText(withCasterPass ? "Shader \"Test/Casts\" { SubShader { Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }"
                                       : "Shader \"Test/Plain\" { SubShader { Pass { } } }");
        Mirel::Material* material = Mirel::Material::CreateMaterial(*shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        return material->GetInstanceID();
    }
    // Has to run before a test hands m_Context to a culling function. The context only points at
    // the data and the light, so both must live as long as the context is used; the light may be
    // null where the path under test does not need one.
    void StartContext(ShadowCullData& data, const Light* light)
    {
        // A fresh context also drops the caster bounds gathered before, so the first box added
        // determines them alone.
        m_Context = ShadowCasterCullContext();
        m_Context.cullData = &data;
        m_Context.light = light;
        // All 32 layers pass, which keeps the layer mask out of these tests.
        m_Context.layerMask = ~0u;
        // The two arrays are emptied together: a caster record holds a range of indices into the
        // material array, and clearing one without the other would leave ranges that point at the
        // wrong entries.
        m_Casters.clear();
        m_Materials.clear();
        m_Context.casters = &m_Casters;
        m_Context.casterMaterials = &m_Materials;
    }

    // Points into the two arrays below and at the test's own cull data once StartContext has run.
    ShadowCasterCullContext m_Context;
    dynamic_array<ShadowCasterData> m_Casters;
    dynamic_array<ShadowCasterMaterial> m_Materials;

private:
    GraphicsCaps m_SavedCaps;
    // Instance IDs in order of creation, a shader followed by its material. TearDown relies on
    // that order.
    std::vector<int32_t> m_Assets;
};

// The node borrows the renderer, which has to outlive it. Callers keep the result in a named
// variable because AddShadowCaster records the node's address, not a copy.
SceneNode NodeOf(BaseRenderer& renderer)
{
    SceneNode node;
    node.renderer = &renderer;
    node.layer = 0;
    return node;
}
} // namespace

// The expected values follow 0.4 * (1 - fov / 180), held between 0 and 0.4. A field of view of 60
// gives 0.4 * 120 / 180, about 0.267; 270 gives the same 0 as 180, and -30 the same 0.4 as 0.
TEST_F(ShadowCullingTest, TheFadeFactorShrinksWithTheFieldOfView)
{
    struct Case
    {
        float fov, expected;
    };
    const Case cases[] = {{180.0f, 0.0f}, {0.0f, 0.4f}, {90.0f, 0.2f}, {60.0f, 0.4f * 2.0f / 3.0f}, {270.0f, 0.0f}, {-30.0f, 0.4f}};
    Camera& camera = NewCamera();
    for (const Case& c : cases)
    {
        camera.SetFov(c.fov);
        EXPECT_NEAR(CalculateShadowFadeFactor(camera), c.expected, 1e-6f) << c.fov;
    }
}

TEST_F(ShadowCullingTest, TheFadeSphereAndShaderValuesFollowTheShadowProjection)
{
    // fov 60: factor 4/15; shadow distance 15: sphere centre 4 ahead, radius 11.
    struct Case
    {
        // Names the case in the trace of a failure.
        const char* name;
        int projection;
        float shadowDistance;
        // In order: one minus the 0.25 passed in; far clip over shadow distance; 5 over the shadow
        // distance, or 0 without one; and one minus that third value times the fade radius. For
        // the stable fit the radius is 11, so the last is 1 - 55 / 15, about -2.67; the close fit
        // uses the whole distance of 15, giving 1 - 5 = -4.
        Vector4f lightShadowData;
        // The centre the fade is measured from, then 1 for a fade sphere and 0 without. The camera
        // at (1, 2, 3) looks along -z, so the sphere's centre 4 ahead is (1, 2, -1); without a
        // sphere the camera position itself is used.
        Vector4f fadeCenterAndType;
    };
    // Expected where the far clip of 1000 is divided by a shadow distance of 0.
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"stable fit", 1, 15.0f, Vector4f(0.75f, 1000.0f / 15.0f, 5.0f / 15.0f, 1.0f - 5.0f * 11.0f / 15.0f), Vector4f(1, 2, -1, 1)},
        {"close fit", 0, 15.0f, Vector4f(0.75f, 1000.0f / 15.0f, 5.0f / 15.0f, -4.0f), Vector4f(1, 2, 3, 0)},
        {"no shadow distance", 0, 0.0f, Vector4f(0.75f, inf, 0.0f, 1.0f), Vector4f(1, 2, 3, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetQuality(c.shadowDistance, c.projection);
        Camera& camera = NewCamera(Vector3f(1, 2, 3));
        // Arbitrary starting values that the sphere calculation would not produce here. When it
        // returns false they must still be there, which shows that it left its outputs alone.
        Vector3f center(7, 7, 7);
        float radius = 5.0f;
        const bool used = CalculateShadowFadeSphere(camera, center, radius);
        EXPECT_EQ(used, c.projection != 0);
        if (!used)
        {
            EXPECT_EQ(center, Vector3f(7, 7, 7));
            EXPECT_EQ(radius, 5.0f);
        }
        Vector4f data, fade;
        CalculateShadowFadeParams(camera, 0.25f, data, fade);
        // Reads a component by index, counting on x, y, z and w lying next to each other in
        // memory.
        const auto lane = [](const Vector4f& v, int i) { return (&v.x)[i]; };
        for (int i = 0; i < 4; ++i)
        {
            // Infinity needs a branch of its own: the difference of two infinities is not a
            // number, so EXPECT_NEAR would fail even when both sides agree.
            if (std::isinf(lane(c.lightShadowData, i)))
                EXPECT_TRUE(std::isinf(lane(data, i))) << i;
            else
                EXPECT_NEAR(lane(data, i), lane(c.lightShadowData, i), 1e-4f) << i;
            EXPECT_NEAR(lane(fade, i), lane(c.fadeCenterAndType, i), 1e-4f) << i;
        }
    }
}

TEST_F(ShadowCullingTest, TheShadowDistanceIsTheNearerOfQualityAndFarClip)
{
    struct Case
    {
        float quality, far, expected;
    };
    // The quality setting wins, then the far clip, then a distance of zero, which stays zero. The
    // ratio checked below is 15 / 1000 = 0.015 for the first case and exactly 1 for the second,
    // where the far clip is the limit.
    const Case cases[] = {{15.0f, 1000.0f, 15.0f}, {150.0f, 40.0f, 40.0f}, {0.0f, 40.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SetQuality(c.quality, 1);
        Camera& camera = NewCamera();
        camera.SetFar(c.far);
        EXPECT_FLOAT_EQ(GetShadowDistance(camera), c.expected);
        ShadowCullData data;
        SetupShadowCullData(camera, camera.GetPosition(), data);
        EXPECT_FLOAT_EQ(data.shadowDistance, c.expected);
        EXPECT_FLOAT_EQ(data.shadowDistanceOverFar, c.expected / c.far);
    }
}

// The fixture's settings give a shadow distance of 15 and the stable fit. With the camera at z = 5
// looking along -z, the cut frustum runs from z = 5 to z = -10.
TEST_F(ShadowCullingTest, TheCullDataCutsTheFrustumAtTheCameraAndTheShadowDistance)
{
    Camera& camera = NewCamera(Vector3f(0, 0, 5));
    float distances[32] = {};
    distances[3] = 12.0f;
    camera.SetLayerCullDistances(distances);
    camera.SetLayerCullSpherical(true);
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);
    EXPECT_EQ(data.camera, &camera);
    EXPECT_EQ(data.viewDirection, Vector3f(0, 0, -1));
    EXPECT_FLOAT_EQ(data.viewWidth, 480.0f);
    EXPECT_FLOAT_EQ(data.viewHeight, 320.0f);
    // Measured along the view direction from the world origin, not from the camera: (0, 0, 5)
    // dotted with (0, 0, -1) is -5. The far plane lies 1000 further on, at 995.
    EXPECT_FLOAT_EQ(data.cameraPlaneDistance, -5.0f);
    EXPECT_FLOAT_EQ(data.farPlaneDistance, 995.0f);
    EXPECT_FLOAT_EQ(data.projectionNear, 0.3f);
    EXPECT_FLOAT_EQ(data.projectionFar, 1000.0f);
    // Near through the camera, far 15 ahead.
    EXPECT_NEAR(data.shadowCullPlanes[kPlaneNear].GetDistanceToPoint(Vector3f(0, 0, 5)), 0.0f, 1e-5f);
    EXPECT_NEAR(data.shadowCullPlanes[kPlaneFar].GetDistanceToPoint(Vector3f(0, 0, -10)), 0.0f, 1e-4f);
    // One unit in front of the far plane the distance is positive, so the plane normals point into
    // the frustum. The culling tests below depend on this sign.
    EXPECT_GT(data.shadowCullPlanes[kPlaneFar].GetDistanceToPoint(Vector3f(0, 0, -9)), 0.0f);
    EXPECT_TRUE(data.useSphereFade);
    // The radius is the shadow distance of 15 less the 4 by which the centre sits ahead of the
    // camera: 11 * 11 = 121.
    EXPECT_NEAR(data.sqrShadowFadeRadius, 121.0f, 1e-3f);
    EXPECT_FLOAT_EQ(data.layerCullDistances[3], 12.0f);
    EXPECT_TRUE(data.layerCullSpherical);
    // The clip matrices are inverses of each other.
    const Vector3f p(1, 2, -3);
    // MultiplyPoint3 does not divide by w or hand it on, so depth cannot be recovered through this
    // round trip. The x coordinate can, because this projection merely scales it and the inverse
    // undoes the scaling.
    const Vector3f back = data.clipToWorld.MultiplyPoint3(data.worldToClip.MultiplyPoint3(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);

    // With the fade sphere off it keeps the far-off default.
    SetQuality(15.0f, 0);
    SetupShadowCullData(camera, camera.GetPosition(), data);
    EXPECT_FALSE(data.useSphereFade);
    EXPECT_FLOAT_EQ(data.shadowFadeRadius, 1e15f);
}

TEST_F(ShadowCullingTest, AnObliqueProjectionIsReplacedByTheCamerasOwnPerspective)
{
    Camera& camera = NewCamera();
    Matrix4x4f oblique;
    // The camera's own perspective, with the aspect 480 / 320 = 1.5, so the one element changed
    // next is the only thing that makes the projection unusual.
    oblique.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    oblique.Get(2, 0) = 0.8f; // tilts the near and far planes
    camera.SetProjectionMatrix(oblique);
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);
    Matrix4x4f expected;
    // Near and far are taken from the values setup stored, so the test compares how the matrix is
    // built and not how those two distances were found.
    expected.SetPerspective(60.0f, 1.5f, data.projectionNear, data.projectionFar);
    // Projection on the left, world-to-camera on the right: a world point goes through the camera
    // transform first.
    expected.MultiplyInPlace(camera.GetWorldToCameraMatrix());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(data.worldToClip[i], expected[i], 1e-4f) << i;

    // An ordinary projection is kept as it is.
    camera.ResetProjectionMatrix();
    SetupShadowCullData(camera, camera.GetPosition(), data);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(data.worldToClip[i], camera.GetWorldToClipMatrix()[i]) << i;
}

// Seen along the view, the far rectangle is the outline of the whole frustum. Sweeping its four
// edges along the light gives four side planes, and the far plane closes the volume, five in all.
// The near plane and the slanted sides are not among them, because a caster beyond those can still
// throw its shadow into the frustum.
TEST_F(ShadowCullingTest, ALightDownTheViewGetsTheFarPlaneAndItsFourSilhouettes)
{
    Camera& camera = NewCamera();
    SetQuality(15.0f, 0);
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);
    // All false: no frustum plane is left out by the caller.
    const bool none[kPlaneFrustumCount] = {};
    Plane planes[kMaxShadowCasterPlanes];
    const int count = CalculateShadowCasterCullingPlanes(data.shadowCullPlanes, data.clipToWorld, data.cameraPosition, 1.0f,
                                                         data.shadowDistanceOverFar, kCasterPlanesDirectional, data.viewDirection, none, planes);
    // Fatal on a mismatch, because the loops below index the planes by this count.
    ASSERT_EQ(count, 5);
    EXPECT_NEAR(planes[0].normal.z, 1.0f, 1e-5f); // the far plane faces back at the camera
    // Each silhouette plane contains the light direction.
    for (int i = 1; i < count; ++i)
        EXPECT_NEAR(Dot(planes[i].normal, data.viewDirection), 0.0f, 1e-5f) << i;
    // The cut frustum's corners are inside every plane; a point off to the side is not.
    Vector3f corners[8];
    // These are the corners of the full frustum, near ones first, with the far ones 1000 away.
    GetFrustumCornersFromInverseMatrix(data.clipToWorld, corners);
    for (int k = 0; k < 8; ++k)
    {
        // Pulls the far corners in to the shadow distance: scaled by 15 / 1000, a corner at depth
        // 1000 ends up at depth 15. Plain scaling does this because the camera stands at the
        // origin.
        const Vector3f corner = corners[k] * (k < 4 ? 1.0f : data.shadowDistanceOverFar);
        for (int i = 0; i < count; ++i)
            EXPECT_GE(planes[i].GetDistanceToPoint(corner), -1e-2f) << k << " " << i;
    }
    // One negative distance is enough to be outside the volume. At depth 15 the frustum is about
    // 13 wide to each side (15 * tan 30 * 1.5), so x = 100 lies far beyond a side plane.
    bool outside = false;
    for (int i = 0; i < count; ++i)
        outside = outside || planes[i].GetDistanceToPoint(Vector3f(100, 0, -10)) < 0.0f;
    EXPECT_TRUE(outside);
    // A caster behind the camera along the light still casts into the frustum.
    for (int i = 0; i < count; ++i)
        EXPECT_GE(planes[i].GetDistanceToPoint(Vector3f(0, 0, 50)), 0.0f) << i;
}

TEST_F(ShadowCullingTest, ALightInsideTheFrustumGetsTheSixPlanesAndLeftOutPlanesStayOut)
{
    Camera& camera = NewCamera();
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);
    bool leaveOut[kPlaneFrustumCount] = {};
    Plane planes[kMaxShadowCasterPlanes];
    // Between the camera and the shadow distance of 15. From there the light is on the inner side
    // of all six planes, so none is dropped and no silhouette edge arises.
    const Vector3f inside(0, 0, -5);
    EXPECT_EQ(CalculateShadowCasterCullingPlanes(data.shadowCullPlanes, data.clipToWorld, data.cameraPosition, 1.0f, data.shadowDistanceOverFar,
                                                 kCasterPlanesPositional, inside, leaveOut, planes),
              6);
    // Planes the caller leaves out are simply missing from the result, 6 - 2 = 4; no silhouette
    // planes are built in their place.
    leaveOut[kPlaneNear] = leaveOut[kPlaneFar] = true;
    EXPECT_EQ(CalculateShadowCasterCullingPlanes(data.shadowCullPlanes, data.clipToWorld, data.cameraPosition, 1.0f, data.shadowDistanceOverFar,
                                                 kCasterPlanesPositional, inside, leaveOut, planes),
              4);
}

TEST_F(ShadowCullingTest, CasterPlanesNeverExceedTen)
{
    Camera& camera = NewCamera();
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);
    const bool none[kPlaneFrustumCount] = {};
    // A fixed seed repeats the same run with the same standard library, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    // Reaches well past the 15 units of the cut frustum, so that many positions lie outside it,
    // where silhouette planes are needed.
    std::uniform_real_distribution<float> coordinate(-30.0f, 30.0f);
    int most = 0;
    for (int i = 0; i < 500; ++i)
    {
        const Vector3f v(coordinate(random), coordinate(random), coordinate(random));
        const bool directional = (i & 1) != 0;
        // One slot more than the function may fill. The extra one holds the guard value, and
        // writing one plane too many would change it.
        Plane planes[kMaxShadowCasterPlanes + 1];
        planes[kMaxShadowCasterPlanes].distance = 12345.0f; // a guard the function must not write
        // Odd rounds use the vector as a direction, which has to have unit length; even rounds use
        // it unchanged as a position.
        const Vector3f light = directional ? Normalize(v) : v;
        const int count = CalculateShadowCasterCullingPlanes(data.shadowCullPlanes, data.clipToWorld, data.cameraPosition, 1.0f,
                                                             data.shadowDistanceOverFar, directional ? kCasterPlanesDirectional : kCasterPlanesPositional,
                                                             light, none, planes);
        // Fatal, so that the loop over the normals cannot read past the array when the count is
        // too high.
        ASSERT_LE(count, kMaxShadowCasterPlanes);
        ASSERT_EQ(planes[kMaxShadowCasterPlanes].distance, 12345.0f);
        for (int k = 0; k < count; ++k)
            ASSERT_NEAR(Magnitude(planes[k].normal), 1.0f, 1e-3f);
        most = std::max(most, count);
    }
    // The frustum has six planes of its own, so a count of seven or more is possible only with
    // silhouette planes among them.
    EXPECT_GE(most, 7); // silhouettes do get added
}

TEST_F(ShadowCullingTest, CastersAreChosenByFlagsLayersAndLayerDistances)
{
    Camera& camera = NewCamera();
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);
    // Written straight into the cull data after setup, which would otherwise fill it from the
    // camera. The other layers stay without a limit, which is why the first case still casts from
    // 500 units away.
    data.layerCullDistances[2] = 10.0f;
    struct Case
    {
        const char* name;
        bool casts;
        int lightmapIndex;
        bool excludeLightmapped;
        int layer;
        bool spherical;
        Vector3f center;
        bool expected;
    };
    // The limit of layer 2 is 10. By plane only depth counts: the box at (20, 0, -9) passes at
    // depth 9, while the one at depth 12 fails, its nearest face still at 11.5. By sphere the
    // distance from the camera counts: (20, 0, -9) is about 21.9 away and fails, (6, 0, -6) about
    // 8.5 and passes.
    const Case cases[] = {
        {"casting", true, 255, false, 0, false, Vector3f(0, 0, -500), true},
        {"not casting", false, 255, false, 0, false, Vector3f(0, 0, -5), false},
        {"lightmapped, excluded", true, 3, true, 0, false, Vector3f(0, 0, -5), false},
        {"lightmapped, allowed", true, 3, false, 0, false, Vector3f(0, 0, -5), true},
        {"layer outside the mask", true, 255, false, 7, false, Vector3f(0, 0, -5), false},
        {"within the layer distance", true, 255, false, 2, false, Vector3f(0, 0, -9), true},
        {"past the layer distance", true, 255, false, 2, false, Vector3f(0, 0, -12), false},
        {"sideways within the plane", true, 255, false, 2, false, Vector3f(20, 0, -9), true},
        {"sideways past the sphere", true, 255, true, 2, true, Vector3f(20, 0, -9), false},
        {"within the sphere", true, 255, false, 2, true, Vector3f(6, 0, -6), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        data.layerCullSpherical = c.spherical;
        CasterRendererDouble renderer;
        renderer.SetCastShadows(c.casts);
        renderer.SetLightmapIndex(c.lightmapIndex);
        // Filled by hand instead of through NodeOf, which always sets layer 0.
        SceneNode node;
        node.renderer = &renderer;
        node.layer = c.layer;
        ShadowCasterCullContext context;
        context.cullData = &data;
        context.excludeLightmapped = c.excludeLightmapped;
        // Every layer except 7, the one used by the case outside the mask.
        context.layerMask = ~(1u << 7);
        EXPECT_EQ(CanCastShadow(context, node, AABB(c.center, Vector3f(0.5f, 0.5f, 0.5f))), c.expected);
    }
}

TEST_F(ShadowCasterTest, OnlySlotsWhoseShaderHasACasterPassAreKept)
{
    Camera& camera = NewCamera();
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);
    // No light: AddShadowCaster is called directly here, and the light range is not part of what
    // it is asked to check.
    StartContext(data, nullptr);
    const int32_t casts = NewMaterial(true);
    const int32_t plain = NewMaterial(false);
    const int32_t castsToo = NewMaterial(true);

    // Slot 1 has a shader without a caster pass and slot 2 is empty, so slots 0 and 3 remain. The
    // kept entries must carry the original slot number as subsetIndex, not their position in the
    // material array.
    SlotsRendererDouble mixed({casts, plain, 0, castsToo});
    const SceneNode mixedNode = NodeOf(mixed);
    const AABB mixedBounds(Vector3f(1, 2, -5), Vector3f(1, 1, 1));
    AddShadowCaster(mixedNode, mixedBounds, m_Context, true);
    ASSERT_EQ(m_Materials.size(), 2u);
    EXPECT_EQ(m_Materials[0].subsetIndex, 0);
    EXPECT_EQ(m_Materials[0].material->GetInstanceID(), casts);
    EXPECT_EQ(m_Materials[1].subsetIndex, 3);
    EXPECT_EQ(m_Materials[1].material->GetInstanceID(), castsToo);
    ASSERT_EQ(m_Casters.size(), 1u);
    EXPECT_EQ(m_Casters[0].node, &mixedNode);
    EXPECT_EQ(m_Casters[0].firstMaterial, 0);
    // The end is exclusive: entries 0 and 1 belong to this caster, and the next one starts at 2.
    EXPECT_EQ(m_Casters[0].endMaterial, 2);
    // The box is centred on (1, 2, -5) with a half size of 1. The bounds equal it exactly, so they
    // started out empty and took in nothing else.
    EXPECT_EQ(m_Context.casterBounds.m_Min, Vector3f(0, 1, -6));
    EXPECT_EQ(m_Context.casterBounds.m_Max, Vector3f(2, 3, -4));

    // No caster pass anywhere: neither a record nor material entries nor bounds.
    SlotsRendererDouble plainOnly({plain, 0});
    const SceneNode plainNode = NodeOf(plainOnly);
    AddShadowCaster(plainNode, AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1)), m_Context, true);
    EXPECT_EQ(m_Materials.size(), 2u);
    EXPECT_EQ(m_Casters.size(), 1u);
    // Growing by the rejected box at x = 50 would have moved the maximum x from 2 to 51.
    EXPECT_EQ(m_Context.casterBounds.m_Max, Vector3f(2, 3, -4));

    // A second caster's entries follow the first's; bounds left alone when not asked to grow.
    SlotsRendererDouble single({castsToo});
    const SceneNode singleNode = NodeOf(single);
    AddShadowCaster(singleNode, AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1)), m_Context, false);
    ASSERT_EQ(m_Casters.size(), 2u);
    EXPECT_EQ(m_Casters[1].firstMaterial, 2);
    EXPECT_EQ(m_Casters[1].endMaterial, 3);
    EXPECT_EQ(m_Context.casterBounds.m_Max, Vector3f(2, 3, -4));
}

TEST_F(ShadowCasterTest, PointCastersMustTouchTheLightsRange)
{
    Camera& camera = NewCamera();
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);
    Light& light = NewLight(kLightPoint, Vector3f(0, 0, -10), 5.0f);
    StartContext(data, &light);
    SlotsRendererDouble renderer({NewMaterial(true)});
    const SceneNode node = NodeOf(renderer);
    struct Case
    {
        const char* name;
        Vector3f center;
        bool expected;
    };
    const Case cases[] = {
        {"around the light", Vector3f(0, 0, -10), true},
        {"box reaching into the range", Vector3f(5.5f, 0, -10), true},
        {"box just outside", Vector3f(0, 0, -16.5f), false},
        {"far away", Vector3f(30, 0, 0), false},
    };
    // Counts the records that should exist so far, so a refused caster that still left a record
    // behind would be noticed.
    size_t accepted = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AABB bounds(c.center, Vector3f(1, 1, 1));
        EXPECT_EQ(CullPointCaster(&m_Context, node, bounds), c.expected);
        accepted += c.expected ? 1 : 0;
        EXPECT_EQ(m_Casters.size(), accepted);
    }
    // The box around the light was accepted above. Now the flag alone makes the difference, and
    // the refusal must not add a record.
    renderer.SetCastShadows(false);
    EXPECT_FALSE(CullPointCaster(&m_Context, node, AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1))));
    EXPECT_EQ(m_Casters.size(), accepted);
}

// For a directional light the cull planes decide whether a caster's box grows the bounds, not
// whether the caster is kept.
TEST_F(ShadowCasterTest, DirectionalCastersOutsideTheCullPlanesDoNotGrowTheBounds)
{
    Camera& camera = NewCamera();
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);
    StartContext(data, nullptr);
    SlotsRendererDouble renderer({NewMaterial(true)});
    const SceneNode node = NodeOf(renderer);

    const AABB inside(Vector3f(0, 0, -5), Vector3f(1, 1, 1));
    EXPECT_TRUE(CullDirectionalCaster(&m_Context, node, inside));
    ASSERT_EQ(m_Casters.size(), 1u);
    EXPECT_EQ(m_Context.casterBounds.m_Min, Vector3f(-1, -1, -6));
    // Behind the camera: still a caster (it may throw a shadow forward), bounds unchanged.
    const AABB behind(Vector3f(0, 0, 40), Vector3f(1, 1, 1));
    EXPECT_TRUE(CullDirectionalCaster(&m_Context, node, behind));
    EXPECT_EQ(m_Casters.size(), 2u);
    // Still the maximum of the first box. Had the box behind the camera been taken in, z would
    // have gone from -4 to 41.
    EXPECT_EQ(m_Context.casterBounds.m_Max, Vector3f(1, 1, -4));
}
