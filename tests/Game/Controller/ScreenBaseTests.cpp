// The screen base on the host level's controller: command dispatch, showing the current screen
// again, the soft-key bar while the message box is open against the screen's updates, the status
// line while disconnected and the footer line before and after the painter's layout.
#include "tests/Game/Controller/HostTestLevel.h"

// Named, not anonymous: the area's tests are compiled as one unit.
namespace ScreenBaseCases
{
using ScreenBaseTest = HostLevelTest;

MonoClass* BaseFlow() { return ProbeClass("ScreenFlowProbe"); }
}

using namespace ScreenBaseCases;

// Null runs nothing; an action wins over a listener; a listener gets both ids; else the screen's
// own OnCommand.
TEST_F(ScreenBaseTest, ACommandRunsItsActionElseItsListenerElseTheScreensOnCommand)
{
    EXPECT_EQ(StringArray(CallStatic(BaseFlow(), "Commands", {})), (std::vector<std::string>{"", "action", "listener 5 6", "command 7"}));
}

TEST_F(ScreenBaseTest, ShowingTheCurrentScreenAgainChangesNothing)
{
    EXPECT_EQ(IntArray(CallStatic(BaseFlow(), "ShowTwice", {})), (std::vector<int32_t>{1, 1}));
}

// Three frames each: without a dialog the screen's paint draws its soft-key bar every frame;
// with the message box open it draws none, and the controller still updates the screen.
TEST_F(ScreenBaseTest, WithTheMessageBoxOpenTheBarIsNotPaintedYetTheScreenIsUpdated)
{
    const struct
    {
        int dialog;
        std::vector<int32_t> expected;
    } cases[] = {{0, {3, 3}}, {1, {3, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dialog);
        int dialog = c.dialog, frames = 3;
        LogCapture log;
        EXPECT_EQ(IntArray(CallStatic(BaseFlow(), "UpdatesAndBars", {&dialog, &frames})), c.expected);
        EXPECT_EQ(log.CountContaining("Exception"), 0u);
    }
}

// Whatever the screen, the same fixed line in font 2 at the status place (top centre of the
// host's 320-pixel screen, 2 x scale down, centred).
TEST_F(ScreenBaseTest, DisconnectedEveryScreenShowsTheFixedStatusLine)
{
    const std::vector<std::string> texts = StringArray(CallStatic(BaseFlow(), "StatusLine", {}));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], "160 2 2");
    EXPECT_EQ(texts[0], "Not connected @160,2,2");
    EXPECT_EQ(texts[1], texts[0]);
}

// Height - reserve - 17 x scale: 20 reserved before the painter's layout, 0 after it.
TEST_F(ScreenBaseTest, TheFooterTopLosesTheReserveOnceThePainterHasLaidOut)
{
    const struct
    {
        int unit, height;
        std::vector<int32_t> expected;
    } cases[] = {{2, 640, {586, 606, 0}}, {1, 240, {203, 223, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.unit);
        int unit = c.unit, height = c.height;
        EXPECT_EQ(IntArray(CallStatic(BaseFlow(), "FooterTop", {&unit, &height})), c.expected);
    }
}
