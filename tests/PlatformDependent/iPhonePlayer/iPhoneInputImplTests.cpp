// The touch slots: what scripts read frame by frame for sequences of touch events, the seventeenth
// touch, the stale check, the bounds of GetTouch, bad touch sets, and the accelerometer's frame.
#include "tests/PlatformDependent/iPhonePlayer/iPhoneInputTestSupport.h"
#include "Platform/UIKit/UIDevice.h"
#include "tests/Support/LogCapture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
// What one reported touch must show (NAN: not checked).
struct Expected
{
    // This is the slot's number, not the system's identity of the finger: finger 5 is reported as
    // 0 when it is the first one down.
    int fingerId;
    // The numbers used are 0 began, 1 moved, 2 stationary, 3 ended and 4 cancelled.
    int phase;
    // Places are in screen pixels counted from the bottom. On a 320 by 480 view over 640 by 960
    // pixels, the view point (10, 20) gives x = 20 and y = 960 - 40 = 920.
    float x, y;
    // Run looks only at dx to decide about both movements, so a dy given without a dx would not be
    // checked.
    float dx = NAN, dy = NAN, dt = NAN;
};

// One frame: the touch events between two frames, then what is reported after NewInputFrame.
struct Frame
{
    // Left empty for a frame in which no touch event arrives.
    std::function<void()> events;
    std::vector<Expected> expected;
};

struct Case
{
    const char* name;
    std::vector<Frame> frames;
};

class iPhoneInputTest : public TouchScreenTest
{
protected:
    // The first set holds the touches the event is about, the second every touch known at that
    // moment. A touch that is down but missing from the second set is cancelled as stale.
    static void Deliver(const UITouchSet& changed, const UITouchSet& all) { iPhoneInput::ProcessTouches(changed, all); }

    // Plays one case the way the player does: the events, the closing of the input frame, the
    // scripts' reading and the end of the frame. The reading has to come before EndFrame, which
    // finishes the frame whose touches are checked.
    void Run(const Case& c)
    {
        SCOPED_TRACE(c.name);
        // Starting afresh for each case makes the first finger down take slot 0 again.
        iPhoneInput::Init();
        int number = 0;
        for (const Frame& frame : c.frames)
        {
            SCOPED_TRACE("frame " + std::to_string(++number));
            if (frame.events)
                frame.events();
            iPhoneInput::NewInputFrame();
            const std::vector<Touch> reported = Reported();
            // A different count would make the indexing below run past a list. The assert leaves
            // only Run, so the remaining cases are still played.
            ASSERT_EQ(reported.size(), frame.expected.size());
            for (size_t i = 0; i < reported.size(); ++i)
            {
                const Touch& got = reported[i];
                const Expected& want = frame.expected[i];
                EXPECT_EQ(got.fingerId, want.fingerId) << i;
                EXPECT_EQ(got.phase, want.phase) << i;
                EXPECT_FLOAT_EQ(got.position[0], want.x) << i;
                EXPECT_FLOAT_EQ(got.position[1], want.y) << i;
                if (!std::isnan(want.dx))
                {
                    EXPECT_FLOAT_EQ(got.deltaPosition[0], want.dx) << i;
                    EXPECT_FLOAT_EQ(got.deltaPosition[1], want.dy) << i;
                }
                if (!std::isnan(want.dt))
                {
                    EXPECT_NEAR(got.deltaTime, want.dt, 1e-5f) << i;
                }
            }
            EndFrame();
        }
    }
};

TEST_F(iPhoneInputTest, EventSequencesAsScriptsSeeThemFrameByFrame)
{
    const UITouch down = Finger(5, UITouchPhaseBegan, 10, 20, 1.0);
    const Case cases[] = {
        {"begin and end between two frames: began, then ended at the same place, then gone",
         {{[&] {
               // Both events arrive before the frame closes. The beginning is reported first and
               // the ending is held for the next frame, so a script does not miss a quick tap.
               Deliver({down}, {down});
               UITouch up = down;
               up.phase = UITouchPhaseEnded;
               up.timestamp = 1.05;
               Deliver({up}, {up});
           },
           {{0, 0, 20, 920}}},
          {nullptr, {{0, 3, 20, 920, 0, 0}}},
          {nullptr, {}}}},
        {"a resting touch: stationary, no movement, its delta time kept",
         {{[&] {
               // Five points to the right are ten pixels. The phase is still began, because
               // scripts have not yet seen the touch begin, but the place and the movement already
               // include the move.
               Deliver({down}, {down});
               const UITouch moved = Moved(down, 15, 20, 1.1);
               Deliver({moved}, {moved});
           },
           {{0, 0, 30, 920, 10, 0, 0.1f}}},
          {nullptr, {{0, 2, 30, 920, 0, 0, 0.1f}}},
          {nullptr, {{0, 2, 30, 920, 0, 0, 0.1f}}}}},
        {"after a long uptime the delta time is the event's double timestamp less the stored one",
         {{[&] {
               // Near 100000 neighbouring float values lie 1/128 apart. Times cut to float before
               // the subtraction would give 0.0156 instead of 0.0166, which the check would
               // notice.
               const UITouch late = Finger(6, UITouchPhaseBegan, 10, 20, 100000.0);
               Deliver({late}, {late});
               const UITouch moved = Moved(late, 15, 20, 100000.0166);
               Deliver({moved}, {moved});
           },
           {{0, 0, 30, 920, 10, 0, 0.0166f}}}}},
        {"several moves in a frame add up; the place is the last one's",
         {{[&] { Deliver({down}, {down}); }, {{0, 0, 20, 920}}},
          {[&] {
               // From (10, 20) to (20, 15) is ten points right and five up, so 20 and 10 pixels;
               // the three steps of 0.1 make 0.3. The y movement is positive because the screen
               // counts upwards.
               UITouch t = Moved(down, 12, 20, 1.1);
               Deliver({t}, {t});
               t = Moved(t, 15, 18, 1.2);
               Deliver({t}, {t});
               t = Moved(t, 20, 15, 1.3);
               Deliver({t}, {t});
           },
           {{0, 1, 40, 930, 20, 10, 0.3f}}}}},
        {"the view's top edge is the screen's height, its bottom edge 0",
         {{[&] {
               // The view's far corner (320, 480) maps to x = 640 and y = 0, so both ends of the
               // range are reached without being cut short.
               const UITouch top = Finger(1, UITouchPhaseBegan, 0, 0);
               const UITouch bottom = Finger(2, UITouchPhaseBegan, 320, 480);
               Deliver({top, bottom}, {top, bottom});
           },
           {{0, 0, 0, 960}, {1, 0, 640, 0}}}}},
        {"a touch that ends in a later frame: moved, then ended once",
         {{[&] { Deliver({down}, {down}); }, {{0, 0, 20, 920}}},
          {[&] {
               // The ending carries a movement of its own: ten points down are -20 pixels. Because
               // began was reported a frame earlier, ended can be reported at once.
               UITouch up = Moved(down, 10, 30, 1.2);
               up.phase = UITouchPhaseEnded;
               Deliver({up}, {up});
           },
           {{0, 3, 20, 900, 0, -20}}},
          {nullptr, {}}}},
    };
    for (const Case& c : cases)
        Run(c);
}

// There are sixteen slots. A touch that finds none is not reported, but it is not forgotten
// either: a later event of the same finger can still take a slot.
TEST_F(iPhoneInputTest, ASeventeenthTouchWaitsForAFreeSlotAndTakesItWithItsEventsPhase)
{
    UITouchSet all;
    for (int i = 0; i < 17; ++i)
    {
        all.push_back(Finger(100 + i, UITouchPhaseBegan, static_cast<float>(i), 10));
        // Each event names one new touch but passes all touches so far, as otherwise the earlier
        // ones would be cancelled as stale.
        iPhoneInput::ProcessTouches({all.back()}, all);
    }
    iPhoneInput::NewInputFrame();
    std::vector<Touch> reported = Reported();
    ASSERT_EQ(reported.size(), 16u);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(reported[i].fingerId, i);
        EXPECT_FLOAT_EQ(reported[i].position[0], 2.0f * i) << "the first sixteen, in slot order";
    }
    EndFrame();

    // The fourth lifts: reported once as ended; the seventeenth still waits.
    UITouch lifted = all[3];
    // The lifted touch stays in the complete set for its own event, with the ended phase, and is
    // removed from it only afterwards.
    lifted.phase = UITouchPhaseEnded;
    all[3] = lifted;
    iPhoneInput::ProcessTouches({lifted}, all);
    iPhoneInput::NewInputFrame();
    reported = Reported();
    ASSERT_EQ(reported.size(), 16u);
    EXPECT_EQ(reported[3].phase, 3);
    // The ended touch is still reported in this frame but is no longer active, hence sixteen
    // reported and fifteen active.
    EXPECT_EQ(iPhoneInput::GetActiveTouchCount(), 15);
    EndFrame();

    // The seventeenth's next event takes the freed slot with that event's phase.
    all.erase(all.begin() + 3);
    // The last entry is still the seventeenth finger after the removal. It moves to x = 30, which
    // is the 60 pixels expected below.
    UITouch seventeenth = Moved(all.back(), 30, 40, 0.5);
    all.back() = seventeenth;
    iPhoneInput::ProcessTouches({seventeenth}, all);
    iPhoneInput::NewInputFrame();
    reported = Reported();
    ASSERT_EQ(reported.size(), 16u);
    EXPECT_EQ(reported[3].fingerId, 3);
    // The phase is moved and not began, so a script never sees this finger begin.
    EXPECT_EQ(reported[3].phase, 1);
    EXPECT_FLOAT_EQ(reported[3].position[0], 60.0f);
    for (const Touch& touch : reported)
    {
        EXPECT_GE(touch.fingerId, 0);
        EXPECT_LT(touch.fingerId, 16);
    }
    EXPECT_EQ(iPhoneInput::GetActiveTouchCount(), 16);
}

TEST_F(iPhoneInputTest, GetTouchBeyondTheReportedTouchesIsFalse)
{
    const UITouch a = Finger(1, UITouchPhaseBegan, 1, 1), b = Finger(2, UITouchPhaseBegan, 2, 2);
    iPhoneInput::ProcessTouches({a, b}, {a, b});
    Touch touch;
    EXPECT_FALSE(iPhoneInput::GetTouch(0, touch)) << "nothing is reported before the input frame closes";
    iPhoneInput::NewInputFrame();
    EXPECT_EQ(iPhoneInput::GetTouchCount(), 2);
    // 2 is the first index past the two reported touches. The extreme values would show an index
    // check that overflows or treats negative numbers as small.
    for (int index : {2, 3, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
    {
        SCOPED_TRACE(index);
        EXPECT_FALSE(iPhoneInput::GetTouch(index, touch));
    }
    EXPECT_TRUE(iPhoneInput::GetTouch(1, touch));
    EXPECT_EQ(touch.fingerId, 1);
}

TEST_F(iPhoneInputTest, ATouchMissingFromTheEventsSetIsCancelledAsStale)
{
    const UITouch a = Finger(1, UITouchPhaseBegan, 1, 1);
    iPhoneInput::ProcessTouches({a}, {a});
    iPhoneInput::NewInputFrame();
    EndFrame();

    LogCapture log;
    const UITouch b = Finger(2, UITouchPhaseBegan, 5, 5);
    // The complete set names only b, while a is still down in slot 0.
    iPhoneInput::ProcessTouches({b}, {b});
    EXPECT_EQ(log.CountContaining("Stale touch detected!"), 1u);
    EXPECT_EQ(iPhoneInput::GetActiveTouchCount(), 1) << "the stale touch is cancelled";
    iPhoneInput::NewInputFrame();
    const std::vector<Touch> reported = Reported();
    // Only b is reported, and in slot 1: the stale touch's slot was not given to b within the same
    // event, and a itself does not appear as cancelled.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].fingerId, 1);
    EXPECT_EQ(reported[0].phase, 0);

    // An event with an empty complete set cancels every touch down.
    log.Clear();
    // Only b is down at this point, so one message is expected.
    iPhoneInput::ProcessTouches({}, {});
    EXPECT_EQ(log.CountContaining("Stale touch detected!"), 1u);
    EXPECT_EQ(iPhoneInput::GetActiveTouchCount(), 0);
}

TEST_F(iPhoneInputTest, BadTouchSetsLeaveTheStateTheRulesGive)
{
    LogCapture log;
    // A touch twice in one set: one slot, both events applied.
    UITouch a = Finger(1, UITouchPhaseBegan, 10, 10, 2.0);
    // The same finger again, further right but one second earlier than its beginning. The place
    // must follow to 40 pixels while the time must not go negative.
    const UITouch again = Moved(a, 20, 10, 1.0);
    iPhoneInput::ProcessTouches({a, again}, {again});
    // Touches never begun, first seen ending and being cancelled.
    const UITouch stranger = Finger(9, UITouchPhaseEnded, 50, 50, 3.0);
    // Neither finger was ever down. Each still gets a slot and is reported with its own phase, but
    // neither counts as active.
    const UITouch odd = Finger(10, UITouchPhaseCancelled, 60, 60, 4.0);
    iPhoneInput::ProcessTouches({stranger, odd}, {again, stranger, odd});
    iPhoneInput::NewInputFrame();
    const std::vector<Touch> reported = Reported();
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0].phase, 0);
    EXPECT_FLOAT_EQ(reported[0].position[0], 40.0f);
    EXPECT_FLOAT_EQ(reported[0].deltaTime, 0.0f) << "a timestamp going backwards adds no time";
    EXPECT_EQ(reported[1].phase, 3);
    EXPECT_EQ(reported[2].phase, 4);
    EXPECT_EQ(iPhoneInput::GetActiveTouchCount(), 1);
    EndFrame();

    // Timestamps that are no number or go far back keep the delta time at or above 0.
    for (double time : {std::numeric_limits<double>::quiet_NaN(), -1e30, 1e30, 0.5})
    {
        // Each pass moves the same finger with the next odd time. The order matters: 0.5 comes
        // after 1e30, so it is a huge step back from the stored time.
        a = Moved(again, 30, 10, time);
        iPhoneInput::ProcessTouches({a}, {a});
        iPhoneInput::NewInputFrame();
        Touch touch;
        ASSERT_TRUE(iPhoneInput::GetTouch(0, touch));
        // A comparison with a value that is no number is false, so this also fails if such a time
        // reaches the delta.
        EXPECT_GE(touch.deltaTime, 0.0f) << time;
        EndFrame();
    }
    // The fingers that had ended are absent from the later sets, yet only a touch that is still
    // down can be stale.
    EXPECT_EQ(log.CountContaining("Stale touch detected!"), 0u);
}

// The samples are gathered until the next input frame empties the list. The first sample has
// nothing to be measured against, so its delta time is 0.
TEST_F(iPhoneInputTest, AccelerationSamplesBelongToTheirInputFrame)
{
    iPhoneInput::AddAcceleration(Vector3f(1, 2, 3), 10.0);
    iPhoneInput::AddAcceleration(Vector3f(4, 5, 6), 10.25);
    ASSERT_EQ(iPhoneInput::GetAccelerationEvents().size(), 2u);
    EXPECT_EQ(iPhoneInput::GetAccelerationEvents()[0].deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(iPhoneInput::GetAccelerationEvents()[1].deltaTime, 0.25f);
    EXPECT_EQ(iPhoneInput::GetLastAcceleration(), Vector3f(4, 5, 6));
    iPhoneInput::NewInputFrame();
    iPhoneInput::AddAcceleration(Vector3f(7, 8, 9), 10.5);
    ASSERT_EQ(iPhoneInput::GetAccelerationEvents().size(), 1u) << "a new input frame starts a new array";
    // The list was emptied but the last timestamp was kept: 10.5 - 10.25 = 0.25.
    EXPECT_FLOAT_EQ(iPhoneInput::GetAccelerationEvents()[0].deltaTime, 0.25f);
    EXPECT_EQ(iPhoneInput::GetInputFrame(), 2u);
}

// The orientation is the device's own code, whatever it is; asking starts the notifications.
TEST_F(iPhoneInputTest, DeviceOrientationIsTheDevicesCode)
{
    for (int orientation : {0, 1, 2, 3, 4, 5, 6})
    {
        SCOPED_TRACE(orientation);
        // The notifications are stopped first, so only the query itself can have started them when
        // they are checked below.
        UIDeviceEndGeneratingOrientationNotifications();
        UIDeviceSetOrientation(orientation);
        EXPECT_EQ(iPhoneInput::GetDeviceOrientation(), orientation);
        EXPECT_TRUE(UIDeviceIsGeneratingOrientationNotifications());
    }
    iPhoneInput::StopDeviceOrientationNotifications();
    EXPECT_FALSE(UIDeviceIsGeneratingOrientationNotifications());
    // The device's orientation is shared with other tests and would otherwise stay at 6, the
    // loop's last value.
    UIDeviceSetOrientation(1);
}
}

// View points to screen pixels in both orientations: a point that lies on a pixel gives that
// pixel exactly (a landscape view of 480 points over 960 pixels does not divide exactly).
TEST_F(iPhoneInputTest, ViewPointsOnPixelsGiveThosePixelsExactlyInBothOrientations)
{
    // This type hides the Case of the frame tests inside this function.
    struct Case
    {
        const char* name;
        int screenWidth, screenHeight;
        float viewWidth, viewHeight;
    };
    const Case cases[] = {
        { "portrait", 640, 960, 320.0f, 480.0f },
        { "landscape", 960, 640, 480.0f, 320.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The screen and the view sizes are changed together, since the mapping is the ratio of
        // the two.
        GetScreenManagerIPhone()->SetNativeSize(c.screenWidth, c.screenHeight);
        iPhoneInput::SetTouchViewSize(c.viewWidth, c.viewHeight);
        const float scaleX = c.screenWidth / c.viewWidth, scaleY = c.screenHeight / c.viewHeight;
        // The same number is used for x and y, so the loop stops at the shorter side, 640 in both
        // cases. Steps of two pixels are whole view points at this scale of 2.
        for (int pixel = 0; pixel <= std::min(c.screenWidth, c.screenHeight); pixel += 2)
        {
            // No expected result is negative, so an output the call did not write is noticed.
            float x = -1.0f, y = -1.0f;
            iPhoneInput::ViewPointToScreen(pixel / scaleX, pixel / scaleY, x, y);
            ASSERT_EQ(x, static_cast<float>(pixel)) << pixel;
            // The vertical axis is turned over: pixel 100 from the top of a 960 pixel screen is
            // 860 from the bottom.
            ASSERT_EQ(y, static_cast<float>(c.screenHeight - pixel)) << pixel;
        }
    }
    GetScreenManagerIPhone()->SetNativeSize(640, 960);
    iPhoneInput::SetTouchViewSize(320.0f, 480.0f);
}
