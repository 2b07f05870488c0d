using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The map's tile grid and its record derivation, on the statics of World.
    public static class WorldMapProbe
    {
        static void Grid(short width, short height, sbyte[] codes)
        {
            World.mapWidth = width;
            World.mapHeight = height;
            World.tileCodes = codes;
            World.cellGraphics = codes == null ? null : new short[codes.Length];
        }

        // GetTileAt and GetTileIndex of each (x, y) pair on a 3 x 2 map whose codes are the cell
        // indexes + 10 (mode -1: before any map), then IsWalkableTile of code 79 in walk modes.
        public static int[] TileQueries(sbyte[] points, int before)
        {
            sbyte[] codes = new sbyte[6];
            for (int i = 0; i < codes.Length; i++)
                codes[i] = (sbyte)(10 + i);
            if (before != 0)
                Grid(0, 0, null);
            else
                Grid(3, 2, codes);
            List<int> result = new List<int>();
            for (int i = 0; i + 1 < points.Length; i += 2)
            {
                result.Add(World.GetTileAt(points[i], points[i + 1]));
                result.Add(World.GetTileIndex(points[i], points[i + 1]));
            }
            return result.ToArray();
        }

        // IsWalkableTile of one cell of code 79 with the player in each walk mode.
        public static int[] Walkable79(sbyte[] states)
        {
            Grid(1, 1, new sbyte[] { 79 });
            GameCharacter saved = GameSettings.Player;
            GameSettings.Player = new GameCharacter();
            int[] result = new int[states.Length];
            for (int i = 0; i < states.Length; i++)
            {
                GameSettings.Player.pairMode = states[i];
                // The character's state is not the walk mode: -5 there walks nothing.
                GameSettings.Player.state = -5;
                result[i] = World.IsWalkableTile(5, 5) ? 1 : 0;
            }
            GameSettings.Player = saved;
            return result;
        }

        // The codes from -125 to 127 for which predicate p (0 passable, 1 walk target, 2 stop) holds.
        public static int[] Members(int p)
        {
            World world = new World();
            List<int> result = new List<int>();
            for (int code = -125; code <= 127; code++)
            {
                bool member = p == 0 ? world.IsPassableCode(code) : p == 1 ? world.IsWalkTargetCode(code) : world.IsStopCode(code);
                if (member)
                    result.Add(code);
            }
            return result.ToArray();
        }

        // ParseMap of a record of graphics for map number n at height h: width, height, then the
        // codes and the graphics.
        public static int[] Parse(sbyte[] record, int height, int n)
        {
            World.mapHeight = (short)height;
            World.customMapId = -1;
            World.mapId = -1;
            World.decorations.Clear();
            new World().ParseMap(new DataStream(record), n, true);
            List<int> result = new List<int>();
            result.Add(World.mapWidth);
            result.Add(World.mapHeight);
            for (int i = 0; World.tileCodes != null && i < World.tileCodes.Length; i++)
                result.Add(World.tileCodes[i]);
            for (int i = 0; World.cellGraphics != null && i < World.cellGraphics.Length; i++)
                result.Add(World.cellGraphics[i]);
            return result.ToArray();
        }

        // StampFootprint of a shape of the kind with the offsets (dx, dy pairs) from the cell
        // (column, row) on a 4 x 3 floor map; the codes after it.
        public static int[] Stamp(int kind, int column, int row, sbyte[] offsets)
        {
            sbyte[] codes = new sbyte[12];
            for (int i = 0; i < codes.Length; i++)
                codes[i] = 80;
            Grid(4, 3, codes);
            MarkerEntry shape = new MarkerEntry();
            shape.value = (short)kind;
            for (int i = 0; i + 1 < offsets.Length; i += 2)
                shape.slots.Add(new SlotEntry(offsets[i], offsets[i + 1]));
            MapMarker marker = new MapMarker();
            marker.x = column;
            marker.y = row;
            World.StampFootprint(marker, shape);
            int[] result = new int[codes.Length];
            for (int i = 0; i < codes.Length; i++)
                result[i] = World.tileCodes[i];
            return result;
        }

        sealed class ConnectedTransport : INetTransport
        {
            public bool IsConnected() { return true; }
            public void SetListener(NetListener listener) { }
            public void Connect(string host, int port) { }
            public void Send(NetMessage message) { }
            public void Disconnect() { }
        }

        // ParseMap of one row of graphics on a connected transport, with a sky picture and a
        // player: the map texts' positions (x, y pairs), then -1000, then the codes, then -1000
        // and the vehicle's busy flag and stop point.
        public static int[] Labels(sbyte[] row, int n)
        {
            World.transport = new ConnectedTransport();
            if (UiComponent.Unit == 0)
                UiComponent.Unit = 1;
            World.skyImage = GameImage.Create(1, 1);
            GameCharacter saved = GameSettings.Player;
            GameSettings.Player = new GameCharacter();
            ArrivalVehicle.busy = 0;
            ArrivalVehicle.stopPoint = null;
            try
            {
                Parse(row, 1, n);
                List<int> result = new List<int>();
                for (int i = 0; i < World.decorations.Count(); i++)
                {
                    MapTextLabel label = World.decorations.Get(i) as MapTextLabel;
                    if (label != null)
                    {
                        result.Add(label.x);
                        result.Add(label.y);
                    }
                }
                result.Add(-1000);
                for (int i = 0; i < World.tileCodes.Length; i++)
                    result.Add(World.tileCodes[i]);
                result.Add(-1000);
                result.Add(ArrivalVehicle.busy);
                if (ArrivalVehicle.stopPoint != null)
                {
                    result.Add(ArrivalVehicle.stopPoint.X);
                    result.Add(ArrivalVehicle.stopPoint.Y);
                }
                return result.ToArray();
            }
            finally
            {
                World.transport = null;
                World.skyImage = null;
                GameSettings.Player = saved;
                ArrivalVehicle.busy = 0;
            }
        }

        // ParseMap of a 3 x 2 record of plain floor for map number n on a connected transport,
        // with one place "Harbour" whose points are the (column, row, map number) triples: the
        // place labels (x, y pairs), -1000, then the codes.
        public static int[] Places(int n, sbyte[] points)
        {
            World.transport = new ConnectedTransport();
            MapPlace place = new MapPlace();
            place.name = "Harbour";
            for (int i = 0; i + 2 < points.Length; i += 3)
                place.points.Add(new SlotEntry(points[i], points[i + 1], points[i + 2]));
            GameDataCache.mapPlaces = new ObjectList();
            GameDataCache.mapPlaces.Add(place);
            try
            {
                Parse(new sbyte[6], 2, n);
                // The labels' points in x order: the map record's decorations are depth-sorted
                // by y, so their list order says nothing about the places.
                List<MapTextLabel> labels = new List<MapTextLabel>();
                for (int i = 0; i < World.decorations.Count(); i++)
                {
                    MapTextLabel label = World.decorations.Get(i) as MapTextLabel;
                    if (label != null && label.text == "Harbour")
                        labels.Add(label);
                }
                labels.Sort((a, b) => a.x != b.x ? a.x.CompareTo(b.x) : a.y.CompareTo(b.y));
                List<int> result = new List<int>();
                foreach (MapTextLabel label in labels)
                {
                    result.Add(label.x);
                    result.Add(label.y);
                }
                result.Add(-1000);
                for (int i = 0; i < World.tileCodes.Length; i++)
                    result.Add(World.tileCodes[i]);
                return result.ToArray();
            }
            finally
            {
                World.transport = null;
                GameDataCache.mapPlaces = null;
            }
        }

        // The player's position after ParseMap of graphics (rows of the width) arriving from the
        // previous map id, with the farm's owner; then the map id after it.
        public static int[] Arrival(sbyte[] record, int height, int previous, int owner)
        {
            GameCharacter saved = GameSettings.Player;
            GameSettings.Player = new GameCharacter();
            GameSettings.Player.id = 5;
            GameSettings.Player.x = -7;
            GameSettings.Player.y = -7;
            FarmScreen.ownerId = owner;
            try
            {
                World.mapHeight = (short)height;
                World.customMapId = -1;
                World.mapId = previous;
                new World().ParseMap(new DataStream(record), 30, true);
                return new int[] { GameSettings.Player.x, GameSettings.Player.y, World.mapId };
            }
            finally
            {
                GameSettings.Player = saved;
                World.mapId = -1;
            }
        }

        // The x of each edge point of a row of graphic 102 cells on map number n, screen width w.
        public static int[] EdgePoints(int cells, int n, int screenWidth)
        {
            int savedWidth = GameController.ScreenWidth;
            GameController.ScreenWidth = screenWidth;
            Game.Areas.AreaBase.edgePoints.Clear();
            try
            {
                sbyte[] row = new sbyte[cells];
                for (int i = 0; i < cells; i++)
                    row[i] = 102;
                Parse(row, 1, n);
                List<int> result = new List<int>();
                for (int i = 0; i < Game.Areas.AreaBase.edgePoints.Count(); i++)
                {
                    SlotEntry point = (SlotEntry)Game.Areas.AreaBase.edgePoints.Get(i);
                    result.Add(point.X);
                    result.Add(point.Y);
                }
                return result.ToArray();
            }
            finally
            {
                GameController.ScreenWidth = savedWidth;
            }
        }

        // The codes of a row of graphics with the custom-map exit slots on or off.
        public static int[] Slots(sbyte[] row, int enabled)
        {
            World.customSlotsEnabled = enabled != 0;
            try
            {
                Parse(row, 1, 1);
                int[] result = new int[World.tileCodes.Length];
                for (int i = 0; i < result.Length; i++)
                    result[i] = World.tileCodes[i];
                return result;
            }
            finally
            {
                World.customSlotsEnabled = false;
            }
        }

        // A custom map of one row (sheet of n frames per column), entered by a player still
        // walking (state 1): the codes, -1000, the drawn graphics, -1000, the slots flag, -1000,
        // the player's walk state after.
        public static int[] Custom(sbyte[] row, int n)
        {
            World.mapWidth = (short)row.Length;
            World.mapHeight = 1;
            World.customMapId = 3;
            World.cellGraphics = new short[row.Length];
            for (int i = 0; i < row.Length; i++)
                World.cellGraphics[i] = row[i];
            GameScreen.mapNumber = 40;
            if (GameController.MessageBox == null)
                GameController.MessageBox = new MessageBox();
            GameCharacter walker = new GameCharacter();
            walker.state = 1;
            GameCharacter before = GameSettings.Player;
            GameSettings.Player = walker;
            try
            {
                new World().LoadCustomMap(n);
                List<int> result = new List<int>();
                for (int i = 0; i < World.tileCodes.Length; i++)
                    result.Add(World.tileCodes[i]);
                result.Add(-1000);
                for (int i = 0; i < World.cellGraphics.Length; i++)
                    result.Add(World.cellGraphics[i]);
                result.Add(-1000);
                result.Add(World.customSlotsEnabled ? 1 : 0);
                result.Add(-1000);
                result.Add(walker.state);
                return result.ToArray();
            }
            finally
            {
                GameSettings.Player = before;
                World.customMapId = -1;
                World.mapId = -1;
                World.customSlotsEnabled = false;
            }
        }
    }
}
