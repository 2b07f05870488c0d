// The map camera in a room (probe RoomCameraProbe): a room narrower than the screen is centred
// and stays centred every frame, whether or not the camera follows the player and whether or not
// the arrival of the map before was still running when the room was entered; a room wider than
// the screen keeps the view inside it.
#include "tests/Game/Controller/HostTestLevel.h"

#include <mono/metadata/object.h>

#include <sstream>
#include <string>

namespace RoomCameraCases
{
using RoomCameraTest = HostLevelTest;

std::string RoomCameraText(MonoObject* result)
{
    if (!result)
        return "<null>";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

// The probe's screen: 960 pixels wide, 48 pixels a cell (24 at display scale 2, zoom 1).
const int kRoomCameraScreen = 960, kRoomCameraCell = 48, kRoomCameraFrames = 40;
}

using namespace RoomCameraCases;

TEST_F(RoomCameraTest, ARoomNarrowerThanTheScreenStaysCentredEveryFrame)
{
    const struct
    {
        const char* name;
        int width, arrival, manual;
    } cases[] = {
        {"six cells, following the player", 6, 0, 0},
        {"six cells, placed by hand", 6, 0, 1},
        {"six cells entered while the arrival of the map before runs", 6, 1, 0},
        {"six cells entered while the arrival runs, placed by hand", 6, 1, 1},
        {"twelve cells entered while the arrival runs", 12, 1, 0},
        {"one cell entered while the arrival runs", 1, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = c.width, arrival = c.arrival, manual = c.manual, frames = kRoomCameraFrames;
        std::string raised;
        const std::string got = RoomCameraText(CallStatic(ProbeClass("RoomCameraProbe"), "Frames", {&width, &arrival, &manual, &frames}, &raised));
        ASSERT_EQ(raised, "");
        const int mapPixels = c.width * kRoomCameraCell;
        const std::string centred = std::to_string(-((kRoomCameraScreen - mapPixels) / 2));
        std::string expected = "x";
        for (int f = 0; f < kRoomCameraFrames; ++f)
            expected += " " + centred;
        expected += " | max " + std::to_string(mapPixels - kRoomCameraScreen) + " | arrival 0 free scroll False";
        EXPECT_EQ(got, expected);
    }
}

// A room wider than the screen: the view stays inside it (0 to max) and, with the player
// standing still, does not move; the arrival of the map before is over once the room is in.
TEST_F(RoomCameraTest, ARoomWiderThanTheScreenKeepsTheViewInside)
{
    for (int arrival : {0, 1})
    {
        SCOPED_TRACE(arrival ? "entered while the arrival runs" : "no arrival");
        int width = 30, running = arrival, manual = 0, frames = kRoomCameraFrames;
        std::string raised;
        const std::string got = RoomCameraText(CallStatic(ProbeClass("RoomCameraProbe"), "Frames", {&width, &running, &manual, &frames}, &raised));
        ASSERT_EQ(raised, "");
        const size_t bar = got.find(" | ");
        ASSERT_NE(bar, std::string::npos) << got;
        EXPECT_EQ(got.substr(bar), " | max " + std::to_string(30 * kRoomCameraCell - kRoomCameraScreen) + " | arrival 0 free scroll False");
        std::istringstream xs(got.substr(2, bar - 2));
        int first = 0, x = 0;
        ASSERT_TRUE(xs >> first) << got;
        EXPECT_GE(first, 0);
        EXPECT_LE(first, 30 * kRoomCameraCell - kRoomCameraScreen);
        while (xs >> x)
            EXPECT_EQ(x, first) << got;
    }
}
