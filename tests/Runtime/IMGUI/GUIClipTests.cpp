// The clip stack and the GUI matrix on a GUI state of the test's own: pushes that stick out of
// their parent, pops, the matrix, point conversions, the event's mouse position and delta, the
// balance messages; on a null device the repaint's viewport and projection; the clip-texture
// matrix and the clip texture's texels.
#include "Runtime/IMGUI/GUIClip.h"

#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIClipTextureTestHooks.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class GUIClipTest : public ::testing::Test
{
protected:
    // Begins an OnGUI call for an event of this type at mouse (with delta).
    void Begin(int type, Vector2f mouse, Vector2f delta = Vector2f(0, 0))
    {
        InputEvent& event = state.GetEvent();
        event.type = type;
        event.mousePosition = mouse;
        event.delta = delta;
        GUIClip::BeginOnGUI(state);
    }
    const GUIClipEntry& Top() const { return state.clip.stack.back(); }
    Vector2f Mouse() const { return state.GetEvent().mousePosition; }

    GUIState state;
};

void ExpectRect(const Rectf& actual, const Rectf& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

TEST_F(GUIClipTest, TheRootIsGUISpaceAndEveryPushIsCutToItsParent)
{
    Begin(InputEvent::kMouseDown, Vector2f(15, 25));
    ASSERT_EQ(state.clip.stack.size(), 1u);
    EXPECT_EQ(Mouse(), Vector2f(15, 25));
    ExpectRect(state.clip.visibleRect, Rectf(-10000, -10000, 40000, 40000));

    GUIClip::Push(state, Rectf(100, 50, 200, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    ExpectRect(Top().screenRect, Rectf(100, 50, 200, 100));
    // Inside the parent, a scroll view 30 pixels left of and 10 above its edge: the screen rect
    // starts at the edge, the scroll offset takes the difference and the content keeps its place.
    struct Case
    {
        const char* name;
        Rectf rect;
        Vector2f scroll;
        Rectf screenRect;
        Vector2f scrollOffset;
        Vector2f localOfParentPoint;   // local position of GUI point (150, 80)
    } const cases[] = {
        {"inside", Rectf(10, 10, 50, 50), Vector2f(0, 0), Rectf(110, 60, 50, 50), Vector2f(0, 0), Vector2f(40, 20)},
        {"left and top overflow", Rectf(-30, -10, 100, 50), Vector2f(0, 0), Rectf(100, 50, 70, 40), Vector2f(-30, -10), Vector2f(80, 40)},
        {"scrolled", Rectf(0, 0, 50, 50), Vector2f(-5, -7), Rectf(100, 50, 50, 50), Vector2f(-5, -7), Vector2f(55, 37)},
        {"right and bottom overflow", Rectf(150, 80, 100, 100), Vector2f(0, 0), Rectf(250, 130, 50, 20), Vector2f(0, 0), Vector2f(-100, -50)},
        {"entirely right", Rectf(300, 0, 50, 50), Vector2f(0, 0), Rectf(400, 50, 0, 50), Vector2f(0, 0), Vector2f(-250, 30)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIClip::Push(state, c.rect, c.scroll, Vector2f(0, 0), false);
        ExpectRect(Top().screenRect, c.screenRect);
        ExpectRect(Top().physicalRect, c.rect);
        EXPECT_EQ(Top().scrollOffset, c.scrollOffset);
        EXPECT_EQ(Top().globalScrollOffset, c.scrollOffset);
        const Vector2f local = GUIClip::ClipPoint(state, Vector2f(150, 80));
        EXPECT_FLOAT_EQ(local.x, c.localOfParentPoint.x);
        EXPECT_FLOAT_EQ(local.y, c.localOfParentPoint.y);
        // The content's local coordinates do not depend on the cut: local (0, 0) is the
        // pushed rect's corner in the parent.
        const Vector2f corner = GUIClip::UnclipPoint(state, Vector2f(-c.scroll.x, -c.scroll.y));
        EXPECT_FLOAT_EQ(corner.x, 100 + c.rect.x);
        EXPECT_FLOAT_EQ(corner.y, 50 + c.rect.y);
        ExpectRect(state.clip.visibleRect, Rectf(-c.scrollOffset.x, -c.scrollOffset.y, c.screenRect.width, c.screenRect.height));
        GUIClip::Pop(state);
    }
    // The mouse at (15, 25) is never inside the rect entirely to the right.
    GUIClip::Push(state, Rectf(300, 0, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(state.clip.mouseInside, 0);
    EXPECT_FALSE(state.clip.IsInsideVisibleRect(Mouse()));
    GUIClip::Pop(state);
    GUIClip::Pop(state);
    EXPECT_EQ(state.clip.stack.size(), 1u);
    GUIClip::EndOnGUI(state);
}

TEST_F(GUIClipTest, OffsetsAccumulateAndResetRenderOffsets)
{
    Begin(InputEvent::kLayout, Vector2f(0, 0));
    GUIClip::Push(state, Rectf(10, 20, 100, 100), Vector2f(-3, -4), Vector2f(1, 2), false);
    EXPECT_EQ(Top().renderOffset, Vector2f(1, 2));
    GUIClip::Push(state, Rectf(5, 5, 50, 50), Vector2f(-1, -1), Vector2f(0, 0), false);
    EXPECT_EQ(Top().globalScrollOffset, Vector2f(-4, -5));
    EXPECT_EQ(Top().renderOffset, Vector2f(1, 2));
    GUIClip::Push(state, Rectf(5, 5, 20, 20), Vector2f(-2, 0), Vector2f(3, 3), true);
    // Reset: the entry's own position plus its scroll and render offsets.
    EXPECT_EQ(Top().renderOffset, Vector2f(Top().screenRect.x - 2 + 3, Top().screenRect.y + 0 + 3));
    ExpectRect(GUIClip::UnclipRect(state, Rectf(1, 1, 4, 4)), Rectf(Top().screenRect.x - 2 + 1, Top().screenRect.y + 1, 4, 4));
}

TEST_F(GUIClipTest, MousePositionAndDeltaAreLocalBetweenBeginAndEnd_TheWheelKeepsItsDelta)
{
    struct Case
    {
        const char* name;
        int type;
        Vector2f delta;
        Vector2f localDelta;
    } const cases[] = {
        {"drag", InputEvent::kMouseDrag, Vector2f(4, 6), Vector2f(2, 3)},
        {"scroll wheel", InputEvent::kScrollWheel, Vector2f(0, -3), Vector2f(0, -3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Begin(c.type, Vector2f(60, 80), c.delta);
        GUIClip::Push(state, Rectf(20, 30, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
        EXPECT_EQ(Mouse(), Vector2f(40, 50));
        EXPECT_EQ(state.clip.mouseInside, 1);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(2, 2, 1));
        GUIClip::SetMatrix(state, scale);
        // GUI space is half the screen: (30, 40), minus the clip's corner.
        EXPECT_EQ(Mouse(), Vector2f(10, 10));
        EXPECT_EQ(state.GetEvent().delta, c.localDelta);
        EXPECT_EQ(state.clip.mouseInside, 1);
        GUIClip::Pop(state);
        LogCapture log;
        GUIClip::EndOnGUI(state);
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_EQ(Mouse(), Vector2f(60, 80));
        EXPECT_EQ(state.GetEvent().delta, c.delta);
    }
}

TEST_F(GUIClipTest, ErrorsChangeNothing)
{
    LogCapture log;
    // Nothing to push onto before an OnGUI call.
    GUIClip::Push(state, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_TRUE(log.Contains("GUIClip pushing empty stack not allowed."));
    EXPECT_TRUE(state.clip.stack.empty());
    EXPECT_EQ(GUIClip::ClipPoint(state, Vector2f(5, 5)), Vector2f(0, 0));
    EXPECT_EQ(GUIClip::UnclipPoint(state, Vector2f(5, 5)), Vector2f(0, 0));
    ExpectRect(GUIClip::UnclipRect(state, Rectf(1, 2, 3, 4)), Rectf(0, 0, 0, 0));

    Begin(InputEvent::kMouseDown, Vector2f(5, 5));
    log.Clear();
    GUIClip::Pop(state);
    EXPECT_EQ(log.CountContaining("Invalid GUIClip stack popping"), 1u);
    EXPECT_EQ(state.clip.stack.size(), 1u);

    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(10, 0, 0));
    GUIClip::SetMatrix(state, translate);
    Matrix4x4f flat;
    flat.SetScale(Vector3f(1, 1, 0));
    GUIClip::SetMatrix(state, flat);
    EXPECT_TRUE(log.Contains("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?"));
    EXPECT_TRUE(CompareMatricesApproximately(GUIClip::GetMatrix(state), translate, 1e-6f));
    EXPECT_EQ(Mouse(), Vector2f(-5, 5));
}

TEST_F(GUIClipTest, TheEndChecksTheBalanceExceptForIgnoredAndUsedEvents)
{
    const char* const pushing = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    const char* const popping = "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
    struct Case
    {
        const char* name;
        int type;
        int pushes;     // clips left unpopped; -1: the stack emptied
        const char* message;
        bool restored;
    } const cases[] = {
        {"balanced", InputEvent::kRepaint, 0, nullptr, true},
        {"one unpopped", InputEvent::kMouseDown, 1, pushing, true},
        {"emptied", InputEvent::kMouseDown, -1, popping, false},
        {"one unpopped, used", InputEvent::kUsed, 1, nullptr, true},
        {"emptied, ignored", InputEvent::kIgnore, -1, nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Begin(c.type, Vector2f(50, 50));
        // Inside a clip at (10, 10) the mouse is local (40, 40).
        GUIClip::Push(state, Rectf(10, 10, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
        if (c.pushes < 0)
            GUIClip::Clear(state);
        else if (c.pushes == 0)
            GUIClip::Pop(state);
        ASSERT_EQ(Mouse() == Vector2f(50, 50), c.pushes == 0);
        LogCapture log;
        GUIClip::EndOnGUI(state);
        EXPECT_EQ(log.Count(), c.message != nullptr ? 1u : 0u);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message));
        }
        EXPECT_EQ(Mouse() == Vector2f(50, 50), c.restored);
    }
}

// A null device with a 64 x 32 screen: the viewport is the whole screen and the projection maps
// the top clip's local space onto its pixels.
TEST_F(GUIClipTest, ARepaintSetsTheViewportAndTheProjectionOfTheTopClip)
{
    InitializeEngineClassesOnce();
    GfxDeviceNull device;
    SetGfxDevice(&device);
    const bool ownScreen = GetScreenManager() == nullptr;
    if (ownScreen)
        InitializeScreenManager();
    GetScreenManager()->SetSize(64, 32);

    Begin(InputEvent::kRepaint, Vector2f(0, 0));
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_EQ((std::vector<int>{viewport[0], viewport[1], viewport[2], viewport[3]}), (std::vector<int>{0, 0, 64, 32}));

    // Local point -> normalized device coordinates through the device's projection.
    const auto ndc = [&](float x, float y) {
        Matrix4x4f projection(device.GetProjectionMatrix());
        const Vector3f p = projection.MultiplyPoint3(Vector3f(x, y, 0));
        return Vector2f(p.x, p.y);
    };
    const auto expectNdc = [&](float x, float y, float nx, float ny) {
        const Vector2f p = ndc(x, y);
        EXPECT_NEAR(p.x, nx, 1e-3) << x << "," << y;
        EXPECT_NEAR(p.y, ny, 1e-3) << x << "," << y;
    };
    // The root: GUI pixels with y downwards.
    expectNdc(0, 0, -1, 1);
    expectNdc(64, 32, 1, -1);
    // A clip at (16, 8), scrolled by (-4, 0): local (4, 0) is its top-left pixel.
    GUIClip::Push(state, Rectf(16, 8, 32, 16), Vector2f(-4, 0), Vector2f(0, 0), false);
    expectNdc(4, 0, -0.5f, 0.5f);
    expectNdc(36, 16, 0.5f, -0.5f);
    const Matrix4x4f clipMatrix = device.GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
    EXPECT_TRUE(CompareMatricesApproximately(clipMatrix, CalcGUIClipTextureMatrix(Rectf(4, 0, 32, 16)), 1e-6f));
    // A clip cut away entirely keeps a finite projection.
    GUIClip::Push(state, Rectf(100, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    Matrix4x4f projection(device.GetProjectionMatrix());
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(projection[i])) << i;

    GUIClip::Pop(state);
    GUIClip::Pop(state);
    GUIClip::EndOnGUI(state);
    if (ownScreen)
        ReleaseScreenManager();
    SetGfxDevice(nullptr);
}

TEST(GUIClipTextureTest, TheMatrixMapsTheClipRectOntoTheOpaqueInterior)
{
    const Matrix4x4f m = CalcGUIClipTextureMatrix(Rectf(10, 20, 100, 50));
    struct Case
    {
        const char* name;
        Vector2f point;
        Vector2f uv;
    } const cases[] = {
        {"top-left corner", Vector2f(10, 20), Vector2f(0.0625f, 0.0625f)},
        {"bottom-right corner", Vector2f(110, 70), Vector2f(0.9375f, 0.9375f)},
        {"one pixel left", Vector2f(9, 20), Vector2f(0.0625f - 0.00875f, 0.0625f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector3f uv = m.MultiplyPoint3(Vector3f(c.point.x, c.point.y, 0));
        EXPECT_NEAR(uv.x, c.uv.x, 1e-6);
        EXPECT_NEAR(uv.y, c.uv.y, 1e-6);
    }
    EXPECT_FLOAT_EQ(m.Get(2, 3), 1.0f);
    EXPECT_FLOAT_EQ(m.Get(3, 3), 1.0f);
    EXPECT_FLOAT_EQ(m.Get(2, 2), 0.0f);
    // No width: an infinite x scale, nothing inside.
    EXPECT_TRUE(std::isinf(CalcGUIClipTextureMatrix(Rectf(0, 0, 0, 10)).Get(0, 0)));
    EXPECT_FALSE(std::isinf(CalcGUIClipTextureMatrix(Rectf(0, 0, 0, 10)).Get(1, 1)));
}

TEST(GUIClipTextureTest, TheClipTextureIsAnOpaqueInteriorInATransparentFrame)
{
    InitializeEngineClassesOnce();
    GfxDeviceNull device;
    SetGfxDevice(&device);
    ResetGUIClipTextureForTests();
    Texture2D* texture = GetGUIClipTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(GetGUIClipTexture(), texture);
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetDataHeight(), 16);
    EXPECT_EQ(texture->GetTextureFormat(), 1);
    EXPECT_EQ(texture->GetFilterMode(), 0);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    EXPECT_EQ(texture->GetHideFlags(), 13);
    const uint8_t* texels = texture->GetImageData();
    ASSERT_NE(texels, nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool inside = x > 0 && x < 15 && y > 0 && y < 15;
            EXPECT_EQ(texels[y * 16 + x], inside ? 255 : 0) << x << "," << y;
        }
    DeleteObjectWithLabel(texture);
    ResetGUIClipTextureForTests();
    SetGfxDevice(nullptr);
}
} // namespace
