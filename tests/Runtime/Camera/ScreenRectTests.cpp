// Screen rectangles, pixel matrices and point conversions: rounding, the flip, the orthographic
// pixel matrix against an independent orthographic box, the clip planes after a restore, and
// projection and unprojection as each other's inverse.
#include "Runtime/Camera/ScreenRect.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Quaternion.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/CameraDouble.h"
#include "tests/Support/SurfaceRecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Gives each test its own recording device, installed as the global one, and a native screen of
// 320 x 480 pixels, which the expected numbers of the flip test rely on.
class ScreenRectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        SetGfxDevice(&m_Device);
        InitializeScreenManager();
        GetScreenManagerIPhone()->SetNativeSize(320, 480);
    }
    void TearDown() override
    {
        // The active target is cleared while the device is still installed. The global pointer has
        // to be reset here because m_Device is destroyed with the fixture right after TearDown and
        // would leave it dangling.
        m_Device.SetActiveRenderTexture(nullptr);
        SetGfxDevice(nullptr);
        ReleaseScreenManager();
    }
    SurfaceRecordingDevice m_Device;
};

// The axis must have length one, since it is not normalized here. The angle is in radians and
// enters by its half: 0.5 around y gives about (0, 0.247, 0, 0.969).
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// The tolerance is absolute and applies to each component; 0 demands equal values, which the tests
// of failure results use.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
}

TEST_F(ScreenRectTest, RectfToRectIntRoundsPositionsHalfUpAndSizesByTruncation)
{
    struct Case
    {
        const char* name;
        Rectf input;
        RectInt expected;
    };
    // Positions follow floor(v + 0.5), also below zero: -2.5 becomes floor(-2.0) = -2 and -0.51
    // becomes floor(-0.01) = -1. The expected sizes are those of adding a half and then
    // truncating: 10.4 gives 10, 10.5 gives 11 and 0.49 gives 0.
    const Case cases[] = {
        {"halves", Rectf(-0.5f, 0.5f, 10.4f, 10.5f), {0, 1, 10, 11}},
        {"negative positions round to nearest", Rectf(-1.6f, 2.49f, 0.0f, 0.0f), {-2, 2, 0, 0}},
        {"negative half goes up", Rectf(-2.5f, -0.51f, 0.49f, 1.5f), {-2, -1, 0, 2}},
        {"whole numbers", Rectf(3.0f, 4.0f, 5.0f, 6.0f), {3, 4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RectInt actual = RectfToRectInt(c.input);
        EXPECT_EQ(actual, c.expected) << actual.x << " " << actual.y << " " << actual.width << " " << actual.height;
    }
}

TEST_F(ScreenRectTest, FlipScreenRectIsTheIdentityUnlessTheProjectionIsInverted)
{
    // The third rectangle sticks out at the left and, with 470 + 40 = 510, at the top, so getting
    // it back unchanged also shows that nothing is clipped without an inverted projection.
    const RectInt rects[] = {{0, 0, 320, 480}, {10, 20, 30, 40}, {-5, 470, 20, 40}};
    for (const RectInt& rect : rects)
    {
        RectInt flipped = rect;
        FlipScreenRect(m_Device, flipped);
        EXPECT_EQ(flipped, rect) << "the OpenGL ES devices keep the bottom-left origin";
    }
    // An inverted projection mirrors within the screen's height (480), clipped to it.
    m_Device.SetInvertProjection(true);
    struct Case
    {
        RectInt input, expected;
    };
    // The new y is 480 - (y + height): 480 - 60 = 420 for the first. The second gives 480 - 490 =
    // -10, so the ten rows below zero are cut off, leaving y 0 and height 10.
    const Case cases[] = {
        {{10, 20, 30, 40}, {10, 420, 30, 40}},
        {{0, 470, 10, 20}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases)
    {
        RectInt flipped = c.input;
        FlipScreenRect(m_Device, flipped);
        EXPECT_EQ(flipped, c.expected) << flipped.y << " " << flipped.height;
    }
    m_Device.SetInvertProjection(false);
}

TEST_F(ScreenRectTest, LoadPixelMatrixSetsTheOrthographicBoxOverTheRectangle)
{
    // The second rectangle has an origin away from zero, negative in y, so that the translation
    // terms are tested too: -(20 + 64) / 64 = -1.3125 in x and -(-40 + 32) / 32 = 0.25 in y.
    const Rectf rects[] = {Rectf(0, 0, 320, 480), Rectf(10, -20, 64, 32)};
    for (const Rectf& rect : rects)
    {
        LoadPixelMatrix(rect, m_Device, true, false);
        const Matrix4x4f projection(m_Device.GetProjectionMatrix());
        Matrix4x4f expected;
        // Near -1 and far 100 make a depth range of 101, from which the -2/101 and -99/101 below
        // follow.
        expected.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
        EXPECT_TRUE(CompareMatricesApproximately(projection, expected, 1e-6f));
        // The single elements are also checked against formulas written out here, so an error in
        // SetOrtho that both matrices shared would still show.
        EXPECT_FLOAT_EQ(projection.Get(0, 0), 2.0f / rect.width);
        EXPECT_FLOAT_EQ(projection.Get(2, 2), -2.0f / 101.0f);
        EXPECT_FLOAT_EQ(projection.Get(2, 3), -99.0f / 101.0f);
        EXPECT_FLOAT_EQ(projection.Get(0, 3), -(2.0f * rect.x + rect.width) / rect.width);
        EXPECT_FLOAT_EQ(projection.Get(1, 3), -(2.0f * rect.y + rect.height) / rect.height);
        // A zero here keeps w independent of z, so there is no perspective division by depth.
        EXPECT_EQ(projection.Get(3, 2), 0.0f);
        EXPECT_TRUE(CompareMatricesApproximately(Matrix4x4f(m_Device.GetViewMatrix()), Matrix4x4f::identity, 1e-7f));
    }
}

TEST_F(ScreenRectTest, SetFullWindowViewportUsesTheRenderManagersWindow)
{
    // Fractional sizes show the rounding on the way to the viewport: 320.4 becomes 320 and 479.5
    // becomes 480.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 320.4f, 479.5f));
    SetFullWindowViewport();
    int viewport[4];
    m_Device.GetViewport(viewport);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // arguments at the commas inside the braces.
    EXPECT_EQ((std::vector<int>(viewport, viewport + 4)), (std::vector<int> {0, 0, 320, 480}));
}

TEST_F(ScreenRectTest, RestoringSavedMatricesLeavesTheClipPlanesOfThoseMatrices)
{
    Matrix4x4f view;
    view.SetTR(Vector3f(1, 2, 3), AxisAngle(Vector3f(0, 1, 0), 0.5f));
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    m_Device.SetViewMatrix(view);
    m_Device.SetProjectionMatrix(projection);
    DeviceMatrices saved;
    // The matrices are saved before the planes are computed from them, and the planes are then
    // copied out as the values that the restore has to bring back.
    SaveDeviceMatrices(saved);
    SetupCameraWorldClipPlanes();
    float expected[6][4];
    int first = -1;
    // Finds the index of the first plane by its name and stops at the first match. The other five
    // planes are read from the indices right after it, so the six must stay consecutive.
    for (int i = 0; i < kShaderVecCount && first < 0; ++i)
        if (std::string(GetBuiltinVectorName(i)) == "mirel_CameraWorldClipPlanes0")
            first = i;
    // If no name matched, first is still -1 and the reads below would use an invalid index.
    ASSERT_GE(first, 0);
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 4; ++c)
            expected[i][c] = m_Device.GetBuiltinParamValues().GetVectorParam(first + i)[c];

    LoadPixelMatrix(Rectf(0, 0, 10, 10), m_Device, true, false);
    SetupCameraWorldClipPlanes();
    // Makes sure that the pixel matrix really changed the planes; otherwise the comparison after
    // the restore would pass without proving anything.
    EXPECT_NE(m_Device.GetBuiltinParamValues().GetVectorParam(first)[3], expected[0][3]);
    // SetupCameraWorldClipPlanes is deliberately not called after this, so the restore itself has
    // to bring the planes up to date.
    RestoreDeviceMatrices(saved);
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamValues().GetVectorParam(first + i)[c], expected[i][c]) << "plane " << i;
    // Each plane keeps the points inside the frustum on its positive side.
    Matrix4x4f inverseView;
    ASSERT_TRUE(InvertMatrix4x4Full(view.GetPtr(), inverseView.GetPtr()));
    // A point on the view axis ten units in front of the camera, between near 0.3 and far 100,
    // taken back to world space because the planes are in world space.
    const Vector3f inside = inverseView.MultiplyPoint3(Vector3f(0, 0, -10));
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(expected[i][0] * inside.x + expected[i][1] * inside.y + expected[i][2] * inside.z + expected[i][3], 0.0f) << "plane " << i;
}

TEST_F(ScreenRectTest, UnprojectingAProjectedPointGivesThePointBack)
{
    // The fixed seed makes the points the same on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The viewport starts away from zero so that a forgotten offset shows up, and its 300 x 200
    // pixels match the aspect of 1.5 in both projections.
    const RectInt viewport {10, 20, 300, 200};
    for (bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Matrix4x4f cameraToWorld;
        cameraToWorld.SetTR(Vector3f(3, -2, 5), AxisAngle(Normalize(Vector3f(1, 2, 3)), 0.7f));
        Matrix4x4f worldToCamera;
        ASSERT_TRUE(InvertMatrix4x4Full(cameraToWorld.GetPtr(), worldToCamera.GetPtr()));
        Matrix4x4f projection;
        if (orthographic)
            projection.SetOrtho(-7.5f, 7.5f, -5, 5, 0.3f, 100);
        else
            projection.SetPerspective(60, 1.5f, 0.3f, 100);
        Matrix4x4f worldToClip = projection;
        // The order matters: the projection stands on the left, so a world point goes through the
        // camera matrix first.
        worldToClip.MultiplyInPlace(worldToCamera);
        Matrix4x4f clipToWorld;
        ASSERT_TRUE(InvertMatrix4x4Full(worldToClip.GetPtr(), clipToWorld.GetPtr()));
        for (int i = 0; i < 50; ++i)
        {
            // A point in front of the camera (camera space looks along -z).
            const float depth = 1.0f + 40.0f * (unit(random) + 1.0f);
            // The depth runs from 1 to 81. Sideways, 0.4 and 0.3 of the depth stay inside the 60
            // degree perspective view, but can leave the orthographic box: at depth 50, x may
            // reach 20 while the box ends at 7.5. The round trip has to work there as well, so the
            // conversions must not reject points outside the viewport.
            const Vector3f local(unit(random) * depth * 0.4f, unit(random) * depth * 0.3f, -depth);
            const Vector3f world = cameraToWorld.MultiplyPoint3(local);
            Vector3f screen, back;
            ASSERT_TRUE(CameraProject(world, worldToClip, cameraToWorld, viewport, screen));
            // The z of a screen point is the distance in front of the camera in world units, not a
            // depth buffer value, and unprojecting needs it in that form. The tolerance grows with
            // the distance, as the float error does.
            EXPECT_NEAR(screen.z, depth, 1e-3f * depth);
            ASSERT_TRUE(CameraUnproject(screen, cameraToWorld, clipToWorld, viewport, back));
            ExpectNear(back, world, 2e-3f * depth);
        }
    }
}

TEST_F(ScreenRectTest, DegenerateProjectionsReportFailure)
{
    Matrix4x4f perspective;
    perspective.SetPerspective(60, 1, 0.3f, 100);
    const Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    // Starting from ones shows that a failed call writes zeros to the result instead of leaving it
    // alone.
    Vector3f out(1, 1, 1);
    // On the camera plane w is zero.
    EXPECT_FALSE(CameraProject(Vector3f(2, 3, 0), perspective, cameraToWorld, RectInt {0, 0, 100, 100}, out));
    ExpectNear(out, Vector3f(0, 0, 0), 0.0f);
    // With all elements zero the matrix has no inverse and gives w = 0 for every point, so no
    // division is possible.
    Matrix4x4f zero;
    for (float& value : zero.m_Data)
        value = 0.0f;
    // The failed projection left zeros here, so the ones are set again for the second check.
    out = Vector3f(1, 1, 1);
    EXPECT_FALSE(CameraUnproject(Vector3f(5, 5, 10), cameraToWorld, zero, RectInt {0, 0, 100, 100}, out));
    ExpectNear(out, Vector3f(0, 0, 0), 0.0f);
}

TEST_F(ScreenRectTest, TheCamerasConversionsAgreeWithEachOther)
{
    std::vector<std::string> log;
    CameraDouble* camera = CameraDouble::Create("c", &log);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.75f, 1.0f));
    // The left edge is 0.5 * 480 = 240. The width of 0.75 * 480 = 360 would end at 600, so it is
    // cut at 480 and 240 remain.
    EXPECT_TRUE(camera->GetScreenViewportRect(true) == Rectf(240, 0, 240, 320)) << "clipped to the window's right edge";
    // The full viewport is needed for the rest of the test, which divides by the whole window
    // size.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));

    const Vector3f world(1.0f, -0.5f, 12.0f); // in front: the camera looks along +z of its transform
    bool success = false;
    const Vector3f screen = camera->WorldToScreenPoint(world, &success);
    ASSERT_TRUE(success);
    EXPECT_NEAR(screen.z, 12.0f, 1e-3f);
    ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-2f);
    const Vector3f viewport = camera->WorldToViewportPoint(world);
    // Viewport coordinates are the pixel position over the window size only because the viewport
    // now starts at zero and covers the whole window.
    EXPECT_NEAR(viewport.x, screen.x / 480.0f, 1e-5f);
    EXPECT_NEAR(viewport.y, screen.y / 320.0f, 1e-5f);

    const Ray ray = camera->ScreenPointToRay(screen);
    // The ray through the pixel of a point must pass through that point, so its direction has to
    // equal the one from its origin to the point.
    const Vector3f towards = Normalize(world - ray.origin);
    ExpectNear(ray.direction, towards, 1e-3f);
    // The camera stands at the world origin, so this length is the distance from the camera.
    // Anything from 0 to 0.6 is accepted, as a near plane point off the axis lies a little farther
    // away than the plane itself.
    EXPECT_NEAR(Magnitude(ray.origin), 0.3f, 0.3f) << "it starts on the near plane";

    // A projection without inverse: the ray from the camera position along (0, 0, 1).
    Matrix4x4f zero;
    for (float& value : zero.m_Data)
        value = 0.0f;
    // This comes last because it replaces the projection that the conversions above depend on.
    camera->SetProjectionMatrix(zero);
    const Ray degenerate = camera->ScreenPointToRay(Vector3f(10, 10, 0));
    ExpectNear(degenerate.origin, Vector3f(0, 0, 0), 0.0f);
    ExpectNear(degenerate.direction, Vector3f(0, 0, 1), 0.0f);
    DeleteObjectWithLabel(camera);
}
