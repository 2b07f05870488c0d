// The popup menu's strip over the map (probe PopupStripProbe), at display scale 1 on a 320 x 240
// screen: it stands above the player, height (40 + 8 / 2 = 44) and twice the margin (8) over the
// player's point less the camera; on the farm screen the player's point is taken at the map
// zoom, elsewhere unzoomed; a zoom of exactly 2 lifts it 20 more; it never goes above the margin
// plus 10 plus the line height of kind 3 (8 + 10 + 12 = 30).
#include "tests/Game/Screens/ScreensFrameTest.h"

using PopupStripTest = ScreensFrameTest;

TEST_F(PopupStripTest, TheStripStandsAbovePlayerAtTheFarmsMapZoom)
{
    const struct
    {
        const char* name;
        int farm, zoomTenths, playerY, cameraY, expected;
    } cases[] = {
        {"another screen, zoom 1", 0, 10, 150, 10, 150 - 10 - 44 - 16},
        {"another screen ignores the zoom", 0, 15, 150, 10, 150 - 10 - 44 - 16},
        {"the farm, zoom 1", 1, 10, 150, 10, 150 - 10 - 44 - 16},
        {"the farm at zoom 1.5", 1, 15, 150, 10, 225 - 10 - 44 - 16},
        {"the farm at zoom 2 lifts 20 more", 1, 20, 150, 10, 300 - 10 - 44 - 16 - 20},
        {"another screen at zoom 2 lifts 20 too", 0, 20, 150, 10, 150 - 10 - 44 - 16 - 20},
        {"never above the top limit", 1, 15, 40, 10, 30},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int farm = c.farm, zoom = c.zoomTenths, playerY = c.playerY, cameraY = c.cameraY;
        std::string raised;
        MonoObject* result = CallStatic(ProbeClass("PopupStripProbe"), "Place", {&farm, &zoom, &playerY, &cameraY}, &raised);
        ASSERT_EQ(raised, "");
        EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(result)), c.expected);
    }
}
