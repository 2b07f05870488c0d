// The maps the world map's places lead to, entered by the game's own map load (probe
// PlaceMapProbe) from the Data folder's map pack, which the data builder writes
// (tools/databuilder/GamePlaceMaps.h): every place of the game's table finds its record, of the
// builder's size, with the player at the entry point and a floor of its own.
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/GamePlaceMaps.h"
#include "tools/databuilder/GameResourcesBuilder.h"

#include <iterator>
#include <set>
#include <vector>

namespace
{
using PlaceMapTest = ScreensFrameTest;

struct EnteredPlaceMap
{
    int map, found, width, height, x, y, floor, floorCode;
};

std::vector<EnteredPlaceMap> EnterEachPlaceMap()
{
    const std::vector<int32_t> numbers = IntArray(CallStatic(ProbeClass("PlaceMapProbe"), "EnterEachPlace", {}));
    std::vector<EnteredPlaceMap> maps;
    EXPECT_EQ(numbers.size() % 8, 0u);
    for (size_t i = 0; i + 8 <= numbers.size(); i += 8)
        maps.push_back({numbers[i], numbers[i + 1], numbers[i + 2], numbers[i + 3], numbers[i + 4], numbers[i + 5], numbers[i + 6], numbers[i + 7]});
    return maps;
}
}

TEST_F(PlaceMapTest, EveryPlaceOfTheWorldMapEntersAMapOfItsOwn)
{
    using namespace DataBuilder;
    LogCapture log;
    const std::vector<EnteredPlaceMap> maps = EnterEachPlaceMap();
    // The builder's copy of the game's table is the game's table.
    std::vector<int> gameTable;
    for (const EnteredPlaceMap& map : maps)
        gameTable.push_back(map.map);
    EXPECT_EQ(gameTable, std::vector<int>(std::begin(kGameWorldPlaceMaps), std::end(kGameWorldPlaceMaps)));

    std::set<int> floors;
    for (const EnteredPlaceMap& map : maps)
    {
        SCOPED_TRACE("map " + std::to_string(map.map));
        ASSERT_EQ(map.found, 1) << "the pack holds record " << map.map + 1;
        int width = kGameMap26Width, height = kGameMap26Height;
        int x = kGameMap26EntryColumn * 24 + kGameMap26EntryLength * 24 / 2, y = kGameMap26EntryRow * 24 + 12 + 24;
        if (map.map != 25)
        {
            const GamePlaceMap* place = FindGamePlaceMap(map.map);
            ASSERT_NE(place, nullptr);
            width = place->width;
            height = kGamePlaceMapHeight;
            x = GamePlaceMapArrivalX(*place);
            y = GamePlaceMapArrivalY();
        }
        EXPECT_EQ(map.width, width);
        EXPECT_EQ(map.height, height);
        EXPECT_EQ((std::vector<int>{map.x, map.y}), (std::vector<int>{x, y})) << "the player arrives at the entry point";
        EXPECT_EQ(map.floorCode, 80) << "walkable floor";
        floors.insert(map.floor);
    }
    EXPECT_EQ(floors.size(), maps.size()) << "each map its own floor graphic";
    EXPECT_FALSE(log.Contains("no record"));
}
