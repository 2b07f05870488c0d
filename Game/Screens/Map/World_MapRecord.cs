using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The map record and the cell derivation. A map is stored as its graphics layer only, one
    // unsigned byte per cell, row-major, without a header: the height is the map's (8 unless the
    // map table says otherwise), the width the record length divided by it. ParseMap turns that
    // layer into the graphic drawn in each cell and the tile code, placing the decorations, door
    // labels, entry point and anchors on the way, and puts the player beside the door it came in by.
    public partial class World
    {
        // The custom maps' marker shapes and markers (set by the server's custom-map message).
        public static ObjectList markerShapes;
        public static ObjectList customMarkers;
        // The last request code -125 ... -3 sent (-1 none); the next map load copies it into
        // arrivalCode, the code a custom map is arrived at.
        public static int lastRequestCode = -1;
        public static int arrivalCode;
        // Set while a custom map has exit slots (its kind 14 cells).
        public static bool customSlotsEnabled;
        // The map's sky picture; the entry sequence runs only on maps that have one.
        public static GameImage skyImage;
        // The vehicle that brings the player onto the first map.
        public static ArrivalVehicle entrySequence = new ArrivalVehicle();

        // The connection whose state decides whether map texts are made: the shared transport, or
        // a test's.
        internal static INetTransport transport;
        // Derivations that failed and were logged (tests and the fuzz target read it).
        internal static int derivationFailures;

        internal static bool IsConnected()
        {
            return (transport ?? NetTransport.GetInstance()).IsConnected();
        }

        // The text of door labels and of the labels of kind 1.
        public const string DoorLabelText = "Door";
        public const string FixedLabelText = "Exit";

        // Derives both layers of map n (1-based) from its record, or only the codes from the
        // graphics already in cellGraphics when record is null. A failing step of the derivation
        // is logged and the placing, arrival and camera steps still run.
        public void ParseMap(DataStream record, int n, bool rebuildCodes)
        {
            if (record != null)
            {
                int height = mapHeight;
                int available = record.Available();
                if (height <= 0 || available / height > short.MaxValue)
                {
                    DebugLog.LogValue("Map " + n + ": a record of " + available + " bytes does not fit a map of height " + height + "; the map is left as it was");
                    return;
                }
            }
            try
            {
                DeriveCells(record, n, rebuildCodes);
            }
            catch (Exception failure)
            {
                derivationFailures++;
                DebugLog.LogValue("Map " + n + ": the cell derivation failed");
                DebugLog.LogException(failure);
            }
            PlaceRecordObjects(record, n);
            SortObjects(decorations);
            PlaceArrival();
            if (lastRequestCode != -1)
                arrivalCode = lastRequestCode;
            MapCamera.GetInstance().Reset(n);
            InitPathBuffers();
        }

        static sbyte[] recordBytes;

        void DeriveCells(DataStream record, int n, bool rebuildCodes)
        {
            if (record != null)
            {
                mapWidth = (short)(record.Available() / mapHeight);
                int cells = mapWidth * mapHeight;
                short[] graphics = new short[cells];
                if (rebuildCodes)
                    tileCodes = new sbyte[cells];
                // The record's bytes go through a buffer kept for the next record of the size.
                sbyte[] bytes = recordBytes != null && recordBytes.Length == cells ? recordBytes : new sbyte[cells];
                recordBytes = bytes;
                int read = record.ReadInto(bytes);
                if (read < cells)
                    DebugLog.LogValue("Map " + n + ": the record holds " + read + " of " + cells + " cells; the rest are floor");
                for (int i = 0; i < graphics.Length; i++)
                    graphics[i] = (short)(bytes[i] & 0xFF);
                cellGraphics = graphics;
            }
            CellDerivation derivation = new CellDerivation(this, n, record != null, rebuildCodes);
            short[] layer = cellGraphics;
            sbyte[] codes = tileCodes;
            sbyte[] counters = derivation.c;
            // The codes of the plain graphics on this map (all but the special ones): most cells
            // take theirs from the table, and the groups of 133 and 179 end there.
            sbyte[] plain = new sbyte[256];
            for (int g = 0; g < plain.Length; g++)
                plain[g] = (sbyte)BaseCodeOf(g, n - 1, 0);
            for (int cell = 0; cell < layer.Length; cell++)
            {
                int g = layer[cell];
                if (g >= 0 && g < 256 && !CellDerivation.IsSpecial[g])
                {
                    codes[cell] = plain[g];
                    counters[17] = 0;
                    counters[28] = 0;
                    continue;
                }
                derivation.Derive(cell);
            }
        }

        // The base code of a graphic: -4 floor and -5 obstacle appear on custom maps only, -3 and
        // -6 keep the code the cell has.
        internal static int BaseCodeOf(int g, int mapIdOfRecord, int current)
        {
            if (g == -4)
                return 80;
            if (g == -5)
                return 88;
            if (g == -3 || g == -6)
                return current;
            int code;
            if (g >= 114 && g <= 119)
                code = 80;
            else if (g == 67 || g == 85)
                code = 92;
            else if (g >= 20 && g <= 23)
                code = 79;
            else if (g < 7)
                code = 80;
            else
                code = 88;
            if (g >= 44 && g <= 55)
                code = 80;
            else if (g == 62 && mapIdOfRecord != 62)
                code = 56;
            else if (g == 111 || g == 112)
                code = 80;
            return code;
        }

        // Labels the run of equal graphics that starts at cell, for the first cell of a group only
        // (value 0): across a horizontal run at its middle, along a vertical run at its side.
        public void AddRunLabel(int cell, sbyte value, int kind)
        {
            if (value != 0)
                return;
            string text = kind == 1 ? FixedLabelText : DoorLabelText;
            short[] a = cellGraphics;
            int width = mapWidth;
            int x0 = CellX(cell), y0 = CellY(cell);
            int x, y;
            if (cell + 1 < a.Length && a[cell + 1] == a[cell])
            {
                int k = cell;
                while (k + 1 < a.Length && a[k + 1] == a[k])
                    k++;
                x = x0 + ((k - cell + 1) * 24) / 2;
                y = (customMapId == -1 ? y0 - 12 : y0 - 24) + (kind == 2 ? 12 : 0);
            }
            else if (cell + width < a.Length && a[cell + width] == a[cell])
            {
                int k = cell;
                while (k + width < a.Length && a[k + width] == a[k])
                    k += width;
                x = x0 + 3;
                y = y0 + (((k - cell) / width + 1) * 24) / 2;
            }
            else
                return;
            AddMapText(text, x, y);
        }

        // A text at a map point; map texts are made only while the server connection is up.
        public static void AddMapText(string text, int x, int y)
        {
            if (!IsConnected())
                return;
            decorations.Add(new MapTextLabel(text, x, y));
        }

        // An image element on standard maps; image numbers of 0 and below make a plain element.
        public static void AddDecoration(int image, int x, int y)
        {
            if (customMapId != -1)
                return;
            if (image > 0)
                decorations.Add(new ImageElement(image, x, y, 0, 0));
            else
                decorations.Add(new UiElement(image, x, y, 0, 0));
        }

        // An image element centred over the run of graphics that starts at cell, 20 pixels down.
        public static void AddCellDecoration(int image, int cell)
        {
            if (customMapId != -1)
                return;
            decorations.Add(new ImageElement(image, CellX(cell) + RunHalfWidth(cell, cellGraphics), CellY(cell) + 20, 0, 0));
        }

        // Half the pixel width of the run of equal values that starts at cell; 0 when the run
        // reaches the end of the array.
        public static int RunHalfWidth(int cell, short[] a)
        {
            for (int k = cell; k + 1 < a.Length; k++)
                if (a[k] != a[k + 1])
                    return ((k - cell + 1) * 24) / 2;
            return 0;
        }

        // The cell shows its right neighbour's graphic in column 0, else its left neighbour's; the
        // last cell of a map one cell wide has no neighbour and keeps its own.
        public void CopyNeighbourGraphic(int cell, short[] a)
        {
            if (cell % mapWidth != 0)
                a[cell] = a[cell - 1];
            else if (cell + 1 < a.Length)
                a[cell] = a[cell + 1];
        }

        // Where the player stands when arriving through the door at cell: beside the middle of a
        // horizontal run (below it, or above it in the last two rows), or beside a vertical run.
        // Null when the cell is on no run or a run reaches the end of the grid.
        public SlotEntry ArrivalPointFor(int cell)
        {
            sbyte[] codes = tileCodes;
            int width = mapWidth;
            int c = codes[cell];
            int x0 = CellX(cell), y0 = CellY(cell);
            if (cell + 1 < codes.Length && codes[cell + 1] == c)
            {
                int k = cell;
                while (true)
                {
                    if (k + 1 >= codes.Length)
                        return null;
                    if (codes[k + 1] != c)
                        break;
                    k++;
                }
                int row = cell / width;
                int y = row >= mapHeight - 2 ? y0 + 12 - 24 : y0 + 12 + 24;
                return new SlotEntry(x0 + ((k - cell + 1) * 24) / 2, y);
            }
            if (cell + width < codes.Length && codes[cell + width] == c)
            {
                int x = cell % width == 0 ? x0 + 12 + 24 : x0 + 12 - 24;
                int k = cell;
                while (true)
                {
                    if (k + width >= codes.Length)
                        return null;
                    if (codes[k + width] != c)
                        break;
                    k += width;
                }
                return new SlotEntry(x, y0 + (((k - cell) / width + 1) * 24) / 2);
            }
            return null;
        }

        void PlaceArrival()
        {
            int a = mapId;
            GameCharacter player = GameSettings.Player;
            if (a == 24 && (player == null || FarmScreen.ownerId != player.id))
            {
                mapId = 53;
                a = 53;
            }
            if (a != -1 && customMapId != -1)
                a = arrivalCode;
            sbyte[] codes = tileCodes;
            if (codes == null)
                return;
            for (int cell = 0; cell < codes.Length; cell++)
            {
                if (codes[cell] != a)
                    continue;
                SlotEntry point = mapWidth > 0 ? ArrivalPointFor(cell) : null;
                if (point != null && player != null)
                {
                    player.x = point.X;
                    player.y = point.Y;
                }
                return;
            }
        }

        // The markers of map n from the data cache, with their footprints in the tile codes.
        public void PlaceRecordObjects(DataStream record, int n)
        {
            ObjectList markers = GameDataCache.Placements;
            for (int i = 0; markers != null && i < markers.Count(); i++)
            {
                MapObjectPlacement placement = markers.Get(i) as MapObjectPlacement;
                if (placement == null || placement.number != n)
                    continue;
                MapMarker marker = new MapMarker();
                marker.x = placement.x;
                marker.y = placement.y;
                StampFootprint(marker, GameDataCache.GetInstance().FindEntry(placement.kindId));
                MapMarker placed = new MapMarker();
                placed.Init(1, placement.x * 24, placement.y * 24, placement.extra, placement.kindId);
                decorations.Add(placed);
            }
            // The named places' cells of map n become code 83 and carry the place's name (a
            // point outside the grid keeps only its name).
            ObjectList places = GameDataCache.mapPlaces;
            for (int i = 0; places != null && i < places.Count(); i++)
            {
                MapPlace place = places.Get(i) as MapPlace;
                for (int j = 0; place != null && place.points != null && j < place.points.Count(); j++)
                {
                    SlotEntry point = place.points.Get(j) as SlotEntry;
                    if (point == null || point.Value != n)
                        continue;
                    if (point.X >= 0 && point.X < mapWidth && point.Y >= 0 && point.Y < mapHeight)
                        tileCodes[point.Y * mapWidth + point.X] = 83;
                    AddMapText(place.name, point.X * 24 + 12, point.Y * 24 + 12);
                }
            }
        }

        // Writes the shape's footprint code (88, 79 or 67 for kinds 0, 1, 2) into the cells the
        // shape covers from the marker's cell (its x and y in cells). Cells outside the grid are
        // skipped: the server places markers near the edges, and a cut footprint must neither
        // fail the derivation nor wrap onto the next row.
        public static void StampFootprint(MapMarker marker, MarkerEntry shape)
        {
            if (shape == null || tileCodes == null)
                return;
            sbyte code = FootprintCode(shape.value);
            for (int i = 0; i < shape.slots.Count(); i++)
            {
                SlotEntry offset = shape.slots.Get(i) as SlotEntry;
                if (offset == null)
                    continue;
                int column = marker.x + offset.X;
                int row = marker.y + offset.Y;
                if (column < 0 || column >= mapWidth || row < 0 || row * mapWidth + column >= tileCodes.Length)
                    continue;
                tileCodes[row * mapWidth + column] = code;
            }
        }

        static sbyte FootprintCode(int kind)
        {
            switch (kind)
            {
                case 0: return 88;
                case 1: return 79;
                case 2: return 67;
            }
            // A kind the shapes do not have: as the derivation's default for what is not floor.
            return 88;
        }

        public static MarkerEntry FindMarkerShape(short id)
        {
            for (int i = 0; markerShapes != null && i < markerShapes.Count(); i++)
            {
                MarkerEntry shape = markerShapes.Get(i) as MarkerEntry;
                if (shape != null && shape.id == id)
                    return shape;
            }
            return null;
        }
    }
}
