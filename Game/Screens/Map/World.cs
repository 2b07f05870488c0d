using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The state of the map the player is on. One instance (GameController.World) carries the
    // drawing and touch state of the map view; the tile grid, the lists and the selection are
    // statics that characters, areas, screens and message handlers read directly. Main thread only.
    //
    // Map positions are map pixels from the top-left corner, tileSize (24) to a cell; the cell of a
    // point is column x / 24 and row y / 24 (truncating toward zero), its index row x mapWidth +
    // column. The grid arrays are row-major, mapWidth x mapHeight entries.
    public partial class World
    {
        // 0-based id of the current map (the map number of requests and records is mapId + 1);
        // -1 until the first map is entered.
        public static int mapId = -1;
        // Map size in cells.
        public static short mapWidth;
        public static short mapHeight;
        // Cell size in map pixels.
        public static int tileSize = 24;
        // Tile code per cell (walking and triggers, see IsPassableCode); null before a map.
        public static sbyte[] tileCodes;
        // Graphic per cell: frame of tileSheet (numbered down each column), -1 nothing drawn.
        public static short[] cellGraphics;
        // The cell graphics, frames 24 x display scale square.
        public static SpriteSheet tileSheet;
        // Id of the custom map being shown; -1 on standard maps.
        public static int customMapId = -1;
        // The custom map shows the column labels of the map screen (set with the custom map).
        public static bool customLabels;
        // 1 at night, 0 by day.
        public static sbyte nightMode;
        // Map-wide effect kind given by the server, -1 none.
        public static sbyte mapEffect = -1;

        // Image elements, map texts and markers placed by the map record, in draw order.
        public static ObjectList decorations = new ObjectList();

        // The tile code at a map point; -2 outside the map (so -2 is never read from the grid).
        public static int GetTileAt(int x, int y)
        {
            int index = GetTileIndex(x, y);
            return index < 0 ? -2 : tileCodes[index];
        }

        // The cell index of a map point; -1 outside the map. A point with -24 < y < 0 reads the top
        // row: the division truncates toward zero.
        public static int GetTileIndex(int x, int y)
        {
            if (x < 0 || x >= mapWidth * tileSize)
                return -1;
            int index = (y / tileSize) * mapWidth + x / tileSize;
            return tileCodes == null || index < 0 || index >= tileCodes.Length ? -1 : index;
        }

        // Floor (80) and the second walkable code (51); while the player walks a tapped path
        // (walk mode -5) also the furniture codes 79, 92, 81 and 67.
        public static bool IsWalkableTile(int x, int y)
        {
            int code = GetTileAt(x, y);
            if (code == 80 || code == 51)
                return true;
            GameCharacter player = GameSettings.Player;
            return player != null && player.pairMode == -5 && (code == 79 || code == 92 || code == 81 || code == 67);
        }

        // A path may cross the code: request cells and the entry point (-125 ... -1), the doors and
        // the trigger cells.
        public bool IsPassableCode(int code)
        {
            if (code >= -125 && code <= -1)
                return true;
            if (code >= 0 && code <= 19)
                return true;
            switch (code)
            {
                case 21: case 24: case 25: case 51: case 52: case 53: case 56: case 57: case 58: case 59:
                case 62: case 63: case 64: case 68: case 69: case 70: case 71:
                case 72: case 73: case 74: case 75: case 76: case 77:
                    return true;
            }
            return false;
        }

        // A path may end on the code: the stop codes and the furniture reached only by tapping.
        public bool IsWalkTargetCode(int code)
        {
            return IsStopCode(code) || code == 67 || code == 79 || code == 81 || code == 92;
        }

        // Auto-walk does not start a step onto the code.
        public bool IsStopCode(int code)
        {
            if (code >= -125 && code <= -1)
                return true;
            switch (code)
            {
                case 27: case 28: case 29: case 54: case 55: case 71: case 78:
                case 83: case 84: case 85: case 86: case 87: case 89: case 93: case 94:
                    return true;
            }
            return false;
        }

        // tileCodes[row x mapWidth + column] == code.
        public static bool IsTileAt(int column, int row, short code)
        {
            return tileCodes[row * mapWidth + column] == code;
        }

        // Left and top pixel of a cell.
        public static int CellX(int index) { return (index % mapWidth) * tileSize; }
        public static int CellY(int index) { return (index / mapWidth) * tileSize; }

        // Both layers of a cell; callers pass indexes of the current map.
        public static void SetCell(int index, sbyte code, short graphic)
        {
            tileCodes[index] = code;
            cellGraphics[index] = graphic;
        }

        // The code and the default graphic: 43 in the top row, else 6.
        public static void SetCellWithDefaultGraphic(int index, sbyte code)
        {
            tileCodes[index] = code;
            cellGraphics[index] = (short)(index < mapWidth ? 43 : 6);
        }

        public static void SetTileAt(int column, int row, sbyte code)
        {
            tileCodes[row * mapWidth + column] = code;
        }
    }
}
