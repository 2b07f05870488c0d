// The arrival vehicle (ArrivalVehicle, C#): starting, the speed profile, the stop that lets the
// player out or in, the single leave request of a departure and the loading notice once it has
// left the screen (VehicleProbe).
#include "tests/Game/GameTestModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// One line of the probe's output in parsed form; hidden and notice come from words in that line,
// the rest from its numbers.
struct VehicleFrame
{
    int x = 0, y = 0, speed = 0, phase = 0, busy = 0, state = 0, playerY = 0, sent = 0;
    bool hidden = false, notice = false;
};

// Starts the vehicle in the given mode (1 arrives, -1 departs) and parses one entry per reported
// line. Entry 0 is the state right after the start, so a run of 0 frames still gives one entry.
std::vector<VehicleFrame> RunVehicle(int mode, int frames, bool busy = false, int state = 0)
{
    EnsureGameTestRuntime();
    std::vector<VehicleFrame> result;
    for (const std::string& line : StringArray(CallStatic(ProbeClass("VehicleProbe"), "Run", {&mode, &frames, &busy, &state})))
    {
        VehicleFrame f;
        char shown[16] = {};
        const size_t colon = line.find(": ");
        // All nine conversions must succeed, so a change in the probe's wording fails here with
        // the line shown. The width 15 leaves room for the terminator in shown.
        EXPECT_EQ(std::sscanf(line.c_str() + colon, ": x %d y %d speed %d phase %d busy %d player %d %15s playerY %d sent %d", &f.x, &f.y, &f.speed,
                              &f.phase, &f.busy, &f.state, shown, &f.playerY, &f.sent),
                  9)
            << line;
        f.hidden = std::string(shown) == "hidden";
        // The notice word is not part of the scanned format, so it is searched for separately.
        f.notice = line.find(" notice") != std::string::npos;
        result.push_back(f);
    }
    return result;
}

// The first frame whose speed is 0 (the stop), -1 when none.
int StopFrame(const std::vector<VehicleFrame>& frames)
{
    // Entry 0 is skipped because it is the starting state, not a stop reached by slowing down.
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].speed == 0)
            return static_cast<int>(i);
    return -1;
}
}

TEST(ArrivalVehicleTest, StartingWhileBusyOrWithTheFrozenPlayerChangesNothing)
{
    const struct
    {
        const char* name;
        bool busy;
        int state;
    } cases[] = {{"busy", true, 0}, {"frozen player", false, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With 0 frames only the outcome of the start is seen: a start that took effect would show
        // x 500 and speed 15, as in the arrival test.
        const std::vector<VehicleFrame> frames = RunVehicle(1, 0, c.busy, c.state);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].x, 0);
        EXPECT_EQ(frames[0].speed, 0);
        EXPECT_EQ(frames[0].busy, c.busy ? 1 : 0);
        EXPECT_EQ(frames[0].state, c.state);
        EXPECT_FALSE(frames[0].hidden);
    }
}

TEST(ArrivalVehicleTest, AnArrivalSlowsDownStopsToLetThePlayerOutAndSpeedsUpToSixteen)
{
    const std::vector<VehicleFrame> frames = RunVehicle(1, 400);
    // From 300 right of the stop point, its bottom 10 below the map's 20 tiles (40 / 2 high).
    EXPECT_EQ(frames[0].x, 500);
    // 480 - 20 + 10 = 470, the vehicle's middle.
    EXPECT_EQ(frames[0].y, 20 * 24 - 20 + 10);
    EXPECT_EQ(frames[0].speed, 15);
    EXPECT_EQ(frames[0].busy, 1);
    EXPECT_EQ(frames[0].state, -1);
    EXPECT_TRUE(frames[0].hidden);
    // 15 and down by one every third frame at first.
    const int early[] = {15, 15, 14, 14, 14, 13};
    // Offset by one because entry 0 is the start: frames 1 and 2 have speed 15, 3 to 5 have 14,
    // and 6 has 13.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(frames[i + 1].speed, early[i]) << "frame " << i + 1;
    const int stop = StopFrame(frames);
    // Must abort the test, since -1 would be used as an index below.
    ASSERT_GT(stop, 0);
    for (int i = 1; i < stop; ++i)
    {
        EXPECT_EQ(frames[i].state, -1) << i;
        EXPECT_TRUE(frames[i].hidden) << i;
        // Each step moves by the speed of the frame before: x goes 500, 485, 470, 455 and then
        // 441, the first step of 14.
        EXPECT_EQ(frames[i].x, frames[i - 1].x - frames[i - 1].speed) << i;
    }
    EXPECT_EQ(frames[stop].state, 0);
    EXPECT_FALSE(frames[stop].hidden);
    EXPECT_EQ(frames[stop].phase, -1);
    int fastest = 0;
    for (size_t i = stop; i < frames.size(); ++i)
        fastest = std::max(fastest, frames[i].speed);
    EXPECT_EQ(fastest, 16);
    EXPECT_EQ(frames.back().busy, 0) << "it has left the screen";
    for (const VehicleFrame& f : frames)
    {
        EXPECT_EQ(f.sent, 0) << "an arrival asks the server nothing";
        EXPECT_FALSE(f.notice);
    }
}

TEST(ArrivalVehicleTest, ADepartureSendsTheLeaveRequestOnceRightAfterTheStopAndShowsTheLoadingNotice)
{
    const std::vector<VehicleFrame> frames = RunVehicle(-1, 400);
    EXPECT_FALSE(frames[0].hidden) << "the player boards at the stop";
    const int stop = StopFrame(frames);
    ASSERT_GT(stop, 0);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Stays at 1 from the frame after the stop to the end of the run, so neither a late
        // request nor a repeated one passes.
        EXPECT_EQ(frames[i].sent, int(i) > stop ? 1 : 0);
        if (int(i) > stop)
        {
            EXPECT_TRUE(frames[i].hidden);
        }
    }
    // Finds the first frame that is no longer busy, which is where the vehicle has gone.
    size_t left = 0;
    while (left < frames.size() && frames[left].busy)
        ++left;
    ASSERT_LT(left, frames.size());
    // Holds from x -59 on: (-59 + 58) * 2 is -2, while -58 gives 0 and fails.
    EXPECT_LT((frames[left].x + 58) * 2, 0) << "left of the camera at 0";
    // The notice has to appear in the very frame in which busy drops, not earlier.
    EXPECT_FALSE(frames[left - 1].notice);
    EXPECT_TRUE(frames[left].notice);
}
