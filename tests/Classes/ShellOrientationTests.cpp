// The shell's orientation rules, sensor remapping, surface sizing and launch-image names as
// tables, and the engine view's and the interface orientation's behaviour against the view layer.
#include "Classes/AppController.h"
#include "Classes/FrameDriver.h"
#include "Classes/GlesSupport.h"
#include "Classes/InterfaceOrientation.h"
#include "Classes/Sensors.h"
#include "Classes/ShellState.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/Input/SensorRecords.h"

#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// One row of ComputeSurfaceSizes: the view's bounds, scale and two selectors go in, the layer
// size, the drawing target's size and the resulting screen scale are expected out.
struct SurfaceSizeCase
{
    const char* name;
    float boundsWidth, boundsHeight, scale;
    int targetResolution, generation;
    unsigned width, height, targetWidth, targetHeight;
    float screenScale;
};

// The layer is bounds times scale, and the target is a share of the layer. For value 3 the share
// is 0.6 on generation 8 (640 x 960 gives 384 x 576), one half on 7 and three quarters in the
// generation 3 row. For value 4 it is 0.8 on 8, three quarters on 7 and the full size on 9. Value
// 5 halves, while 0, 6 and 7 keep the full size. The "Seven" row is also halved to scale 1,
// because its height reaches 2048. RoundedBounds needs rounding to nearest: truncating 479.6 would
// give 479.
const SurfaceSizeCase kSurfaceSizeCases[] = {
    {"FullSizeByDefault", 320, 480, 2, 0, 8, 640, 960, 640, 960, 2},
    {"ThreeOnGeneration8", 320, 480, 2, 3, 8, 640, 960, 384, 576, 2},
    {"ThreeOnGeneration7", 768, 1024, 1, 3, 7, 768, 1024, 384, 512, 1},
    {"ThreeOnOthers", 320, 480, 1, 3, 3, 320, 480, 240, 360, 1},
    {"FourOnGeneration8", 320, 480, 2, 4, 8, 640, 960, 512, 768, 2},
    {"FourOnGeneration7", 768, 1024, 1, 4, 7, 768, 1024, 576, 768, 1},
    {"FourOnOthers", 320, 480, 2, 4, 9, 640, 960, 640, 960, 2},
    {"Five", 320, 480, 2, 5, 8, 640, 960, 320, 480, 2},
    {"Six", 320, 480, 2, 6, 8, 640, 960, 640, 960, 2},
    {"Seven", 768, 1024, 2, 7, 8, 768, 1024, 768, 1024, 1},
    // A 2048-wide layer (scale 2) is halved and drawn with screen scale 1.
    {"WideLayerHalved", 1024, 768, 2, 0, 8, 1024, 768, 1024, 768, 1},
    {"RoundedBounds", 320.4f, 479.6f, 1, 0, 8, 320, 480, 320, 480, 1},
};

TEST(SurfaceSizesTest, TargetSizeByTargetResolutionAndDeviceGeneration)
{
    for (const SurfaceSizeCase& c : kSurfaceSizeCases)
    {
        SCOPED_TRACE(c.name);
        // The two zeros stand for a target size not yet known, so it is worked out from the last
        // two arguments. AKnownTargetSizeIsKept covers the other case.
        const SurfaceSizes sizes = ComputeSurfaceSizes(c.boundsWidth, c.boundsHeight, c.scale, 0, 0, c.targetResolution, c.generation);
        EXPECT_EQ(sizes.width, c.width);
        EXPECT_EQ(sizes.height, c.height);
        EXPECT_EQ(sizes.targetWidth, c.targetWidth);
        EXPECT_EQ(sizes.targetHeight, c.targetHeight);
        EXPECT_FLOAT_EQ(sizes.screenScale, c.screenScale);
        // The flag has no column of its own. It must be set just when the scale that comes out
        // differs from the one passed in, which here is the two halved rows (2 becomes 1).
        EXPECT_EQ(sizes.contentScaleReset, c.screenScale != c.scale);
    }
}

TEST(SurfaceSizesTest, QualityAntiAliasingBecomesASampleCount)
{
    // Pairs of setting and expected sample count. Values above 4 are capped at 4 (8 and 5 both
    // give 4) and a negative one becomes 0.
    const int cases[][2] = {{8, 4}, {4, 4}, {2, 2}, {0, 0}, {-1, 0}, {5, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampQualityAntiAliasing(c[0]), c[1]) << c[0];
    // Before the engine has started the caller's default stands.
    EXPECT_EQ(GetQualityAntiAliasing(0), 0);
    EXPECT_EQ(GetQualityAntiAliasing(3), 3);
}

TEST(SurfaceSizesTest, AKnownTargetSizeIsKept)
{
    // With zeros in place of 100 and 200, these inputs would give 384 x 576, as in
    // ThreeOnGeneration8, so the result shows that the passed size wins over the calculation.
    const SurfaceSizes sizes = ComputeSurfaceSizes(320, 480, 2, 100, 200, 3, 8);
    EXPECT_EQ(sizes.targetWidth, 100u);
    EXPECT_EQ(sizes.targetHeight, 200u);
}

// The allowed field and the mask count bits differently: orientations 1 to 4 are bits 1, 2, 4, 8
// in allowed, but 1 << orientation in the mask.
struct SupportedCase
{
    const char* name;
    int requested, allowed;
    unsigned mask;
    bool autorotate;
};

// Request 5 is automatic rotation, whose mask is the allowed bits moved up by one: 4 | 8 = 12
// gives 24, and 15 gives 30. With nothing allowed the mask is 0, with no fall-back to portrait. A
// fixed request n from 1 to 4 gives 1 << n, so 3 gives 8. Requests outside 1 to 5 give the
// portrait mask, 2, and do not autorotate.
const SupportedCase kSupportedCases[] = {
    {"AutoLandscapeOnly", 5, 4 | 8, 24, true},
    {"AutoEverything", 5, 15, 30, true},
    {"AutoPortraitOnly", 5, 1, 2, true},
    {"AutoNothingAllowed", 5, 0, 0, true},
    {"Portrait", 1, 15, 2, false},
    {"UpsideDown", 2, 15, 4, false},
    {"LandscapeRight", 3, 15, 8, false},
    {"LandscapeLeft", 4, 15, 16, false},
    {"None", 0, 15, 2, false},
    {"AboveRange", 6, 15, 2, false},
    {"BelowRange", -1, 15, 2, false},
};

TEST(InterfaceOrientationTest, SupportedOrientationMasks)
{
    for (const SupportedCase& c : kSupportedCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SupportedInterfaceOrientationsFor(c.requested, c.allowed), c.mask);
        EXPECT_EQ(ShouldAutorotateForRequest(c.requested), c.autorotate);
    }
}

// The arguments are the proposed orientation, the request and the allowed bits, in that order.
TEST(InterfaceOrientationTest, LegacyAutorotateAnswersByRequestAndAllowedBits)
{
    // Automatic rotation: whether the proposed orientation's bit is allowed.
    EXPECT_TRUE(ShouldAutorotateToInterfaceOrientationFor(3, 5, 4));
    // Orientation 4 has bit 8, so allowed bits of 4 (orientation 3 alone) refuse it.
    EXPECT_FALSE(ShouldAutorotateToInterfaceOrientationFor(4, 5, 4));
    EXPECT_TRUE(ShouldAutorotateToInterfaceOrientationFor(4, 5, 8));
    // Unknown platform orientations count as portrait.
    EXPECT_TRUE(ShouldAutorotateToInterfaceOrientationFor(7, 5, 1));
    // A fixed request: only that orientation.
    EXPECT_TRUE(ShouldAutorotateToInterfaceOrientationFor(2, 2, 0));
    // A fixed request does not consult the allowed bits: orientation 1 is refused although 15
    // allows all four, just as 2 was accepted above with none allowed.
    EXPECT_FALSE(ShouldAutorotateToInterfaceOrientationFor(1, 2, 15));
}

TEST(InterfaceOrientationTest, ConversionsAndTheirBits)
{
    const struct
    {
        // The bit is 1 << (code - 1), so code 4 gives 8. Inputs outside 1 to 4 become portrait in
        // both directions, with portrait's bit, so callers never get an empty bit for an unknown
        // value.
        int ui, code, bit, back;
    } cases[] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 4, 3}, {4, 4, 8, 4}, {0, 1, 1, 1}, {5, 1, 1, 1}, {-3, 1, 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ui);
        // Set to 0 for each row, so that a conversion that failed to write the bit could not pass
        // on the previous row's value.
        int bit = 0;
        EXPECT_EQ(ConvertToEngineOrientation(c.ui, &bit), c.code);
        EXPECT_EQ(bit, c.bit);
        EXPECT_EQ(ToUIOrientation(c.ui), c.back);
    }
}

TEST(InterfaceOrientationTest, TransformsAndBounds)
{
    // The expected bounds rest on the 320 x 480 screen of the reset settings, so changes left by
    // an earlier test must be dropped first.
    UIDeviceResetSettings();
    const struct
    {
        // The matrix maps (x, y) to (a * x + c * y, b * x + d * y). Code 3 therefore takes (1, 0)
        // to (0, 1), a quarter turn, and code 4 takes it to (0, -1), the opposite one. Only these
        // two swap the width and height of the bounds; codes 0 and 5 act as portrait.
        int code;
        float a, b, c, d;
        float width, height;
    } cases[] = {
        {1, 1, 0, 0, 1, 320, 480},
        {2, -1, 0, 0, -1, 320, 480},
        {3, 0, 1, -1, 0, 480, 320},
        {4, 0, -1, 1, 0, 480, 320},
        {0, 1, 0, 0, 1, 320, 480},
        {5, 1, 0, 0, 1, 320, 480},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        const CGAffineTransform t = OrientationTransform(c.code);
        // The tolerance allows for a sine or cosine that is not exactly 0 or 1 in float. The
        // translation is compared exactly, since a pure rotation has none.
        EXPECT_NEAR(t.a, c.a, 1e-6f);
        EXPECT_NEAR(t.b, c.b, 1e-6f);
        EXPECT_NEAR(t.c, c.c, 1e-6f);
        EXPECT_NEAR(t.d, c.d, 1e-6f);
        EXPECT_EQ(t.tx, 0.0f);
        EXPECT_EQ(t.ty, 0.0f);
        const CGRect bounds = OrientationBounds(c.code);
        EXPECT_EQ(bounds.width, c.width);
        EXPECT_EQ(bounds.height, c.height);
    }
}

TEST(InterfaceOrientationTest, RequestedOrientationFromTheDefaultScreenOrientationSetting)
{
    // Indexed by the setting. Settings 2 and 3 cross over to orientations 4 and 3, so the mapping
    // is not simply setting + 1; setting 4 is automatic rotation, request 5.
    const int expected[] = {1, 2, 4, 3, 5};
    for (int setting = 0; setting < 5; ++setting)
        EXPECT_EQ(RequestedOrientationForSetting(setting), expected[setting]) << setting;
    // Settings off either end give request 0, which the "None" row above turns into the portrait
    // mask.
    EXPECT_EQ(RequestedOrientationForSetting(5), 0);
    EXPECT_EQ(RequestedOrientationForSetting(-1), 0);
}

struct RemapCase
{
    int orientation;
    SensorVector expected;
};

TEST(SensorsTest, DeviceVectorsAreRemappedToTheInterfaceOrientation)
{
    const SensorVector device = {0.1f, 0.2f, 0.3f};
    // Each remapping is a turn about the z axis, so z stays as it is. Orientation 3 gives (-y, x),
    // so (0.1, 0.2) becomes (-0.2, 0.1); orientation 4 gives (y, -x), 2 negates both, and 0 is
    // treated as portrait.
    const RemapCase cases[] = {
        {1, {0.1f, 0.2f, 0.3f}}, {2, {-0.1f, -0.2f, 0.3f}}, {3, {-0.2f, 0.1f, 0.3f}}, {4, {0.2f, -0.1f, 0.3f}}, {0, {0.1f, 0.2f, 0.3f}},
    };
    for (const RemapCase& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        const SensorVector v = RemapToOrientation(device, c.orientation);
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
        EXPECT_FLOAT_EQ(v.z, c.expected.z);
    }
}

TEST(SensorsTest, HeadingsFollowTheOrientationAndStayBelow360)
{
    // Orientations 1, 2, 3 and 4 add 0, 180, 90 and 270 degrees, and the sum is wrapped into 0 to
    // 360. For example 359.5 + 180 = 539.5 becomes 179.5, and -20 becomes 340.
    const struct
    {
        float heading;
        int orientation;
        float expected;
    } cases[] = {{10, 4, 280}, {10, 3, 100}, {10, 2, 190}, {10, 1, 10}, {350, 1, 350}, {0, 4, 270}, {359.5f, 2, 179.5f}, {-20, 1, 340}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.heading) + " in " + std::to_string(c.orientation));
        EXPECT_FLOAT_EQ(AdjustHeadingForOrientation(c.heading, c.orientation), c.expected);
    }
}

TEST(SensorsTest, AttitudeIsMultipliedByTheOrientationRotationOnTheRight)
{
    // The engine's quaternion product is the oracle.
    const float attitude[4] = {0.18257419f, 0.36514837f, 0.54772256f, 0.73029674f};
    // The attitude is a unit quaternion with four different components, so a swapped component or
    // a wrong sign shows in the result.
    const struct
    {
        int orientation;
        Quaternionf rotation;
    } cases[] = {
        {2, Quaternionf(0, 0, 1, 0)},
        {3, Quaternionf(0, 0, 0.70710677f, -0.70710677f)},
        {4, Quaternionf(0, 0, -0.70710677f, -0.70710677f)},
        {1, Quaternionf(0, 0, 0, 1)},
        {0, Quaternionf(0, 0, 0, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        float result[4];
        RotateAttitudeForOrientation(attitude, c.orientation, result);
        // The order of the factors matters, since quaternion products do not commute. The
        // comparison is also by component: a result with all signs flipped would be the same
        // rotation but would fail here.
        const Quaternionf expected = Quaternionf(attitude[0], attitude[1], attitude[2], attitude[3]) * c.rotation;
        EXPECT_NEAR(result[0], expected.x, 1e-6f);
        EXPECT_NEAR(result[1], expected.y, 1e-6f);
        EXPECT_NEAR(result[2], expected.z, 1e-6f);
        EXPECT_NEAR(result[3], expected.w, 1e-6f);
    }
}

// The motion settings and the sensor state outlive a single test, so both are reset before and
// after each one; otherwise a refused start or a fed reading would carry over.
class MotionSensorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CMMotionResetSettings();
        ResetMotionSensors();
    }
    void TearDown() override
    {
        ResetMotionSensors();
        CMMotionResetSettings();
    }
};

TEST_F(MotionSensorsTest, WithoutGyroscopeTheManagerIsReleasedAndZerosAreStoredEveryFrame)
{
    // This must come before the start, because availability is judged there and the refusal then
    // sticks.
    CMMotionSetGyroAvailable(false);
    StartMotionManager();
    EXPECT_EQ(CMMotionManagerInstanceCount(), 0);
    // Later starts are refused even when a gyroscope would answer now.
    CMMotionSetGyroAvailable(true);
    StartMotionManager();
    EXPECT_EQ(CMMotionManagerInstanceCount(), 0);

    // Non-zero readings are put in both the motion source and the stored record, so the zeros
    // checked below can only come from UpdateMotionSensors overwriting them.
    CMDeviceMotion motion;
    motion.gravity.x = 0.5;
    motion.attitude = CMQuaternion{0.1, 0.2, 0.3, 0.9};
    CMMotionFeedDeviceMotion(motion);
    SetGyroGravity(7, 7, 7);
    SetGyroAttitude(1, 2, 3, 4);
    for (int frame = 0; frame < 2; ++frame)
    {
        UpdateMotionSensors();
        const GyroscopeState& state = GetGyroscopeState();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(state.gravity[i], 0.0f);
            EXPECT_EQ(state.rotationRate[i], 0.0f);
            EXPECT_EQ(state.userAcceleration[i], 0.0f);
        }
        EXPECT_EQ(state.attitude[0], 0.0f);
        // The neutral attitude is the identity quaternion (0, 0, 0, 1), not four zeros, which
        // would be no rotation at all.
        EXPECT_EQ(state.attitude[3], 1.0f);
    }
}

TEST_F(MotionSensorsTest, WithGyroscopeReadingsReachTheRecordAtThirtyHertz)
{
    StartMotionManager();
    ASSERT_EQ(CMMotionManagerInstanceCount(), 1);
    // The two feeds are separate: the rotation rate expected below comes from this gyroscope
    // reading, and gravity from the device motion.
    CMMotionFeedGyroData(CMVector{0.1, 0.2, 0.3});
    CMDeviceMotion motion;
    motion.gravity = CMVector{0.0, -1.0, 0.0};
    CMMotionFeedDeviceMotion(motion);
    UpdateMotionSensors();
    const GyroscopeState& state = GetGyroscopeState();
    // Orientation 1 (portrait) leaves device coordinates as they are.
    EXPECT_FLOAT_EQ(state.rotationRate[0], 0.1f);
    EXPECT_FLOAT_EQ(state.rotationRate[2], 0.3f);
    EXPECT_FLOAT_EQ(state.gravity[1], -1.0f);
    EXPECT_EQ(state.attitude[3], 1.0f);
}

struct LaunchImageCase
{
    const char* name;
    bool tablet;
    float screenHeight, scale;
    int orientation;
    std::vector<std::string> supported;
    const char* expected;
};

// The names are grouped by family: this list has landscape only, kBoth has one of each, and
// kPortraitOnly shows that upside-down alone counts as portrait.
const std::vector<std::string> kLandscapeOnly = {"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"};
const std::vector<std::string> kBoth = {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeRight"};
const std::vector<std::string> kPortraitOnly = {"UIInterfaceOrientationPortraitUpsideDown"};

TEST(SplashScreenTest, LaunchImageNames)
{
    // On a phone only the height and scale matter: 568 adds "-568h", scale 2 adds "@2x", and the
    // landscape "Phone" row still gives plain "Default". On a tablet a list with one family
    // decides against the current orientation, a list with both follows the orientation, and an
    // empty list gives landscape even in orientation 1.
    const LaunchImageCase cases[] = {
        {"TallPhoneRetina", false, 568, 2, 1, {}, "Default-568h@2x"},
        {"PhoneRetina", false, 480, 2, 1, {}, "Default@2x"},
        {"Phone", false, 480, 1, 3, kLandscapeOnly, "Default"},
        {"TabletLandscapeOnlyInPortrait", true, 1024, 1, 1, kLandscapeOnly, "Default-Landscape"},
        {"TabletLandscapeOnlyInLandscape", true, 1024, 2, 4, kLandscapeOnly, "Default-Landscape@2x"},
        {"TabletBothInLandscape", true, 1024, 1, 3, kBoth, "Default-Landscape"},
        {"TabletBothInPortrait", true, 1024, 1, 2, kBoth, "Default-Portrait"},
        {"TabletPortraitOnlyInLandscape", true, 1024, 1, 3, kPortraitOnly, "Default-Portrait"},
        {"TabletEmptyList", true, 1024, 1, 1, {}, "Default-Landscape"},
    };
    for (const LaunchImageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LaunchImageName(c.tablet, c.screenHeight, c.scale, c.orientation, c.supported), c.expected);
    }
}

TEST(EAGLViewTest, OnlyASizeChangeAsksForASurfaceRecreation)
{
    CGRect frame;
    frame.width = 320;
    frame.height = 480;
    EAGLView view(frame);
    // The flag is shared shell state, so it is cleared after the view is built, leaving only the
    // SetBounds calls below able to raise it.
    GetShellState().surfaceNeedsRecreate = false;
    CGRect moved = frame;
    moved.x = 10;
    moved.y = 20;
    view.SetBounds(moved);
    EXPECT_FALSE(GetShellState().surfaceNeedsRecreate);
    // Width and height trade places as in a device turn. The area stays the same, so the view has
    // to compare the sides themselves.
    CGRect turned = frame;
    turned.width = 480;
    turned.height = 320;
    view.SetBounds(turned);
    EXPECT_TRUE(GetShellState().surfaceNeedsRecreate);
    // Lowered again so that later tests do not start with a pending recreation.
    GetShellState().surfaceNeedsRecreate = false;
}
}
