// The controller's scroll view (ScrollView) stepped frame by frame as the controller steps it
// (probe ScrollProbe on a recording screen): half-speed drags and the ease back of content
// smaller than the window, which flicks glide, tap confirmation, SetValue, the page snap and the
// easing's carried sixteenths.
#include "tests/Game/Controller/HostTestLevel.h"

#include <algorithm>
#include <cstdio>

namespace
{
using ScrollViewTest = HostLevelTest;

// SvStep kinds of the probe's script.
enum SvKind
{
    kSvIdle = 0, kSvPress = 1, kSvHold = 2, kSvRelease = 3, kSvReport = 4, kSvModal = 5, kSvSetShown = 6, kSvSetValue = 7, kSvPageSnap = 8, kSvRepeat = 9
};

struct SvStep
{
    int kind, x, y, n;
};

MonoArray* SvInts(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// Layout: cell width, cell height, content width, content height, view width, view height.
std::vector<std::string> RunScroll(const std::vector<int>& layout, const std::vector<SvStep>& frames)
{
    std::vector<int> script;
    for (const SvStep& f : frames)
        script.insert(script.end(), {f.kind, f.x, f.y, f.n});
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("ScrollProbe"), "Run", {SvInts(layout), SvInts(script)}, &raised);
    EXPECT_EQ(raised, "");
    return result ? StringArray(result) : std::vector<std::string>();
}

std::vector<std::string> SvReports(const std::vector<std::string>& trace)
{
    std::vector<std::string> reports;
    for (const std::string& line : trace)
        if (line.rfind("shown ", 0) == 0)
            reports.push_back(line);
    return reports;
}

// "shown X,Y target X,Y velocity X,Y ..." -> the named pair's text.
std::string SvField(const std::string& report, const std::string& name)
{
    const size_t at = report.find(name + " ");
    if (at == std::string::npos)
        return "";
    const size_t start = at + name.size() + 1;
    return report.substr(start, report.find(' ', start) - start);
}

std::string SvJoin(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

const std::vector<int> kSvTall = {100, 50, 300, 2000, 300, 200};
}

TEST_F(ScrollViewTest, ContentSmallerThanTheWindowDragsAtHalfSpeedAndEasesBackAfterRelease)
{
    const struct
    {
        const char* name;
        std::vector<int> layout;
        const char* maxScroll;
        const char* shownWhileHeld;
    } cases[] = {
        {"content 100 in a window of 200: maxScrollY 0, half of the 20-pixel step", {100, 50, 300, 100, 300, 200}, "0,0", "0,10"},
        {"content 1000: inside the range the whole step", {100, 50, 300, 1000, 300, 200}, "0,800", "0,20"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> reports = SvReports(RunScroll(c.layout, {
            {kSvPress, 50, 50, 0}, {kSvHold, 50, 30, 0}, {kSvReport, 0, 0, 0}, {kSvRelease, 50, 30, 0}, {kSvRepeat, kSvIdle, 0, 30}, {kSvReport, 0, 0, 0}}));
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(SvField(reports[0], "max"), c.maxScroll);
        EXPECT_EQ(SvField(reports[0], "shown"), c.shownWhileHeld);
        // Released without a flick: the small content eases back to 0, the other stays.
        EXPECT_EQ(SvField(reports[1], "shown"), std::string(c.maxScroll) == "0,0" ? "0,0" : c.shownWhileHeld);
        EXPECT_EQ(SvField(reports[1], "velocity"), "0,0");
    }
}

TEST_F(ScrollViewTest, OnlyALongEnoughFlickFromARecentSampleInsideTheRangeGlides)
{
    // Shown at 500 of 1800; the finger is sampled at y 140 on frame 2 (frames count from 1 at the
    // touch-down) and released at y R on the release frame: d = 140 - R over the sample's age;
    // frames under a modal dialog count but step nothing.
    const struct
    {
        const char* name;
        int start, modalFrames, releaseY;
        const char* velocity;
    } cases[] = {
        {"80 pixels in 2 frames", 500, 0, 60, "0,400"},
        {"exactly 40 pixels: no glide", 500, 0, 100, "0,0"},
        {"41 pixels", 500, 0, 99, "0,205"},
        {"a sample 19 frames old still glides", 500, 17, 60, "0,42.105"},
        {"a sample 20 frames old does not", 500, 18, 60, "0,0"},
        {"released at the top end: not strictly inside the range", 0, 0, 60, "0,0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // At the top end the finger stays put, so that the target stays at 0.
        const int heldY = c.start == 0 ? 150 : 140;
        std::vector<SvStep> frames = {{kSvSetShown, 0, c.start, 0}, {kSvPress, 50, 150, 0}, {kSvHold, 50, heldY, 0}, {kSvHold, 50, heldY, 0}};
        if (c.modalFrames > 0)
            frames.push_back({kSvRepeat, kSvModal, 0, c.modalFrames});
        frames.push_back({kSvRelease, 50, c.releaseY, 0});
        frames.push_back({kSvReport, 0, 0, 0});
        const std::vector<std::string> reports = SvReports(RunScroll(kSvTall, frames));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(SvField(reports[0], "velocity"), c.velocity) << reports[0];
    }
}

TEST_F(ScrollViewTest, AQuickTapConfirmsFiveFramesLaterALongerOneAtOnceUnlessTheSelectionMoved)
{
    // Cells of 100 x 50 in three columns: (150, 75) is row 1, column 1, cell 4.
    const std::vector<int> layout = {100, 50, 300, 1000, 300, 200};
    {
        SCOPED_TRACE("a tap of 2 frames");
        const std::vector<std::string> trace = RunScroll(layout, {
            {kSvPress, 150, 75, 0}, {kSvHold, 150, 75, 0}, {kSvRelease, 150, 75, 0}, {kSvRepeat, kSvIdle, 0, 4}, {kSvReport, 0, 0, 0}, {kSvIdle, 0, 0, 0}});
        const std::vector<std::string> expected = {"select 4", "select 4", "drag off", "R", "select 4 confirmed"};
        std::vector<std::string> shown;
        for (const std::string& line : trace)
            shown.push_back(line.rfind("shown ", 0) == 0 ? "R" : line);
        EXPECT_EQ(SvJoin(shown), SvJoin(expected));
    }
    {
        SCOPED_TRACE("a tap of 6 frames: the finger stayed, so the selection is confirmed on release");
        std::vector<SvStep> frames = {{kSvPress, 150, 75, 0}, {kSvRepeat, kSvHold, 0, 5}, {kSvRelease, 150, 75, 0}};
        const std::vector<std::string> trace = RunScroll(layout, frames);
        // Held frames 0 to 5 select; frames 4 and 5 of the touch report that it does not drag.
        const std::vector<std::string> expected = {"select 4", "select 4", "select 4", "select 4", "select 4", "drag off", "select 4",
                                                   "drag off", "select 4 confirmed", "drag on"};
        EXPECT_EQ(SvJoin(trace), SvJoin(expected));
    }
    {
        SCOPED_TRACE("a press of 12 frames: the selection kept following the finger, nothing is confirmed");
        const std::vector<std::string> trace = RunScroll(layout, {{kSvPress, 150, 75, 0}, {kSvRepeat, kSvHold, 0, 11}, {kSvRelease, 150, 75, 0}, {kSvRepeat, kSvIdle, 0, 8}});
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "select 4 confirmed"), 0) << SvJoin(trace);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "drag on"), 0) << SvJoin(trace);
    }
}

TEST_F(ScrollViewTest, SetValueShowsTheFirstRowAtOnceAndEasesToOtherRows)
{
    // Shown at 300; cell 1 is in the first row, cell 30 in row 10 (centred: 10 x 50 + 25 - 100).
    const std::vector<std::string> first = SvReports(RunScroll(kSvTall, {{kSvSetShown, 0, 300, 0}, {kSvSetValue, 0, 0, 1}, {kSvReport, 0, 0, 0}}));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(SvField(first[0], "shown"), "0,0");
    EXPECT_EQ(SvField(first[0], "target"), "0,0");
    const std::vector<std::string> later =
        SvReports(RunScroll(kSvTall, {{kSvSetShown, 0, 300, 0}, {kSvSetValue, 0, 0, 30}, {kSvReport, 0, 0, 0}, {kSvIdle, 0, 0, 0}, {kSvReport, 0, 0, 0}}));
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(SvField(later[0], "shown"), "0,300");
    EXPECT_EQ(SvField(later[0], "target"), "0,425");
    // A quarter of the 125 pixels: (125 << 2) >> 4 = 31, 4 sixteenths carried.
    EXPECT_EQ(SvField(later[1], "shown"), "0,331");
    EXPECT_EQ(SvField(later[1], "acc"), "4");
}

TEST_F(ScrollViewTest, ThePageSnapTurnsASwipeBeyondTwentyUnitsByTheOneThirdRule)
{
    // Pages of 300 over 900; the swipe's distance is the touch-down x minus the release x.
    const struct
    {
        const char* name;
        int start, distance;
        const char* target;
    } cases[] = {
        {"150 forward, more than a third: the next page", 0, 150, "300,0"},
        {"50 forward, less than a third: back to the page", 0, 50, "0,0"},
        {"150 back from page 1: the previous page", 300, -150, "0,0"},
        {"50 back from page 1: stays", 300, -50, "300,0"},
        {"15, within 20 units: no snap", 0, 15, "15,0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int releaseX = 400 - c.distance;
        const std::vector<std::string> reports = SvReports(RunScroll({100, 50, 900, 200, 300, 200}, {
            {kSvPageSnap, 0, 0, 0}, {kSvSetShown, c.start, 0, 0}, {kSvPress, 400, 100, 0}, {kSvHold, releaseX, 100, 0}, {kSvRelease, releaseX, 100, 0}, {kSvReport, 0, 0, 0}}));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(SvField(reports[0], "target"), c.target) << reports[0];
        EXPECT_EQ(SvField(reports[0], "velocity"), "0,0");
    }
}

TEST_F(ScrollViewTest, TheEasingCarriesSixteenthsFromFrameToFrame)
{
    // From 0 toward 425: each frame adds (distance << 2) to the accumulator, moves by its value
    // >> 4 and keeps its low four bits; the model here is that rule on its own.
    std::vector<SvStep> frames = {{kSvSetValue, 0, 0, 30}};
    for (int i = 0; i < 8; ++i)
        frames.insert(frames.end(), {{kSvIdle, 0, 0, 0}, {kSvReport, 0, 0, 0}});
    const std::vector<std::string> reports = SvReports(RunScroll(kSvTall, frames));
    ASSERT_EQ(reports.size(), 8u);
    float shown = 0, target = 425;
    int accumulator = 0;
    bool carried = false;
    for (const std::string& report : reports)
    {
        const int step = static_cast<int>(target - shown) << 2;
        accumulator += step;
        shown += accumulator >> 4;
        accumulator &= 15;
        carried = carried || accumulator != 0;
        char expected[64];
        std::snprintf(expected, sizeof expected, "0,%d", static_cast<int>(shown));
        EXPECT_EQ(SvField(report, "shown"), expected) << report;
        EXPECT_EQ(SvField(report, "acc"), std::to_string(accumulator)) << report;
    }
    EXPECT_TRUE(carried);
}
