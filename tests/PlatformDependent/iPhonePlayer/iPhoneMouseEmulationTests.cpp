// The emulated mouse: the fingers down hold the buttons, the reported touches place the pointer,
// and the GUI's events follow, frame by frame.
#include "PlatformDependent/iPhonePlayer/Input/iPhoneMouseEmulation.h"
#include "Runtime/Input/InputEvent.h"
#include "tests/PlatformDependent/iPhonePlayer/iPhoneInputTestSupport.h"

#include <cfloat>

namespace
{
// Frame() plays one frame of touches and closes it, and the small readers below look at the input
// manager's state afterwards. Keeping the finger in a local and passing it again with a new phase
// or place is how a test carries one touch from frame to frame.
class iPhoneMouseEmulationTest : public TouchScreenTest
{
protected:
    // One frame with these touch events (changed, complete set), closed by NewInputFrame.
    void Frame(const UITouchSet& changed, const UITouchSet& all)
    {
        // The manager's frame ends before the touches go in, so the button edges that
        // NewInputFrame sets are still there for the checks after Frame() returns. Ended last,
        // they would be gone before WentDown or WentUp could read them.
        input->EndFrame();
        // With both sets empty ProcessTouches is not called at all, as when a finger rests and the
        // system sends no event.
        if (!changed.empty() || !all.empty())
            iPhoneInput::ProcessTouches(changed, all);
        iPhoneInput::NewInputFrame();
    }
    void Frame() { Frame({}, {}); }

    // The emulated buttons are key codes counted up from kMouseButtonKeyCode, so button 2 is that
    // code plus 2.
    bool Held(int button) const { return input->GetKey(kMouseButtonKeyCode + button); }
    bool WentDown(int button) const { return input->GetKeyDown(kMouseButtonKeyCode + button); }
    bool WentUp(int button) const { return input->GetKeyUp(kMouseButtonKeyCode + button); }
    float PointerX() const { return input->GetMousePosition()[0]; }
    float PointerY() const { return input->GetMousePosition()[1]; }
};

TEST_F(iPhoneMouseEmulationTest, OneFingerHoldsButtonZeroAndThePointerFollowsIt)
{
    UITouch finger = Finger(4, UITouchPhaseBegan, 50, 100);
    Frame({finger}, {finger});
    EXPECT_TRUE(WentDown(0));
    EXPECT_TRUE(Held(0));
    EXPECT_FALSE(Held(1));
    EXPECT_FALSE(Held(2));
    // Points become pixels and y is flipped: 50 * 2 = 100, and 960 - 100 * 2 = 760.
    EXPECT_FLOAT_EQ(PointerX(), 100.0f);
    EXPECT_FLOAT_EQ(PointerY(), 760.0f);

    finger = Moved(finger, 60, 100, 0.1);
    Frame({finger}, {finger});
    EXPECT_TRUE(Held(0));
    EXPECT_FALSE(WentDown(0)) << "went down in the first frame only";
    EXPECT_FLOAT_EQ(PointerX(), 120.0f);
    // The delta is in pixels too: 10 points to the right move the pointer from 100 to 120.
    EXPECT_FLOAT_EQ(input->GetMouseDelta()[0], 20.0f);
}

TEST_F(iPhoneMouseEmulationTest, TwoFingersHoldTwoButtonsWithThePointerAtTheirMidpoint)
{
    const UITouch a = Finger(1, UITouchPhaseBegan, 50, 100), b = Finger(2, UITouchPhaseBegan, 150, 200);
    Frame({a, b}, {a, b});
    EXPECT_TRUE(Held(0));
    EXPECT_TRUE(Held(1));
    EXPECT_FALSE(Held(2));
    // The midpoint is (100, 150) in points, so 200 pixels across and 300 down from the top.
    EXPECT_FLOAT_EQ(PointerX(), 200.0f);
    EXPECT_FLOAT_EQ(PointerY(), 960.0f - 300.0f);
    // Drops the drag and press events, so that the next call returns the releases alone.
    NewGUIEvents();

    // Both lift at once: both buttons go up in that frame, and the GUI hears the release of
    // button 0, the far release, the release of button 1 and a second far release.
    UITouch upA = a, upB = b;
    upA.phase = upB.phase = UITouchPhaseEnded;
    // The lifted fingers are still in the complete set and have not moved, so the pointer stays at
    // the midpoint and no drag comes before the releases.
    Frame({upA, upB}, {upA, upB});
    EXPECT_TRUE(WentUp(0));
    EXPECT_TRUE(WentUp(1));
    EXPECT_FALSE(Held(0));
    EXPECT_FALSE(Held(1));
    const std::vector<InputEvent> events = NewGUIEvents();
    ASSERT_EQ(events.size(), 4u);
    const int buttons[] = {0, 0, 1, 0};
    const bool far[] = {false, true, false, true};
    for (size_t i = 0; i < events.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, InputEvent::kMouseUp);
        EXPECT_EQ(events[i].button, buttons[i]);
        if (far[i])
        {
            // This is the largest finite float on both axes, a point far off the 640 x 960 screen.
            EXPECT_EQ(events[i].mousePosition, Vector2f(3.4028235e38f, 3.4028235e38f));
            EXPECT_EQ(events[i].clickCount, 0);
            EXPECT_EQ(events[i].pressure, 0.0f);
        }
        else
        {
            EXPECT_EQ(events[i].mousePosition, Vector2f(200.0f, 300.0f)) << "GUI coordinates, from the top";
            EXPECT_EQ(events[i].pressure, 1.0f);
        }
    }
}

TEST_F(iPhoneMouseEmulationTest, ADoubleTapPressesWithClickCountTwo)
{
    UITouch tap = Finger(1, UITouchPhaseBegan, 50, 100, 0.0, 1);
    Frame({tap}, {tap});
    tap.phase = UITouchPhaseEnded;
    Frame({tap}, {tap});
    NewGUIEvents();
    // The same place as the first tap, so the pointer is already there; the tap count of 2 comes
    // with the touch.
    UITouch second = Finger(1, UITouchPhaseBegan, 50, 100, 0.2, 2);
    Frame({second}, {second});
    const std::vector<InputEvent> events = NewGUIEvents();
    ASSERT_EQ(events.size(), 1u) << "the pointer did not move: only the press";
    EXPECT_EQ(events[0].type, InputEvent::kMouseDown);
    EXPECT_EQ(events[0].clickCount, 2);
}

TEST_F(iPhoneMouseEmulationTest, ARestingFingerQueuesNoMoveAndNoTouchKeepsThePointer)
{
    const UITouch finger = Finger(1, UITouchPhaseBegan, 50, 100);
    Frame({finger}, {finger});
    const std::vector<InputEvent> first = NewGUIEvents();
    // The move is queued ahead of the press, so the GUI has the pointer at the finger when the
    // button goes down.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].type, InputEvent::kMouseDrag) << "from (0, 0) to the finger";
    EXPECT_EQ(first[1].type, InputEvent::kMouseDown);
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame();
        EXPECT_TRUE(NewGUIEvents().empty()) << frame;
        // The resting finger is still reported, so the delta is worked out again as 100 - 100 and
        // the first frame's jump does not linger.
        EXPECT_EQ(input->GetMouseDelta()[0], 0.0f);
        EXPECT_TRUE(Held(0));
    }
    UITouch up = finger;
    up.phase = UITouchPhaseEnded;
    Frame({up}, {up});
    NewGUIEvents();
    // No touch reported: the pointer and its delta stay as they were.
    input->EndFrame();
    // Frame() is spelled out here to set a marker delta between its two halves. If NewInputFrame
    // wrote a delta without a touch, the 3 would be lost.
    input->SetMouseDelta(3.0f, 4.0f, 0.0f);
    iPhoneInput::NewInputFrame();
    EXPECT_EQ(iPhoneInput::GetTouchCount(), 0);
    EXPECT_FLOAT_EQ(PointerX(), 100.0f);
    EXPECT_FLOAT_EQ(PointerY(), 760.0f);
    EXPECT_FLOAT_EQ(input->GetMouseDelta()[0], 3.0f);
}
}

// The third button follows a third finger: down with it, up (only it) when one of three lifts,
// while the first two stay held.
TEST_F(iPhoneMouseEmulationTest, AThirdFingerHoldsButtonTwoAndItsLiftReleasesOnlyThatButton)
{
    const UITouch a = Finger(1, UITouchPhaseBegan, 50, 100), b = Finger(2, UITouchPhaseBegan, 150, 200), c = Finger(3, UITouchPhaseBegan, 100, 150);
    Frame({a, b, c}, {a, b, c});
    for (int button = 0; button < 3; ++button)
        EXPECT_TRUE(Held(button)) << button;
    UITouch upC = c;
    upC.phase = UITouchPhaseEnded;
    // Only the third finger has changed; the complete set still lists the two that stay down,
    // which keeps their buttons held.
    Frame({upC}, {a, b, upC});
    EXPECT_TRUE(Held(0));
    EXPECT_TRUE(Held(1));
    EXPECT_FALSE(Held(2));
    EXPECT_TRUE(WentUp(2));
    EXPECT_FALSE(WentUp(0));
    EXPECT_FALSE(WentUp(1));
}
