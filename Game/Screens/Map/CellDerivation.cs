using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // One run of the map's cell derivation (World.ParseMap): the counters that make a group act on
    // its first cell only (c0 ... c29, d0 ... d12, signed bytes, 0 at start) and the special
    // graphics that override a cell's base code. Lives for one ParseMap call.
    sealed class CellDerivation
    {
        readonly World world;
        readonly int n;
        readonly int id;
        readonly bool rebuildCodes;
        // The graphics 0 ... 255 that Derive handles as special (the others take their base code
        // and end the groups of 133 and 179).
        internal static readonly bool[] IsSpecial = SpecialGraphics();

        static bool[] SpecialGraphics()
        {
            bool[] special = new bool[256];
            int[] single = { 24, 25, 26, 27, 28, 63, 65, 68, 69, 97, 98, 102, 110 };
            foreach (int g in single)
                special[g] = true;
            for (int g = 121; g <= 182; g++)
                special[g] = g != 140 && g != 148 && (g < 162 || g > 165);
            return special;
        }

        internal readonly sbyte[] c = new sbyte[30];
        readonly sbyte[] d = new sbyte[13];
        // The layers and width for the whole run (read once: the statics cost a lookup each).
        readonly short[] graphics;
        readonly sbyte[] codes;
        readonly int width;
        // Without a record in game mode 11 only the base codes are derived.
        readonly bool baseCodesOnly;

        public CellDerivation(World world, int n, bool hasRecord, bool rebuildCodes)
        {
            this.world = world;
            this.n = n;
            id = n - 1;
            this.rebuildCodes = rebuildCodes;
            graphics = World.cellGraphics;
            codes = World.tileCodes;
            width = World.mapWidth;
            baseCodesOnly = !hasRecord && GameSettings.GameMode == 11;
        }

        // The label of the run at cell with counter i, then the counter increased.
        void Label(int cell, sbyte[] counters, int i, int kind)
        {
            world.AddRunLabel(cell, counters[i], kind);
            counters[i]++;
        }

        // True for the first cell of group i; the counter is increased either way.
        bool First(int i)
        {
            bool first = c[i] == 0;
            c[i]++;
            return first;
        }

        // The graphic of the cell one row lower; the cell keeps its own in the bottom row.
        short Below(int cell, short own)
        {
            int below = cell + width;
            return below < graphics.Length ? graphics[below] : own;
        }

        short DefaultDoorGraphic(int cell) { return (short)(cell < width ? 43 : 6); }

        public void Derive(int cell)
        {
            int g = graphics[cell];
            int code = World.BaseCodeOf(g, id, codes[cell]);
            codes[cell] = (sbyte)code;
            if (baseCodesOnly)
                return;
            if (g < 24)
            {
                // Nothing below 24 is special but -1.
                if (g == -1)
                    codes[cell] = 88;
                else
                {
                    c[17] = 0;
                    c[28] = 0;
                }
                return;
            }
            int col = cell % width, row = cell / width;
            int x0 = col * 24, y0 = row * 24;
            short newG = (short)g;
            bool ordinary = false;
            switch (g)
            {
                case -1: code = 88; break;
                case 24: case 25: case 26:
                    if (rebuildCodes)
                        World.AddDecoration(845, x0 + 11 + (UiComponent.Unit == 2 ? 1 : 0), y0);
                    break;
                case 27:
                    if (rebuildCodes)
                        World.AddDecoration(844, x0 + 11, y0 + 1);
                    break;
                case 28:
                    if (rebuildCodes)
                    {
                        if (!World.IsConnected())
                            newG = 4;
                        else
                            World.AddDecoration(0, x0 + 12, y0 + 22);
                    }
                    break;
                case 63: case 65:
                    if (id != 10 && id != 19)
                    {
                        code = 27;
                        Label(cell, c, 14, 0);
                    }
                    break;
                case 68: case 69:
                    if (id != 10 && id != 19 && World.customSlotsEnabled)
                    {
                        int i = g == 68 ? 29 : 18;
                        code = 72 + c[i];
                        c[i]++;
                    }
                    break;
                case 97: code = 54; break;
                case 98:
                    code = 29;
                    World.AddCellDecoration(846, cell);
                    if (id == 10 || id == 19)
                        newG = 56;
                    break;
                case 102:
                    code = 92;
                    AreaBase.spawnPoints.Add(new SlotEntry(x0 + 12, y0 + 24));
                    AreaBase.edgePoints.Add(EdgePoint(y0));
                    c[19]++;
                    break;
                case 110:
                    FarmScreen.ownerNameAnchor = new SlotEntry(x0 - 16, y0 - 2);
                    World.AddDecoration(847, x0 + 11, y0);
                    break;
                case 121:
                    if (First(25)) { World.AddDecoration(830, x0 + 48, y0 + 22); world.AddRunLabel(cell, 0, 2); }
                    code = 10; newG = 96;
                    break;
                case 122:
                    if (First(0)) { World.AddCellDecoration(828, cell); world.AddRunLabel(cell, 0, 2); }
                    code = 55; newG = Below(cell, 5);
                    break;
                case 123: case 154:
                    if (First(1)) { World.AddCellDecoration(id == 17 ? 836 : 829, cell); world.AddRunLabel(cell, 0, 2); }
                    code = g == 123 ? 57 : 62; newG = 96;
                    break;
                case 124: case 125: case 126: case 127: case 128: case 129: case 130: case 131: case 132:
                    Label(cell, d, g - 124, 0);
                    code = g - 124; newG = DefaultDoorGraphic(cell);
                    break;
                case 133:
                    code = -1;
                    Label(cell, c, 17, 0);
                    // Only the first entry point starts the sequence; a later one must not move
                    // the stop point of the vehicle already on its way.
                    if (World.mapId == -1 && n != 21 && World.skyImage != null && ArrivalVehicle.busy == 0)
                    {
                        ArrivalVehicle.stopPoint = new SlotEntry(x0 + 12, y0 - 12);
                        World.entrySequence.Start(1);
                    }
                    world.CopyNeighbourGraphic(cell, graphics);
                    newG = graphics[cell];
                    break;
                case 134:
                    Label(cell, c, 15, 0);
                    c[15]++;
                    code = 25; newG = 55;
                    break;
                case 135:
                    if (First(3)) { World.AddCellDecoration(840, cell); world.AddRunLabel(cell, 0, 0); }
                    code = 24; newG = Below(cell, 5);
                    break;
                case 136:
                    code = 80; newG = 4;
                    SlotEntry[] plots = FarmScreen.instance == null ? null : FarmScreen.instance.plots;
                    if (plots != null && c[9] >= 0 && c[9] < plots.Length)
                        plots[c[9]] = new SlotEntry(col, row);
                    c[9]++;
                    break;
                case 137:
                    if (First(2)) { World.AddCellDecoration(831, cell); world.AddRunLabel(cell, 0, 2); }
                    code = 52; newG = Below(cell, 51);
                    break;
                case 138:
                    if (First(4)) { World.AddCellDecoration(841, cell); world.AddRunLabel(cell, 0, 2); }
                    code = 53; newG = 5;
                    break;
                case 139:
                    Label(cell, c, 16, 0);
                    code = id == 19 || (id == 57 && World.mapId == 17) ? 17 : 9; newG = -1;
                    break;
                case 141: case 155:
                    if (First(5)) { World.AddCellDecoration(832, cell); world.AddRunLabel(cell, 0, 2); }
                    code = g == 141 ? 58 : 63; newG = 96;
                    break;
                case 142: case 156:
                    if (First(6)) { World.AddDecoration(833, x0 + 48, y0 + 22); world.AddRunLabel(cell, 0, 2); }
                    code = g == 142 ? 59 : 64; newG = 96;
                    break;
                case 143:
                    if (First(7)) { World.AddCellDecoration(834, cell); world.AddRunLabel(cell, 0, 2); }
                    code = 28; newG = 4;
                    break;
                case 144:
                    if (First(24)) World.AddCellDecoration(842, cell);
                    code = 93; newG = (short)(n == 26 ? 4 : 0);
                    break;
                case 145: code = 78; newG = 0; c[26]++; break;
                case 146:
                    if (First(8)) World.AddCellDecoration(835, cell);
                    code = 81; newG = (short)(id == 25 ? 55 : 0);
                    break;
                case 147:
                    Label(cell, c, 20, 0);
                    code = 11; newG = DefaultDoorGraphic(cell);
                    break;
                case 149:
                    code = 80; newG = 55;
                    if (FieldEntity.SpotCount > 0)
                    {
                        code = 84; newG = 112;
                        World.AddDecoration(-5, x0 + 12, y0 + 12);
                        FieldEntity.CollectPoint = new SlotEntry(x0 + 12, y0 + 12);
                    }
                    break;
                case 150:
                    code = 80; newG = 5;
                    if (GuardEntity.Count > 0)
                    {
                        code = 85;
                        World.AddDecoration(-6, x0 + 12, y0 + 12);
                        GuardEntity.CollectPoint = new SlotEntry(x0 + 12, y0 + 12);
                    }
                    break;
                case 151:
                    code = 80; newG = 111;
                    FieldEntity.TroughAnchor = new SlotEntry(x0 + 12, y0 + 12);
                    break;
                case 152:
                    code = 80; newG = 5;
                    if (FollowerActor.Count > 0)
                        FollowerActor.TroughAnchor = new SlotEntry(x0 + 12, y0 + 12);
                    break;
                case 153:
                    code = 89;
                    newG = (short)(id == 25 ? 5 : id == 10 || id == 19 ? 47 : id == 13 ? 0 : 4);
                    World.AddCellDecoration(848, cell);
                    break;
                case 157:
                    Label(cell, c, 16, 0);
                    code = 12; newG = -1;
                    break;
                case 158: case 159: case 160: case 161:
                    Label(cell, d, g - 149, 0);
                    code = g - 145;
                    newG = (short)(g == 158 ? 6 : g == 161 ? 43 : 0);
                    break;
                case 166:
                    code = 88; newG = 96;
                    if (c[21] % 3 == 0) World.AddDecoration(836, x0 + 37, y0 + 24);
                    c[21]++;
                    break;
                case 167:
                    code = 88; newG = 96;
                    if (c[22] % 4 == 0) World.AddDecoration(837, x0 + 48, y0 + 24);
                    c[22]++;
                    break;
                case 168:
                    code = 88; newG = 96;
                    if (c[23] % 4 == 0) World.AddDecoration(838, x0 + 48, y0 + 24);
                    c[23]++;
                    break;
                case 169: case 170: case 171:
                    Label(cell, c, g - 159, 0);
                    code = g - 101; newG = 96;
                    break;
                case 172:
                    if (First(25)) { World.AddDecoration(830, x0 + 24, y0 + 22); world.AddRunLabel(cell, 0, 2); }
                    code = 19; newG = 96;
                    break;
                case 173:
                    if (First(12)) { world.AddRunLabel(cell, 0, 2); World.AddCellDecoration(837, cell); }
                    code = 18; newG = 96;
                    break;
                case 174:
                    Label(cell, c, 12, 0);
                    code = 17; newG = 77;
                    break;
                case 175:
                    if (First(27)) World.AddMapText(World.DoorLabelText, x0 + 12, y0 + 12);
                    code = 56; newG = 46;
                    break;
                case 176:
                    FarmScreen.rightAnchor = new SlotEntry(x0, y0);
                    code = 80; newG = 39;
                    break;
                case 177:
                    DebugLog.LogValue("Map " + n + ": the farm's left anchor at cell " + cell);
                    FarmScreen.leftAnchor = new SlotEntry(x0 + 24, y0 + 24);
                    code = 88; newG = 13;
                    break;
                case 178: code = 72 + c[18]; break;
                case 179:
                    if (n == 18)
                    {
                        if (c[28] == 1) World.AddDecoration(975, x0 + 24, y0 + 24);
                        code = 71; newG = 43;
                        if (c[28] == 2) World.AddMapText(World.DoorLabelText, x0, y0 + 25);
                    }
                    else
                    {
                        Label(cell, c, 28, 0);
                        code = 71; newG = 47;
                    }
                    c[28]++;
                    break;
                case 180: c[13]++; code = 88; newG = 17; break;
                case 181: case 182: code = 80; newG = 4; break;
                default: ordinary = true; break;
            }
            if (ordinary)
            {
                c[17] = 0;
                c[28] = 0;
            }
            codes[cell] = (sbyte)code;
            graphics[cell] = newG;
        }

        // Edge point of graphic 102: at the left edge (or left of it, when the map is narrower
        // than the screen, by half the difference), moved to the right edge for the map's
        // right-hand spawn groups.
        SlotEntry EdgePoint(int y0)
        {
            int mapPixels = width * 24;
            int left = 0, right = mapPixels;
            if (mapPixels < GameController.ScreenWidth)
            {
                left = -((GameController.ScreenWidth - mapPixels) / 2);
                right = mapPixels - left;
            }
            int group = c[19];
            bool toRight = n == 66 ? group == 2 || group == 4 : n == 62 ? group == 1 || group == 3 : group == 1;
            return new SlotEntry(toRight ? right : left, y0 + 24);
        }
    }
}
