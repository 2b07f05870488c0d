// The message box on the host level's controller: its width rules, its button centres, the
// waiting message's first 400 ms, spinner and 30-second timeout, its commands, a second show over
// a shown box, and the overlay's box taking the shows while the overlay is on.
#include "tests/Game/Controller/HostTestLevel.h"

namespace MessageBoxCases
{
using MessageBoxTest = HostLevelTest;

MonoClass* BoxFlow() { return ProbeClass("ScreenFlowProbe"); }
}

using namespace MessageBoxCases;

// { one command, none, two, three, the loading text }: rule A is the screen width - 100 x scale
// up to 300 x scale, without a command at most 500; rule B (three) - 60 x scale up to 350 x
// scale; the loading text makes the box half the screen wide.
TEST_F(MessageBoxTest, WidthsFollowTheirRuleAndTheLoadingTextTakesHalfTheScreen)
{
    const struct
    {
        int unit, width;
        std::vector<int32_t> expected;
    } cases[] = {
        {2, 640, {440, 440, 440, 520, 320}},
        {2, 1136, {600, 500, 600, 700, 568}},
        {1, 320, {220, 220, 220, 260, 160}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.unit) + " x " + std::to_string(c.width));
        int unit = c.unit, width = c.width;
        EXPECT_EQ(IntArray(CallStatic(BoxFlow(), "Widths", {&unit, &width})), c.expected);
    }
}

// The box centred (x = centre - width / 2, y = height / 2 - box height / 2); the buttons centred
// on the line half a button above its lower edge, so each stands within the box's height: one at the
// screen's centre, two at half a button width + 10 x scale either side of the box's middle,
// three at a full button width + 20 pixels with the centre one at the screen's. The painter draws
// and hit-tests a placed button from its top.
TEST_F(MessageBoxTest, ButtonCentresOfOneTwoAndThreeCommands)
{
    for (int commands : {1, 2, 3})
        for (int unit : {1, 2})
        {
            SCOPED_TRACE(std::to_string(commands) + " commands, scale " + std::to_string(unit));
            int width = 640, height = 480;
            const std::vector<int32_t> r = IntArray(CallStatic(BoxFlow(), "Centres", {&unit, &width, &height, &commands}));
            ASSERT_EQ(r.size(), 12u);
            const int x = r[0], y = r[1], w = r[2], h = r[3], bw = r[4], bh = r[5];
            EXPECT_EQ(x, width / 2 - w / 2);
            EXPECT_EQ(y, height / 2 - h / 2);
            EXPECT_EQ(bw, 88 * unit);
            const int mid = x + w / 2, by = y + h - bh / 2;
            const int gap = commands == 2 ? bw / 2 + 10 * unit : bw + 20;
            EXPECT_EQ(r[6], commands == 1 ? -1 : mid - gap);
            EXPECT_EQ(r[8], commands == 1 ? -1 : mid + gap);
            EXPECT_EQ(r[10], commands == 2 ? -1 : width / 2);
            for (int b : {6, 8, 10})
            {
                if (r[b] == -1)
                    continue;
                SCOPED_TRACE(b == 6 ? "left" : b == 8 ? "right" : "centre");
                // The button is drawn from its top middle: it stands across the box's lower
                // edge, clear of the text above (which ends bh / 2 + 10 + 30 x unit - 35 x unit
                // ... at most y + h - bh / 2 - 10).
                const int top = r[b + 1];
                EXPECT_EQ(top, by) << "its top on the line";
                EXPECT_LT(top, y + h);
                EXPECT_GT(top + bh, y + h) << "across the lower edge";
            }
        }
}

// Shown 0.2 s ago nothing is drawn; 0.6 s ago the box is.
TEST_F(MessageBoxTest, AWaitingMessageIsInvisibleForItsFirst400Milliseconds)
{
    int recent = 2, later = 6;
    EXPECT_EQ(UnboxInt(CallStatic(BoxFlow(), "WaitingPaint", {&recent})), 0);
    EXPECT_GT(UnboxInt(CallStatic(BoxFlow(), "WaitingPaint", {&later})), 0);
}

// { spinner frame, mode, open, centre id }: one frame per input step, back to 0 at 16; past 30
// seconds the box is a normal message of its lines, each followed by the separator, with one
// command of id -2.
TEST_F(MessageBoxTest, AWaitingMessageSpinsAndAfterThirtySecondsBecomesANormalOne)
{
    const struct
    {
        int secondsAgo, steps;
        const char* state;
        bool timedOut;
    } cases[] = {
        {0, 5, "5 1 1 -100", false}, {0, 17, "1 1 1 -100", false}, {29, 1, "1 1 1 -100", false}, {31, 1, "1 0 1 -2", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.secondsAgo) + " s, " + std::to_string(c.steps) + " steps");
        int secondsAgo = c.secondsAgo, steps = c.steps;
        const std::vector<std::string> r = StringArray(CallStatic(BoxFlow(), "WaitingSteps", {&secondsAgo, &steps}));
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0], c.state);
        std::string joined;
        size_t start = 0;
        for (size_t bar = r[2].find('|'); ; bar = r[2].find('|', start))
        {
            joined += r[2].substr(start, bar == std::string::npos ? std::string::npos : bar - start) + " ";
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        EXPECT_EQ(r[1], c.timedOut ? joined : "Waiting for the server");
    }
}

// -1 closes the box; -2 asks the game screen's follow-up question, whose confirm comes back to
// the map screen as its listener command 2; any other id reaches the current screen.
TEST_F(MessageBoxTest, CommandIdsCloseAskTheFollowUpOrReachTheCurrentScreen)
{
    const std::string question = "The server does not answer. Connect again? | map screen 2";
    const struct
    {
        int id;
        std::vector<std::string> expected;
    } cases[] = {{-1, {"0", "", "Choose | no command"}}, {-2, {"1", "", question}}, {9, {"1", "command 9", "Choose | no command"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        int id = c.id;
        EXPECT_EQ(StringArray(CallStatic(BoxFlow(), "BoxCommand", {&id})), c.expected);
    }
}

TEST_F(MessageBoxTest, AShowWhileShownReplacesTextAndCommands)
{
    EXPECT_EQ(StringArray(CallStatic(BoxFlow(), "ShowAgain", {})), (std::vector<std::string>{"Second", "- 3 -", "1"}));
}

// With the overlay on the overlay's box becomes the open dialog and the message box keeps its
// text and command; its panel is 90 x density high for 4 lines, lines x font 11's line height +
// 20 x density from 5.
TEST_F(MessageBoxTest, WithTheOverlayOnItsBoxTakesTheShow)
{
    for (int lines : {4, 5})
    {
        SCOPED_TRACE(lines);
        int count = lines;
        const std::vector<int32_t> r = IntArray(CallStatic(BoxFlow(), "Overlay", {&count}));
        ASSERT_EQ(r.size(), 6u);
        EXPECT_EQ(r[0], 1) << "the overlay's box is the open dialog";
        EXPECT_EQ(r[1], 1) << "the message box is untouched";
        EXPECT_EQ(r[2], lines);
        const int lh = r[4], s = r[5];
        EXPECT_EQ(r[3], lines >= 5 ? lines * lh + 20 * s : 90 * s);
    }
}
