using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the rest of the map state: the saved position the map entry request sends and
    // the server's map changes. Their issues replace it; the tile grid, the map record, the
    // loading, the objects, the painting and the tile triggers are real (Screens/Map).
    public partial class World
    {
        // The player's saved map position (32-bit; the map entry request sends the low 16 bits);
        // -1 while no exit saved one (the map entry onto map 10 puts the player back there).
        public static int savedX = -1;
        public static int savedY = -1;

        // The two map codes that follow the current one.
        public static int nextMapCode;
        public static int nextArea;

        public void EnterMap(int code, int b)
        {
            StandInValues.Call("World.EnterMap", code, b);
            mapId = code;
        }
    }
}
