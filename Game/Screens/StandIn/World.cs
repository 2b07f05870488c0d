using Game.UI;

namespace Game.Screens
{
    // Stand-in of the map state: the size the zoom clamps the camera to. The screens issue
    // replaces it.
    public class World
    {
        public const int TileSize = 24;
        // Width of the current map in tiles; 0 before a map is entered.
        public static short WidthTiles;

        public World()
        {
            StandInLog.Call("World created");
        }
    }
}
