// The camera component: defaults, consistency corrections, the pixel viewport and aspect,
// validity, the projection and its near/far read-back, the clear-mode table, one camera's frame
// on a device that records its clears and scissor, the shaders' camera values, the GUI layer
// drawn at the end of the frame, culling parameters, the flush guard, and the stored form read back from a
// level written by the data builder.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopTestHooks.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Records every clear and scissor change.
class ClearRecordingDevice : public GfxDeviceNull
{
public:
    // One clear as the device saw it, with the scissor state at that moment. The state has to be
    // captured here because `ClearCamera` turns the scissor off again before it returns.
    struct ClearCall
    {
        uint32_t flags;
        float color[4];
        bool scissorOn;
        int scissor[4];
    };
    // Only records: the last two arguments are ignored and the base class is not called.
    void Clear(uint32_t flags, const float color[4], float, int) override
    {
        // The braces fill the members in declaration order, so `ClearCall` must keep flags,
        // colour, scissor switch, rectangle. The rectangle starts as zeros and is filled by the
        // next line.
        ClearCall call { flags, { color[0], color[1], color[2], color[3] }, IsScissorEnabled(), {} };
        GetScissorRect(call.scissor);
        clears.push_back(call);
    }
    void SetScissorRect(int x, int y, int width, int height) override
    {
        // Counted first, then forwarded, because the base class keeps the state that
        // `IsScissorEnabled` and `GetScissorRect` report to `Clear`.
        ++scissorCalls;
        GfxDeviceNull::SetScissorRect(x, y, width, height);
    }
    void DisableScissor() override
    {
        ++scissorCalls;
        GfxDeviceNull::DisableScissor();
    }
    std::vector<ClearCall> clears;
    // Counts both setting and disabling, so 0 means that the scissor was not touched at all.
    int scissorCalls = 0;
};

// Installs its own recording device as the global one for the length of each test. Objects made by
// a test go into `m_Made`, and `TearDown` destroys them while that device is still installed.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        SetGfxDevice(&m_Device);
        // 480 x 320 gives an aspect of 1.5. The render manager is shared, so this also undoes the
        // window sizes that other tests of this fixture set.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
    }
    void TearDown() override
    {
        // This comes before the device is removed below, so that components are destroyed with a
        // device still in place.
        for (GameObject* gameObject : m_Made)
            DestroyObjectWithChecks(gameObject);
        GUILayer::GetRegisteredElementCount();
        // A test may have handed the hook the address of a local vector. That vector is gone by
        // now, so the hook must not stay installed for later renders.
        SetRenderLoopHookForTests(nullptr, nullptr);
        // `m_Device` is a member and dies with the fixture, so the global pointer has to be
        // cleared first.
        SetGfxDevice(nullptr);
    }
    // Makes a new game object on every call, so one test can hold several cameras. The reference
    // stays valid until `TearDown`. The null pointer ends the variable list of component names and
    // must stay last.
    Camera& NewCamera(bool withGUILayer = false)
    {
        GameObject& gameObject = withGUILayer ? CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr)
                                              : CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Made.push_back(&gameObject);
        return *gameObject.QueryComponent<Camera>();
    }

    ClearRecordingDevice m_Device;
    // Plain pointers, destroyed in order of creation. A test that calls `CreateGameObject` itself
    // must add the result here, or the object outlives the test.
    std::vector<GameObject*> m_Made;
};

// Compares entry by entry with an absolute tolerance, so large entries get no extra room. The
// index in the message tells which entry failed.
void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "entry " << i;
}
} // namespace

TEST_F(CameraTest, ANewCameraHasTheStoredDefaults)
{
    Camera& camera = NewCamera();
    EXPECT_EQ(camera.GetClearFlags(), 1);
    // The expected values are written with six decimals, hence a tolerance of 1e-6 instead of an
    // exact comparison.
    const ColorRGBAf background = camera.GetBackgroundColor();
    EXPECT_NEAR(background.r, 0.192157f, 1e-6f);
    EXPECT_NEAR(background.g, 0.301961f, 1e-6f);
    EXPECT_NEAR(background.b, 0.474510f, 1e-6f);
    EXPECT_NEAR(background.a, 0.019608f, 1e-6f);
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_FLOAT_EQ(camera.GetOrthographicSize(), 100.0f);
    EXPECT_FLOAT_EQ(camera.GetDepth(), 0.0f);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetStoredRenderingPath(), -1);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    EXPECT_FALSE(camera.GetHDR());
    EXPECT_EQ(camera.GetTransparencySortMode(), 0);
    EXPECT_EQ(camera.GetDepthTextureMode(), 0);
}

TEST_F(CameraTest, ConsistencyCorrectsPlanesAndRenderingPath)
{
    struct Case
    {
        const char* name;
        bool orthographic;
        float nearPlane, farPlane;
        int path;
        float expectedNear, expectedFar;
        int expectedPath;
    };
    // A perspective near plane of 0 is raised to 0.01, while an orthographic one may be negative.
    // The far plane must lie at least 0.01 beyond near: near 0.01 with far 0.005 gives far 0.02,
    // and 3 with 3 gives 3.01. The path is clamped to -1..2, so -7 becomes -1 and 9 becomes 2.
    const Case cases[] = {
        {"perspective near 0", false, 0.0f, 1000.0f, 1, 0.01f, 1000.0f, 1},
        {"far below near + 0.01", false, 0.01f, 0.005f, 0, 0.01f, 0.02f, 0},
        {"orthographic keeps a negative near", true, -5.0f, 10.0f, -1, -5.0f, 10.0f, -1},
        {"orthographic far follows near", true, 3.0f, 3.0f, 2, 3.0f, 3.01f, 2},
        {"path below -1", false, 1.0f, 100.0f, -7, 1.0f, 100.0f, -1},
        {"path above 2", false, 1.0f, 100.0f, 9, 1.0f, 100.0f, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = NewCamera();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetRenderingPath(c.path);
        // The plane setters store what they are given, as the validity test below relies on. The
        // correction happens in this call, so the order of the setters above does not matter.
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear);
        EXPECT_FLOAT_EQ(camera.GetFar(), c.expectedFar);
        EXPECT_EQ(camera.GetStoredRenderingPath(), c.expectedPath);
    }
}

TEST_F(CameraTest, PixelViewportIsTheNormalizedRectangleOverTheWindowClippedToIt)
{
    struct Case
    {
        const char* name;
        Rectf window;
        Rectf normalized;
        // True leaves the window's own x and y out of the result; false adds them.
        bool ignoreOffset;
        Rectf expected;
        float expectedAspect;
    };
    // The rectangle is scaled by the window and then cut to it. In the first row x is 0.5 * 480 =
    // 240 and the right edge is 240 + 360 = 600, cut to 480, which leaves a width of 240 and an
    // aspect of 240 / 320 = 0.75. In the third row x runs from -100 to 100 and is cut to 0..100. A
    // height of 0 yields aspect 1 instead of a division by zero. A rectangle fully outside keeps
    // its x of 150 but gets width 0, not a negative one.
    const Case cases[] = {
        {"right edge clipped", Rectf(0, 0, 480, 320), Rectf(0.5f, 0, 0.75f, 1), true, Rectf(240, 0, 240, 320), 0.75f},
        {"whole window", Rectf(0, 0, 480, 320), Rectf(0, 0, 1, 1), true, Rectf(0, 0, 480, 320), 1.5f},
        {"left edge clipped", Rectf(0, 0, 400, 200), Rectf(-0.25f, 0.5f, 0.5f, 0.25f), true, Rectf(0, 100, 100, 50), 2.0f},
        {"window offset kept", Rectf(10, 20, 100, 100), Rectf(0.5f, 0.5f, 0.5f, 0.5f), false, Rectf(60, 70, 50, 50), 1.0f},
        {"window offset dropped", Rectf(10, 20, 100, 100), Rectf(0.5f, 0.5f, 0.5f, 0.5f), true, Rectf(50, 50, 50, 50), 1.0f},
        {"window of height 0", Rectf(0, 0, 300, 0), Rectf(0, 0, 1, 1), true, Rectf(0, 0, 300, 0), 1.0f},
        {"fully outside", Rectf(0, 0, 100, 100), Rectf(1.5f, 0, 0.5f, 1), true, Rectf(150, 0, 0, 100), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetRenderManager().SetWindowRect(c.window);
        Camera& camera = NewCamera();
        camera.SetNormalizedViewportRect(c.normalized);
        EXPECT_EQ(camera.GetScreenViewportRect(c.ignoreOffset), c.expected);
        // The aspect does not depend on the window offset: both rows with a window at (10, 20)
        // expect 1.
        EXPECT_FLOAT_EQ(camera.GetAspect(), c.expectedAspect);
    }
}

TEST_F(CameraTest, OnlyCamerasWithAVisibleViewportAndSensiblePlanesRender)
{
    struct Case
    {
        const char* name;
        Rectf viewport;
        bool orthographic;
        float nearPlane, farPlane, fov, size;
        bool valid;
    };
    // A viewport that only touches the target's edge, such as one starting at x = 1, counts as
    // outside. The field of view matters only in perspective: the "orthographic near 0" row has a
    // field of view of 0 and is still valid. An orthographic size may be negative but not 0, and a
    // near plane of 0 or below is accepted only in orthographic mode.
    const Case cases[] = {
        {"default", Rectf(0, 0, 1, 1), false, 0.3f, 1000, 60, 5, true},
        {"width 0", Rectf(0, 0, 0, 1), false, 0.3f, 1000, 60, 5, false},
        {"height 0", Rectf(0, 0, 1, 0), false, 0.3f, 1000, 60, 5, false},
        {"right of the target", Rectf(1, 0, 1, 1), false, 0.3f, 1000, 60, 5, false},
        {"left of the target", Rectf(-1, 0, 1, 1), false, 0.3f, 1000, 60, 5, false},
        {"above the target", Rectf(0, 1, 1, 1), false, 0.3f, 1000, 60, 5, false},
        {"partly inside", Rectf(-0.5f, 0.9f, 1, 1), false, 0.3f, 1000, 60, 5, true},
        {"near equals far", Rectf(0, 0, 1, 1), false, 5, 5, 60, 5, false},
        {"perspective near 0", Rectf(0, 0, 1, 1), false, 0, 10, 60, 5, false},
        {"field of view 0", Rectf(0, 0, 1, 1), false, 0.3f, 10, 0, 5, false},
        {"orthographic near 0", Rectf(0, 0, 1, 1), true, 0, 10, 0, 5, true},
        {"orthographic size 0", Rectf(0, 0, 1, 1), true, 0.3f, 10, 60, 0, false},
        {"orthographic negative size", Rectf(0, 0, 1, 1), true, -1, 10, 60, -2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = NewCamera();
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        EXPECT_EQ(camera.IsValidToRender(), c.valid);
        // An invalid camera renders nothing and clears nothing.
        m_Device.clears.clear();
        // Mode 2 asks for a clear with or without a skybox, so a valid camera must leave exactly
        // one record. With mode 4 the two outcomes could not be told apart.
        camera.SetClearFlags(2);
        camera.Render(Camera::kRenderFlagSetRenderTarget);
        EXPECT_EQ(m_Device.clears.size(), c.valid ? 1u : 0u);
    }
}

TEST_F(CameraTest, ProjectionIsRebuiltFromTheCameraAndNearFarReadBackFromAGivenMatrix)
{
    // 300 / 200 is the aspect of 1.5 that the expected perspective matrix below is built with.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 300, 200));
    Camera& camera = NewCamera();
    camera.SetNear(2.0f);
    camera.SetFar(50.0f);
    Matrix4x4f expected;
    expected.SetPerspective(60.0f, 1.5f, 2.0f, 50.0f);
    ExpectMatrixNear(camera.GetProjectionMatrix(), expected, 1e-6f);

    // The perspective matrix has already been read, so this also checks that a changed field makes
    // the camera rebuild its projection without a reset.
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(4.0f);
    const Matrix4x4f& ortho = camera.GetProjectionMatrix();
    // The size is half the height of the view: 4 gives 1 / 4 vertically, and 4 * 1.5 = 6 gives 1 /
    // 6 horizontally. The depth entries follow from near 2 and far 50: -2 / (50 - 2) and -(50 + 2)
    // / (50 - 2).
    EXPECT_FLOAT_EQ(ortho.Get(0, 0), 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(ortho.Get(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(ortho.Get(2, 2), -2.0f / 48.0f);
    EXPECT_FLOAT_EQ(ortho.Get(2, 3), -52.0f / 48.0f);
    EXPECT_FLOAT_EQ(ortho.Get(3, 3), 1.0f);
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 2.0f);
    EXPECT_FLOAT_EQ(camera.GetProjectionFar(), 50.0f);

    // A script's matrix: the planes come from the matrix, not from the fields.
    struct Case
    {
        const char* name;
        bool orthographic;
        float nearPlane, farPlane;
    };
    // The camera stays orthographic with planes 2 and 50 for all rows. None of the rows uses those
    // planes, and the first is a perspective matrix, so the read-back has to recognise the kind of
    // projection from the matrix itself.
    const Case cases[] = {
        {"perspective", false, 0.5f, 200.0f},
        {"orthographic", true, 1.0f, 30.0f},
        {"orthographic, negative near", true, -4.0f, 8.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f given;
        if (c.orthographic)
            given.SetOrtho(-3, 3, -2, 2, c.nearPlane, c.farPlane);
        else
            given.SetPerspective(45.0f, 1.0f, c.nearPlane, c.farPlane);
        camera.SetProjectionMatrix(given);
        // A matrix set from outside stays in force until `ResetProjectionMatrix` is called.
        EXPECT_FALSE(camera.IsImplicitProjection());
        // The tolerance is a thousandth of the plane's distance. Near can be -4, and without the
        // absolute value the tolerance would be negative and the check could not pass.
        EXPECT_NEAR(camera.GetProjectionNear(), c.nearPlane, std::fabs(c.nearPlane) * 1e-3f);
        EXPECT_NEAR(camera.GetProjectionFar(), c.farPlane, c.farPlane * 1e-3f);
    }
    // An oblique matrix (an entry off the diagonal of the 3x3 part) keeps the fields.
    Matrix4x4f oblique;
    oblique.SetPerspective(45.0f, 1.0f, 0.5f, 200.0f);
    // Without this entry the planes would read back as 0.5 and 200, like the first row above.
    // Getting 2 and 50 shows that the fields were used.
    oblique.Get(0, 1) = 0.25f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 2.0f);
    EXPECT_FLOAT_EQ(camera.GetProjectionFar(), 50.0f);
    camera.ResetProjectionMatrix();
    // Back to the orthographic matrix of size 4, 1 / 4 = 0.25. The 45 degree matrix that was set
    // would have about 2.41 here.
    EXPECT_FLOAT_EQ(camera.GetProjectionMatrix().Get(1, 1), 0.25f);
}

TEST_F(CameraTest, WorldToCameraFollowsTheTransformAndLooksDownNegativeZ)
{
    Camera& camera = NewCamera();
    Transform* transform = camera.GetGameObjectPtr()->QueryComponent<Transform>();
    transform->SetPosition(Vector3f(1, 2, 3));
    const Matrix4x4f first = camera.GetWorldToCameraMatrix();
    // A point one unit along the transform's z is in front of the camera (negative camera z).
    const Vector3f ahead = first.MultiplyPoint3(Vector3f(1, 2, 4));
    EXPECT_NEAR(ahead.x, 0.0f, 1e-6f);
    EXPECT_NEAR(ahead.z, -1.0f, 1e-6f);
    // The view matrix has already been asked for once, so a stale cached copy would show up here.
    // The transform is not rotated, so the x translation is simply minus the position, -5.
    transform->SetPosition(Vector3f(5, 2, 3));
    const Matrix4x4f second = camera.GetWorldToCameraMatrix();
    EXPECT_FLOAT_EQ(second.Get(0, 3), -5.0f);
    // Clip space is projection times view. `MultiplyInPlace` changes the object it is called on,
    // so it works on a copy and leaves the camera's own projection alone.
    ExpectMatrixNear(camera.GetWorldToClipMatrix(), Matrix4x4f(camera.GetProjectionMatrix()).MultiplyInPlace(second), 1e-5f);
    EXPECT_EQ(camera.GetPosition(), Vector3f(5, 2, 3));
}

// The camera keeps its view matrix's inverse and the shaders' camera matrices between frames:
// every kind of transform change (its own pose, a parent's, a new parent) reaches all of them.
TEST_F(CameraTest, CachedCameraMatricesFollowEveryTransformChange)
{
    Camera& camera = NewCamera();
    Transform* transform = camera.GetGameObjectPtr()->QueryComponent<Transform>();
    GameObject& parentObject = CreateGameObject("Parent", "Transform", nullptr);
    m_Made.push_back(&parentObject);
    Transform* parent = parentObject.QueryComponent<Transform>();
    parent->SetPosition(Vector3f(0, 5, 0));
    GameObject& otherObject = CreateGameObject("Other parent", "Transform", nullptr);
    m_Made.push_back(&otherObject);
    Transform* other = otherObject.QueryComponent<Transform>();
    other->SetPosition(Vector3f(-4, 1, 0));
    other->SetLocalEulerAngles(Vector3f(0, 90, 0));

    // One step of the sequence below. The functions are plain pointers, so the lambdas capture
    // nothing and get all three transforms as arguments.
    struct Change
    {
        const char* name;
        void (*apply)(Transform& camera, Transform& parent, Transform& other);
    };
    // The steps build on each other and their order matters: the parent's changes reach the camera
    // only because the third step attached it. The camera's local position (1, 2, 3) is away from
    // the parent's origin, which is why scaling the parent moves the camera.
    const Change changes[] = {
        {"own position", [](Transform& c, Transform&, Transform&) { c.SetPosition(Vector3f(1, 2, 3)); }},
        {"own rotation", [](Transform& c, Transform&, Transform&) { c.SetLocalEulerAngles(Vector3f(10, 20, 30)); }},
        {"parented, local pose kept", [](Transform& c, Transform& p, Transform&) { c.SetParent(&p, 0); }},
        {"parent moved", [](Transform&, Transform& p, Transform&) { p.SetPosition(Vector3f(7, -3, 2)); }},
        {"parent turned", [](Transform&, Transform& p, Transform&) { p.SetLocalEulerAngles(Vector3f(0, 45, 0)); }},
        {"parent scaled", [](Transform&, Transform& p, Transform&) { p.SetLocalScale(Vector3f(2, 2, 2)); }},
        {"another parent", [](Transform& c, Transform&, Transform& o) { c.SetParent(&o, 0); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        // Rendering fills the caches with the old pose. Otherwise a matrix worked out for the
        // first time after the change would pass without showing that a stale one is dropped.
        camera.Render(Camera::kRenderFlagSetRenderTarget); // the matrices of the pose before
        const Matrix4x4f before = camera.GetCameraToWorldMatrix();
        change.apply(*transform, *parent, *other);

        Matrix4x4f flip;
        // The transform looks along its positive z and the camera along negative z, so the view
        // matrix is the transform's inverse with the z row negated. The version without scale is
        // used, so a scaled parent affects the camera's position but does not stretch its view.
        flip.SetScale(Vector3f(1, 1, -1));
        const Matrix4x4f worldToCamera = Matrix4x4f(flip).MultiplyInPlace(transform->GetWorldToLocalMatrixNoScale());
        const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
        ExpectMatrixNear(camera.GetWorldToCameraMatrix(), worldToCamera, 1e-5f);
        ExpectMatrixNear(Matrix4x4f(cameraToWorld).MultiplyInPlace(worldToCamera), Matrix4x4f::identity, 1e-5f);
        // The largest change of any entry. It proves that the step really altered the matrix; if
        // it had not, a cache that is never refreshed would pass the comparisons above.
        float moved = 0.0f;
        for (int i = 0; i < 16; ++i)
            moved = std::max(moved, std::fabs(cameraToWorld[i] - before[i]));
        EXPECT_GT(moved, 0.01f);

        camera.Render(Camera::kRenderFlagSetRenderTarget);
        const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
        const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrixNoScale();
        // The shaders' pair comes without the z flip: camera to world is the transform's own
        // matrix, unlike the result of `GetCameraToWorldMatrix`, and world to camera is its plain
        // inverse.
        ExpectMatrixNear(values.GetMatrixParam(kShaderMatCameraToWorld), localToWorld, 1e-5f);
        ExpectMatrixNear(Matrix4x4f(values.GetMatrixParam(kShaderMatWorldToCamera)).MultiplyInPlace(localToWorld), Matrix4x4f::identity, 1e-5f);
    }
}

TEST_F(CameraTest, ClearModesAskForTheirBuffers)
{
    struct Case
    {
        const char* name;
        int flags;
        bool skybox;
        uint32_t bits;
    };
    // 7 asks for everything, and 6 is the same without the colour bit, 1. Mode 1 leaves the colour
    // out only if there is a skybox material and otherwise acts like a solid colour. An unknown
    // mode also falls back to 7, so a bad value clears too much, not too little.
    const Case cases[] = {
        {"skybox with a material", 1, true, 6},
        {"skybox without a material", 1, false, 7},
        {"solid colour", 2, false, 7},
        {"solid colour with a skybox", 2, true, 7},
        {"depth only", 3, false, 6},
        {"nothing", 4, false, 0},
        {"unknown value", 9, false, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Camera::GetClearBits(c.flags, c.skybox), c.bits);
        m_Device.clears.clear();
        m_Device.scissorCalls = 0;
        Camera::ClearCamera(c.flags, Rectf(10, 20, 30, 40), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), c.skybox);
        // With nothing to clear, the scissor must stay untouched as well. The `continue` keeps the
        // checks below from reading a record that does not exist.
        if (c.bits == 0)
        {
            EXPECT_TRUE(m_Device.clears.empty());
            EXPECT_EQ(m_Device.scissorCalls, 0);
            continue;
        }
        ASSERT_EQ(m_Device.clears.size(), 1u);
        const ClearRecordingDevice::ClearCall& call = m_Device.clears[0];
        EXPECT_EQ(call.flags, c.bits);
        EXPECT_FLOAT_EQ(call.color[2], 0.3f);
        // The scissor is what confines the clear to the viewport, so it must be on during the
        // clear. It must be off afterwards, or it would cut off whatever is drawn next.
        EXPECT_TRUE(call.scissorOn);
        EXPECT_EQ(call.scissor[0], 10);
        EXPECT_EQ(call.scissor[2], 30);
        EXPECT_EQ(call.scissor[3], 40);
        EXPECT_FALSE(m_Device.IsScissorEnabled());
    }
}

TEST_F(CameraTest, AFrameClearsTheViewportSetsCameraValuesAndDrawsTheGUILayer)
{
    Camera& camera = NewCamera(true);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    // On the 480 x 320 window this reaches past the right edge, from 240 to 600, and is cut to
    // 240..480. The scissor, the viewport and `_ScreenParams` below must all show the width of
    // 240.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.75f, 1));
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    // A GUI element registered before the frame is applied by the camera's GUI layer.
    GameObject& element = CreateGameObject("Element", "Transform", "GUITexture", nullptr);
    m_Made.push_back(&element);
    // Creating the element only queues a change. The count of 0 after the frame therefore shows
    // that the GUI layer ran.
    EXPECT_GT(GUILayer::GetPendingChangeCount(), 0u);
    std::vector<Camera*> seen;
    // The lambda captures nothing and reaches `seen` through the data pointer. It stays installed
    // after the test body ends, until `TearDown` removes it.
    SetRenderLoopHookForTests([](Camera& c, void* data) { static_cast<std::vector<Camera*>*>(data)->push_back(&c); }, &seen);

    camera.Render(Camera::kRenderFlagSetRenderTarget);

    ASSERT_EQ(m_Device.clears.size(), 1u);
    const ClearRecordingDevice::ClearCall& call = m_Device.clears[0];
    EXPECT_EQ(call.flags, 7u);
    EXPECT_FLOAT_EQ(call.color[0], 0.25f);
    EXPECT_FLOAT_EQ(call.color[1], 0.5f);
    EXPECT_EQ(std::vector<int>(call.scissor, call.scissor + 4), (std::vector<int> { 240, 0, 240, 320 }));
    int viewport[4];
    m_Device.GetViewport(viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int> { 240, 0, 240, 320 }));
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &camera);
    EXPECT_EQ(seen, std::vector<Camera*> { &camera });
    EXPECT_EQ(GUILayer::GetPendingChangeCount(), 0u);
    // Every raise of the depth during the frame must have been undone, or later flushes would be
    // reported as happening inside a render.
    EXPECT_EQ(GetRenderingDepth(), 0);

    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // Looks a built-in vector up by its shader name and copies its four floats, so that a whole
    // vector can be compared at once.
    auto vector = [&](const char* name) {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        const float* v = values.GetVectorParam(index);
        return std::vector<float> { v[0], v[1], v[2], v[3] };
    };
    // The second to fourth values are near, far and 1 / far: 0.5, 100 and 0.01.
    EXPECT_EQ(vector("_ProjectionParams"), (std::vector<float> { 1.0f, 0.5f, 100.0f, 0.01f }));
    EXPECT_EQ(vector("_ScreenParams"), (std::vector<float> { 240.0f, 320.0f, 1.0f + 1.0f / 240.0f, 1.0f + 1.0f / 320.0f }));
    const std::vector<float> z = vector("_ZBufferParams");
    // With far / near = 100 / 0.5 = 200, the first value is 1 - 200 = -199 and the second 200. The
    // last is the second divided by far, 200 / 100 = 2.
    EXPECT_FLOAT_EQ(z[0], -199.0f);
    EXPECT_FLOAT_EQ(z[1], 200.0f);
    EXPECT_FLOAT_EQ(z[3], 2.0f);
    EXPECT_EQ(vector("mirel_ColorSpaceGrey"), (std::vector<float> { 0.5f, 0.5f, 0.5f, 0.5f }));
}

TEST_F(CameraTest, ADisabledCamerasGUILayerIsNotDrawnAndADontClearCameraClearsNothing)
{
    Camera& camera = NewCamera(true);
    camera.SetClearFlags(4);
    GameObject& element = CreateGameObject("Element", "Transform", "GUITexture", nullptr);
    m_Made.push_back(&element);
    camera.SetEnabled(false);
    camera.Render(Camera::kRenderFlagSetRenderTarget);
    EXPECT_TRUE(m_Device.clears.empty());
    EXPECT_EQ(m_Device.scissorCalls, 0);
    // The element's change is still queued, whereas an enabled camera's frame brings this count to
    // 0. So the GUI layer did not run.
    EXPECT_GT(GUILayer::GetPendingChangeCount(), 0u);
}

TEST_F(CameraTest, CullingBuildsFrustumPlanesAndLayerDistances)
{
    Camera& camera = NewCamera();
    camera.GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 10));
    camera.SetNear(1.0f);
    camera.SetFar(100.0f);
    // A distance of 0 means that the layer has no limit of its own. In planar mode layer 0 then
    // ends at the far plane, 10 + 100 = 110, and layer 3 at 10 + 25 = 35.
    float distances[32] = {};
    distances[3] = 25.0f;
    camera.SetLayerCullDistances(distances);
    CullingParameters parameters;
    camera.CalculateCullingParameters(parameters, true);
    EXPECT_EQ(parameters.cullingPlaneCount, 6);
    EXPECT_EQ(parameters.layerCull, CullingParameters::kLayerCullPlanar);
    // Forward is the transform's z: far-plane base dot((0,0,1), (0,0,10)) = 10.
    EXPECT_FLOAT_EQ(parameters.layerFarCullDistances[0], 110.0f);
    EXPECT_FLOAT_EQ(parameters.layerFarCullDistances[3], 35.0f);
    // A point x is inside near and far when near <= dot(f, x - p) <= far.
    auto side = [&](int plane, const Vector3f& x) {
        const float* p = parameters.cullingPlanes[plane];
        return p[0] * x.x + p[1] * x.y + p[2] * x.z + p[3];
    };
    // The camera stands at z = 10, so near lies at 11 and far at 110. Each pair of points brackets
    // its plane: 12 and 10.5, then 109 and 111.
    EXPECT_GT(side(4, Vector3f(0, 0, 12)), 0.0f);
    EXPECT_LT(side(4, Vector3f(0, 0, 10.5f)), 0.0f);
    EXPECT_GT(side(5, Vector3f(0, 0, 109)), 0.0f);
    EXPECT_LT(side(5, Vector3f(0, 0, 111)), 0.0f);
    for (int plane = 0; plane < 4; ++plane)
        EXPECT_GT(side(plane, Vector3f(0, 0, 50)), 0.0f) << "plane " << plane;

    // Spherical distances are measured from the camera, so its position is not added: layer 3
    // keeps 25, and layer 0 keeps 0.
    camera.SetLayerCullSpherical(true);
    camera.CalculateCullingParameters(parameters, false);
    EXPECT_EQ(parameters.layerCull, CullingParameters::kLayerCullSpherical);
    EXPECT_FLOAT_EQ(parameters.layerFarCullDistances[0], 0.0f);
    EXPECT_FLOAT_EQ(parameters.layerFarCullDistances[3], 25.0f);

    // This test makes no renderer, so the list must be empty. The depth check shows that the cull
    // lowered again what it raised.
    camera.Cull();
    EXPECT_TRUE(camera.GetVisibleNodes().empty());
    EXPECT_EQ(GetRenderingDepth(), 0);
}

TEST_F(CameraTest, FlushingInsideARenderIsReportedAndDoneAnyway)
{
    LogCapture log;
    // Stands in for a render in progress. The matching call with false is needed, as the depth is
    // global and would otherwise stay raised for later tests.
    UpdateRenderingDepth(true);
    Culler::Flush();
    UpdateRenderingDepth(false);
    EXPECT_EQ(log.CountContaining("Flushing Culler but we havent completed rendering"), 1u);
    Culler::Flush();
    // Still 1: the second flush happens outside a render and must add no message.
    EXPECT_EQ(log.CountContaining("Flushing Culler but we havent completed rendering"), 1u);
}

namespace
{
class CameraFileTest : public ::testing::Test, public PersistentManagerFixture
{
};
} // namespace

// Every value set here differs from the default of a new camera, so a field that was not written
// or not read would show up as its default.
TEST_F(CameraFileTest, ALevelsCameraReadsBackWithEveryStoredField)
{
    DataBuilder::ObjectStore store;
    GameObject& gameObject = store.MakeGameObject("Main Camera");
    Camera* camera = static_cast<Camera*>(store.AddComponent(gameObject, ClassID(Camera)));
    ASSERT_NE(camera, nullptr);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    camera->SetNormalizedViewportRect(Rectf(0.25f, 0.5f, 0.5f, 0.25f));
    camera->SetNear(0.7f);
    camera->SetFar(70.0f);
    camera->SetFov(33.0f);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(7.5f);
    camera->SetDepth(-3.0f);
    camera->SetCullingMask(0x0000F00Fu);
    camera->SetRenderingPath(0);
    camera->SetHDR(true);

    DataBuilder::FileSet files;
    // The file is built from the root game object; the camera comes along as its component and is
    // found again through its ID in the file.
    files.AddHierarchy("level", gameObject);
    const std::string path = folder.Path("level");
    ASSERT_TRUE(files.Write("level", path));

    // The path and the camera's ID in the file lead to an instance ID, and that to the object. The
    // dynamic cast gives null if the object is of another class, which the next line catches.
    Camera* loaded = dynamic_cast<Camera*>(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, files.GetPathID("level", camera))));
    ASSERT_NE(loaded, nullptr);
    // Must be another object than the one that was written. Otherwise the checks below would only
    // compare the camera in memory with itself.
    ASSERT_NE(loaded, camera);
    EXPECT_EQ(loaded->GetClearFlags(), 2);
    EXPECT_EQ(loaded->GetBackgroundColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(loaded->GetNormalizedViewportRect(), Rectf(0.25f, 0.5f, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(loaded->GetNear(), 0.7f);
    EXPECT_FLOAT_EQ(loaded->GetFar(), 70.0f);
    EXPECT_FLOAT_EQ(loaded->GetFov(), 33.0f);
    EXPECT_TRUE(loaded->GetOrthographic());
    EXPECT_FLOAT_EQ(loaded->GetOrthographicSize(), 7.5f);
    EXPECT_FLOAT_EQ(loaded->GetDepth(), -3.0f);
    EXPECT_EQ(loaded->GetCullingMask(), 0x0000F00Fu);
    EXPECT_EQ(loaded->GetStoredRenderingPath(), 0);
    EXPECT_TRUE(loaded->GetHDR());
    EXPECT_EQ(loaded->GetTargetTexture(), nullptr);
    // This fixture has no `m_Made` list, so the test destroys the loaded game object, and the
    // camera with it, by itself.
    DestroyObjectWithChecks(loaded->GetGameObjectPtr());
}
