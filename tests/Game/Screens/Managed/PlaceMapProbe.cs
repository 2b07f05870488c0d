using System.Collections.Generic;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // The maps the world map's places lead to, as the game enters them from the world map: for
    // each place of the game's own table (GameScreen.PlaceMaps), World.LoadMap of its map from
    // the Data folder's map pack, arriving from the world map (map id -1).
    public static class PlaceMapProbe
    {
        // Per place, eight numbers: the map number, 1 when the pack holds its record (else 0 and
        // the rest -1), the width and height the load derived, where the player arrived (x, y),
        // and the graphic and tile code of cell (1, 1), inside the wall.
        public static int[] EnterEachPlace()
        {
            List<int> result = new List<int>();
            foreach (sbyte map in GameScreen.PlaceMaps)
            {
                MapLiveProbe.Setup(2, 2);
                GameCharacter player = GameSettings.Player;
                player.SetPosition(-1, -1);
                World.mapId = -1;
                result.Add(map);
                if (World.OpenMapRecord(map + 1) == null)
                {
                    result.AddRange(new int[] { 0, -1, -1, -1, -1, -1, -1 });
                    continue;
                }
                GameController.World.LoadMap(map + 1, false);
                ArrivalVehicle.busy = 0;
                result.Add(1);
                result.Add(World.mapWidth);
                result.Add(World.mapHeight);
                result.Add(player.x);
                result.Add(player.y);
                int inside = World.mapWidth + 1;
                result.Add(World.cellGraphics[inside]);
                result.Add(World.tileCodes[inside]);
            }
            return result.ToArray();
        }
    }
}
