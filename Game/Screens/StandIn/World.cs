using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the map state: the size the zoom clamps the camera to and the saved position
    // the map entry request sends. The screens issue replaces it.
    public partial class World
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
        // Height of the current map in tiles; 0 before a map is entered.
        public static int HeightTiles { get { return Tiles == null || WidthTiles <= 0 ? 0 : Tiles.Length / WidthTiles; } }
        // The current map's tile codes, row-major, WidthTiles to a row (80 floor, 51 walkable,
        // 90 an occupied seat); null before a map is entered.
        public static sbyte[] Tiles;
        // The tiles the map was built with (16-bit each): which seat an occupied tile was.
        public static short[] BaseTiles;
        // The map's tile pictures, numbered down each column (PickBackgroundColour).
        public static SpriteSheet TileSheet;
        // The map's objects; the characters among them are found by id.
        public static ObjectList Objects = new ObjectList();
        public static GameCharacter SelectedCharacter;
        // -1 while no map effect runs.
        public static int EffectSlot = -1;

        public static GameCharacter FindCharacterById(int id)
        {
            for (int i = 0; i < Objects.Count(); i++)
            {
                GameCharacter character = Objects.Get(i) as GameCharacter;
                if (character != null && character.id == id)
                    return character;
            }
            return null;
        }

        public static void RemoveObject(object value)
        {
            StandInValues.Call("World.RemoveObject", value);
            Objects.Remove(value);
        }

        // Runs the trigger of the tile under a point; not 0 when one ran. The stand-in has none.
        public static sbyte HandleTileTrigger(int x, int y)
        {
            StandInValues.Call("World.HandleTileTrigger", x, y);
            return 0;
        }

        // The tile code at a map pixel; -2 outside the map.
        public static int GetTileAt(int x, int y)
        {
            int index = GetTileIndex(x, y);
            return index < 0 ? -2 : Tiles[index];
        }

        // The index of a map pixel's tile in Tiles; -1 outside the map.
        public static int GetTileIndex(int x, int y)
        {
            if (Tiles == null || x < 0 || x >= WidthTiles * TileSize)
                return -1;
            int index = (y / TileSize) * WidthTiles + x / TileSize;
            return index < 0 || index >= Tiles.Length ? -1 : index;
        }

        // Floor (80) and walkable tiles (51); while the player walks a tapped path (state -5) also
        // the seats 67, 79, 81 and 92.
        public static bool IsWalkableTile(int x, int y)
        {
            int code = GetTileAt(x, y);
            if (code == 80 || code == 51)
                return true;
            GameCharacter player = GameSettings.Player;
            return player != null && player.state == -5 && (code == 67 || code == 79 || code == 81 || code == 92);
        }

        public World()
        {
            StandInLog.Call("World created");
        }

        public void SetTileImage(sbyte kind, sbyte[] bytes) { StandInValues.Call("World.SetTileImage", kind, bytes.Length + " bytes"); }

        public void EnterMap(int code, int b)
        {
            StandInValues.Call("World.EnterMap", code, b);
            mapCode = code;
        }
    }
}
