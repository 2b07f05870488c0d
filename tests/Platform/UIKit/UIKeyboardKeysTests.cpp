// The on-screen keyboard's keys: where they stand in a landscape view, what a tap on each types,
// which touches the keyboard keeps from the views, and its picture.
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIKeyboardKeys.h"
#include "Platform/UIKit/UIKeyboardTestHooks.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindowBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records the phase and number of touches that reach the view, so an empty list means the keyboard
// kept them all.
struct CountingView : UIView
{
    explicit CountingView(const CGRect& frame) : UIView(frame) {}
    void TouchesBegan(const UITouchSet& touches, const UIEvent&) override { calls.push_back("began " + std::to_string(touches.size())); }
    void TouchesMoved(const UITouchSet& touches, const UIEvent&) override { calls.push_back("moved " + std::to_string(touches.size())); }
    void TouchesEnded(const UITouchSet& touches, const UIEvent&) override { calls.push_back("ended " + std::to_string(touches.size())); }
    std::vector<std::string> calls;
};

// A landscape view of 480 x 320 points, the key window's only view.
class UIKeyboardKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIKeyboardResetForTests();
        // No real window is opened. TearDown must allow it again, because the switch outlives the
        // fixture.
        UIWindowBackendSetAllowed(false);
        window.AddSubview(&view);
        window.MakeKeyAndVisible();
    }
    void TearDown() override
    {
        UIKeyboardResetForTests();
        UIWindowBackendSetAllowed(true);
    }

    static void Open()
    {
        UIKeyboardConfiguration configuration;
        UIKeyboardShow(configuration, "");
    }

    // A tap (began, then ended) by touch 1 at the point.
    static void Tap(float x, float y, float endX = -1, float endY = -1)
    {
        UITouch touch;
        touch.id = 1;
        touch.x = x;
        touch.y = y;
        UIKitDeliverTouches(UITouchPhaseBegan, {touch}, {touch});
        touch.phase = UITouchPhaseEnded;
        // A negative endX, the default, means that the touch ends where it began.
        if (endX >= 0)
        {
            touch.x = endX;
            touch.y = endY;
        }
        UIKitDeliverTouches(UITouchPhaseEnded, {touch}, {touch});
    }

    static UIKeyboardKey Key(const std::string& label)
    {
        for (const UIKeyboardKey& key : UIKeyboardGetKeys())
            if (key.label == label)
                return key;
        // Fails the test but lets it run on with an empty key, since a function that returns a
        // value cannot use a fatal assertion.
        ADD_FAILURE() << "no key " << label;
        return UIKeyboardKey();
    }

    static void TapKey(const std::string& label)
    {
        const CGRect f = Key(label).frame;
        // Taps the middle of the key, so the tests do not depend on how its edges are treated.
        Tap(f.x + f.width / 2, f.y + f.height / 2);
    }

    UIWindow window{CGRectMake(0, 0, 480, 320)};
    CountingView view{CGRectMake(0, 0, 480, 320)};
};
}

TEST_F(UIKeyboardKeysTest, TheKeysFillTheBottomOfTheViewInFiveRowsWithoutOverlapping)
{
    EXPECT_TRUE(UIKeyboardGetKeys().empty()) << "no keys while hidden";
    Open();
    const CGRect frame = UIKeyboardGetViewFrame();
    // The keyboard is 162 points high in this view, so its top edge is at 320 - 162 = 158.
    EXPECT_FLOAT_EQ(frame.y, 320 - 162);
    EXPECT_FLOAT_EQ(frame.height, 162);
    EXPECT_FLOAT_EQ(frame.width, 480);
    const std::vector<UIKeyboardKey> keys = UIKeyboardGetKeys();
    ASSERT_EQ(keys.size(), 10u + 10u + 9u + 7u + 1u + 2u);
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const CGRect& a = keys[i].frame;
        SCOPED_TRACE(keys[i].label);
        EXPECT_FALSE(keys[i].label.empty());
        EXPECT_GE(a.x, frame.x);
        EXPECT_GE(a.y, frame.y);
        // The slack of 0.01 allows for rounding when positions and widths are added as floats.
        EXPECT_LE(a.x + a.width, frame.x + frame.width + 0.01f);
        EXPECT_LE(a.y + a.height, frame.y + frame.height + 0.01f);
        // The result is an index into the list from UIKeyboardGetKeys, so the order of both must
        // agree.
        EXPECT_EQ(UIKeyboardKeyAt(a.x + a.width / 2, a.y + a.height / 2), static_cast<int>(i)) << "its middle finds it";
        for (size_t j = i + 1; j < keys.size(); ++j)
        {
            const CGRect& b = keys[j].frame;
            // Two frames overlap when each starts before the other ends, in x and in y. The
            // comparisons are strict, so keys may share an edge. Starting j at i + 1 checks each
            // pair once.
            EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height) << keys[j].label;
        }
    }
    EXPECT_EQ(UIKeyboardKeyAt(240, 100), -1) << "above the keyboard";
}

TEST_F(UIKeyboardKeysTest, TapsOnTheKeysTypeAndTheViewsNeverSeeThem)
{
    Open();
    // The caps show capitals but type small letters. The text grows to "mira 1", and the two DEL
    // taps take off the 1 and the space.
    for (const char* label : {"M", "I", "R", "A", "SPACE", "1", "DEL", "DEL"})
        TapKey(label);
    EXPECT_EQ(UIKeyboardGetText(), "mira");
    EXPECT_TRUE(view.calls.empty()) << view.calls.front();
    // A touch that ends on another key than it began on types nothing; it stays the keyboard's.
    const CGRect q = Key("Q").frame, p = Key("P").frame;
    Tap(q.x + 5, q.y + 5, p.x + 5, p.y + 5);
    EXPECT_EQ(UIKeyboardGetText(), "mira");
    EXPECT_TRUE(view.calls.empty());
    // Above the keyboard the view gets its touches.
    Tap(240, 100);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"began 1", "ended 1"}));
    // Return finishes the text: the keyboard hides, and then the view gets every touch.
    TapKey("GO");
    EXPECT_FALSE(UIKeyboardIsVisible());
    EXPECT_TRUE(UIKeyboardIsDone());
    EXPECT_EQ(UIKeyboardGetText(), "mira");
    // The point at y = 300 lies where the keys were (158 to 320). With the keyboard hidden, this
    // tap reaches the view and adds two calls to the earlier two.
    Tap(240, 300);
    EXPECT_EQ(view.calls.size(), 4u);
}

TEST_F(UIKeyboardKeysTest, ThePictureIsTheGroundTheCapsAndTheirLettersInsideTheKeyboard)
{
    struct Fill
    {
        int x, y, w, h;
        uint32_t rgb;
    };
    std::vector<Fill> fills;
    // Stands in for the drawing surface: UIKeyboardDraw passes it filled rectangles, kept here in
    // drawing order, which the checks below rely on.
    const auto record = [&](int x, int y, int w, int h, uint32_t rgb) { fills.push_back({x, y, w, h, rgb}); };
    UIKeyboardDraw(record, 960);
    EXPECT_TRUE(fills.empty()) << "nothing while hidden";
    Open();
    // A width of 960 pixels for 480 points gives a scale of 2, so the ground starts at y = 316 and
    // is 324 high.
    UIKeyboardDraw(record, 960);  // twice the view's points
    ASSERT_FALSE(fills.empty());
    // The ground must come first, or it would paint over the caps and letters.
    EXPECT_EQ(fills[0].rgb, kUIKeyboardGround);
    EXPECT_EQ(fills[0].y, 2 * (320 - 162));
    EXPECT_EQ(fills[0].w, 960);
    EXPECT_EQ(fills[0].h, 2 * 162);
    int caps = 0, ink = 0;
    const Fill* cap = nullptr;
    for (const Fill& f : fills)
    {
        EXPECT_GE(f.y, fills[0].y);
        EXPECT_LE(f.y + f.h, fills[0].y + fills[0].h);
        if (f.rgb == kUIKeyboardCap)
        {
            ++caps;
            // Remembers the latest cap, because a cap is drawn before its own letters: ink is
            // measured against the cap just before it. The pointer stays valid since nothing is
            // added to fills in this loop.
            cap = &f;
        }
        else if (f.rgb == kUIKeyboardInk)
        {
            ++ink;
            ASSERT_NE(cap, nullptr);
            EXPECT_TRUE(f.x >= cap->x && f.x + f.w <= cap->x + cap->w && f.y >= cap->y && f.y + f.h <= cap->y + cap->h) << "a letter on its cap";
        }
    }
    EXPECT_EQ(caps, static_cast<int>(UIKeyboardGetKeys().size()));
    // Letters are built from several small fills. With 39 keys, this asks for more than 195 of
    // them in all.
    EXPECT_GT(ink, 5 * caps) << "every cap has its letters";
}
