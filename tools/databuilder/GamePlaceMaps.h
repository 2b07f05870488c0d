#pragma once
// The maps the world map's places lead to. The data builder writes a record of each into the
// game's map pack (GameResourcesBuilder.h), and the local game-server peer's own scenario enters
// the one a place asks for (tools/gamepeer/GamePeerPlay.h). Header only: the peer uses it without
// linking the builder.
//
// Each place map is generated: kGamePlaceMapHeight rows of its own width, its own floor graphic
// inside a wall (graphic 10), the entry point from the world map (graphic 133, tile code -1)
// across kGamePlaceMapEntryLength cells from (entryColumn, kGamePlaceMapEntryRow) and a door to
// map 0 (graphic 124) in the bottom row at kGamePlaceMapDoorColumn and the column after it, as
// map 26 has. Width and floor differ from map to map (and from map 26's floor, graphic 1), so
// that a screenshot tells them apart. The garden's map also holds the cells that lead to fishing
// and to the farm.

namespace DataBuilder
{
    // The map number (the game's 0-based map id; it loads record number + 1) each world-map
    // place enters, by place index, as the game's table GameScreen.PlaceMaps
    // (Game/Screens/GameScreen_Places.cs) gives it. Place 0 enters map 25, the login form's map
    // (record 26, made on its own); place 2 asks for the overview instead of entering its map.
    inline constexpr int kGameWorldPlaceMaps[] = {25, 1, 2, 3, 4, 5, 6};

    struct GamePlaceMap
    {
        int map;           // map number (record map + 1)
        int width;         // columns
        int floor;         // floor graphic (a plain one: tile code 80)
        int entryColumn;   // first column of the entry point
    };
    // The game's height of the maps its map table does not name (World.MapHeightOf).
    inline constexpr int kGamePlaceMapHeight = 8;
    inline constexpr int kGamePlaceMapEntryRow = 2;
    inline constexpr int kGamePlaceMapEntryLength = 2;
    inline constexpr int kGamePlaceMapDoorColumn = 3;
    inline constexpr int kGamePlaceMapWall = 10;
    // Every map of kGameWorldPlaceMaps but 25.
    inline constexpr GamePlaceMap kGamePlaceMaps[] = {
        {1, 26, 2, 6}, {2, 28, 3, 8}, {3, 30, 5, 10}, {4, 32, 6, 12}, {5, 34, 44, 14}, {6, 36, 48, 16},
    };

    // The garden's map (place 3's, the world map's first selected place) leads on to fishing and
    // to the farm: in its last floor row a fishing spot (graphic 97, tile code 54) and the farm's
    // entrance (graphic 135, tile code 24; it brings the player to the farm side, map 25, whose
    // own entrance opens the farm), right of its door, below the neighbour's place, where a walk
    // from the arrival does not cross the entry point (which leads back to the world map).
    inline constexpr int kGamePlaceMapOutingsMap = 3;
    inline constexpr int kGamePlaceMapOutingsRow = 6;
    inline constexpr int kGamePlaceMapFishingColumn = 14;
    inline constexpr int kGamePlaceMapFishingGraphic = 97;
    inline constexpr int kGamePlaceMapFarmColumn = 20;
    inline constexpr int kGamePlaceMapFarmGraphic = 135;

    // The place map of a map number, or null.
    constexpr const GamePlaceMap* FindGamePlaceMap(int map)
    {
        for (const GamePlaceMap& place : kGamePlaceMaps)
            if (place.map == map)
                return &place;
        return nullptr;
    }

    // Where the game puts a player who arrives from the world map (map pixels, 24 a cell): below
    // the middle of the entry point's run.
    constexpr int GamePlaceMapArrivalX(const GamePlaceMap& place)
    {
        return place.entryColumn * 24 + kGamePlaceMapEntryLength * 24 / 2;
    }
    constexpr int GamePlaceMapArrivalY() { return kGamePlaceMapEntryRow * 24 + 12 + 24; }
}
