using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the map state: the size the zoom clamps the camera to and the saved position
    // the map entry request sends. The screens issue replaces it.
    public class World
    {
        public const int TileSize = 24;
        // Width of the current map in tiles; 0 before a map is entered.
        public static short WidthTiles;
        // The player's saved map position (32-bit; the map entry request sends the low 16 bits).
        public static int savedX;
        public static int savedY;

        // The current map's code (-1 none) and the two that follow it.
        public static int mapCode = -1;
        public static int nextMapCode;
        public static int nextArea;

        public World()
        {
            StandInLog.Call("World created");
        }

        public void SetTileImage(sbyte kind, sbyte[] bytes) { StandInValues.Call("World.SetTileImage", kind, bytes.Length + " bytes"); }
        public void StartEffect(sbyte kind) { StandInValues.Call("World.StartEffect", kind); }

        public void EnterMap(int code, int b)
        {
            StandInValues.Call("World.EnterMap", code, b);
            mapCode = code;
        }
    }
}
