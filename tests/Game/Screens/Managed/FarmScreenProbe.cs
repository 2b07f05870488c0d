using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using Game.Areas;
using MirelEngine;

namespace GameTests
{
    // The farm screen on the statics of World, FarmScreen and the farm animals, on a screen of
    // 320 x 240 at display scale 1: every request the game builds is recorded (command and body
    // in hex) and every message-box text noted. Each case answers one line of text.
    public static class FarmScreenProbe
    {
        sealed class FarmRecorder : INetTransport
        {
            public readonly List<string> sent = new List<string>();
            public bool IsConnected() { return false; }
            public void SetListener(NetListener l) { }
            public void Connect(string host, int port) { }
            public void Send(NetMessage message) { sent.Add(message.Command + ":" + FarmHex(message.GetBodyBytes())); }
            public void Disconnect() { }
        }

        static string FarmHex(sbyte[] bytes)
        {
            StringBuilder text = new StringBuilder();
            foreach (sbyte b in bytes)
                text.Append(' ').Append(((byte)b).ToString("X2"));
            return text.ToString();
        }

        static FarmRecorder recorder;
        static readonly List<string> messages = new List<string>();
        static long now;
        public const int PlayerId = 7;

        static void SetInstance(Type type, object value)
        {
            type.GetField("instance", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, value);
        }

        // The player at (x, y) on a plain map, the farm screen fresh, the clock at 1000 s.
        static GameCharacter Setup()
        {
            UiComponent.Unit = 1;
            UiComponent.Zoom = 1f;
            MapObject.scale = 1;
            GameController.ScreenWidth = 320;
            GameController.ScreenHeight = 240;
            GameController.CenterX = 160;
            GameController.TopOffset = 0;
            GameController.ResourceSet = 0;
            GameController.PopupMenu = new PopupMenu();
            GameController.MessageBox = new MessageBox();
            GameController.TutorialFlag = false;
            GameController.Guide = null;
            GameController.FloatingTexts.Clear();
            messages.Clear();
            MessageBox.Observer = text => { if (text.StartsWith("MessageBox.Show")) messages.Add(text); };
            recorder = new FarmRecorder();
            SetInstance(typeof(ItemRequests), new ItemRequests(recorder));
            SetInstance(typeof(ListRequests), new ListRequests(recorder));
            SetInstance(typeof(GameRequests), new GameRequests(recorder));
            FarmScreen.itemRequests = null;
            FarmScreen.gameRequests = null;
            now = 1000000;
            FarmScreen.clock = () => now;
            World.mapId = 0;
            World.mapWidth = 30;
            World.mapHeight = 8;
            World.tileCodes = new sbyte[30 * 8];
            World.cellGraphics = new short[30 * 8];
            World.ClearAllLists();
            World.selectedObject = null;
            World.selectionMarkerImage = null;
            if (GameController.World == null)
                GameController.World = new World();
            MapCamera.instance = new MapCamera();
            MapCamera.manual = false;
            GameCharacter player = new GameCharacter();
            player.id = PlayerId;
            player.SetName("Farmer");
            player.SetPosition(100, 100);
            GameSettings.Player = player;
            FarmScreen.instance = null;
            FarmScreen.ownerId = PlayerId;
            FarmScreen.cells = null;
            FarmScreen.animals = new ObjectList();
            FarmScreen.items = new ObjectList();
            FarmScreen.seeds = new ObjectList();
            FarmScreen.workKind = -1;
            FarmScreen.workItemId = -1;
            FarmScreen.markRun = FarmScreen.lastMarked = -1;
            FarmScreen.tourActive = false;
            FarmScreen.cellPressed = false;
            FarmScreen.cursor = new SlotEntry(0, 0);
            FarmScreen.leftAnchor = FarmScreen.rightAnchor = FarmScreen.ownerNameAnchor = null;
            FarmScreen.toolSheet = null;
            FarmScreen.plotSignImage = null;
            GuardEntity.Count = 0;
            GuardEntity.ChaseVisitors = 0;
            GuardEntity.WarningShown = 0;
            FollowerActor.Count = 0;
            FieldEntity.Count = 0;
            DataTables.Items = new MapObjectType[0];
            DataTables.TableRecords = new ObjectList();
            DataTables.IconRefs = new ObjectList();
            FarmScreen screen = FarmScreen.GetInstance();
            screen.refreshStamp = now;
            GameController.CurrentScreen = screen;
            return player;
        }

        // After each case: no box, menu or screen is left for the next test.
        public static void Leave()
        {
            GameController.HideMessageBox();
            GameController.PopupMenu = null;
            GameController.CurrentScreen = null;
            MessageBox.Observer = null;
            FarmScreen.clock = null;
            World.selectedObject = null;
            MapCamera.manual = false;
        }

        static string Sent()
        {
            return recorder.sent.Count == 0 ? "nothing sent" : string.Join(" | ", recorder.sent.ToArray());
        }

        static string Shown()
        {
            return messages.Count == 0 ? "no box" : string.Join(" | ", messages.ToArray());
        }

        static MapObjectType Crop(int id, int growHours, int ripeHours)
        {
            MapObjectType crop = new MapObjectType();
            crop.id = (short)id;
            crop.name = "crop" + id;
            crop.valueC = (short)growHours;
            crop.valueD = (short)ripeHours;
            return crop;
        }

        // One plot at tile (2, 1) with n cells (seed -1), placed on the map.
        static FarmScreen OnePlot(int n)
        {
            FarmScreen screen = FarmScreen.GetInstance();
            screen.plots = new SlotEntry[] { new SlotEntry(2, 1), null, null, null };
            FarmScreen.cells = new ObjectList();
            for (int i = 0; i < n; i++)
            {
                TimedMapItem cell = new TimedMapItem();
                cell.recordId = -1;
                FarmScreen.cells.Add(cell);
            }
            screen.PlaceCells();
            return screen;
        }

        static IconRef Template(int id, int category, int kind)
        {
            IconRef template = new IconRef();
            template.value = (short)id;
            template.text = "item" + id;
            template.first = (sbyte)category;
            template.second = (sbyte)kind;
            DataTables.IconRefs.Add(template);
            return template;
        }

        static KeyedEntry Entry(int id, int count)
        {
            KeyedEntry entry = new KeyedEntry();
            entry.id = (short)id;
            entry.count = count;
            return entry;
        }

        // ---- Cells ----

        // The stage and ground code of a cell of that seed (-1 empty), minutes, take mark and
        // dryness; the seed's crop grows growHours and stays ripe ripeHours (0: for ever).
        public static string CellStage(int seed, int minutes, int taken, int dry, int growHours, int ripeHours)
        {
            Setup();
            DataTables.Items = new MapObjectType[] { Crop(3, growHours, ripeHours) };
            FarmScreen screen = OnePlot(1);
            TimedMapItem cell = FarmScreen.CellAt(0);
            cell.recordId = seed;
            cell.elapsedMinutes = (short)minutes;
            cell.stage = (sbyte)taken;
            cell.slotFlag = dry != 0;
            FarmScreen.RefreshCell(0);
            string ground = cell.groundCode == screen.groundCodes[2] ? "untilled" : cell.groundCode == screen.groundCodes[3] ? "dry" : cell.groundCode == screen.groundCodes[4] ? "planted" : "code " + cell.groundCode;
            int tile = cell.tileY * World.mapWidth + cell.tileX;
            return (seed == -1 ? "empty" : "stage " + cell.cropStage) + " " + ground + (World.cellGraphics[tile] == cell.groundCode ? "" : " (not on the map)");
        }

        // Cell indexes of the tiles of a plot at (2, 1) with 14 cells bought (the second plot,
        // at (6, 1), has two): the first tile of each plot, a middle tile, the last, a tile
        // beside the plots; and FindCellAt for the same tiles.
        public static string CellIndexes()
        {
            Setup();
            FarmScreen screen = FarmScreen.GetInstance();
            screen.plots = new SlotEntry[] { new SlotEntry(2, 1), new SlotEntry(6, 1), null, null };
            FarmScreen.cells = new ObjectList();
            for (int i = 0; i < 14; i++)
                FarmScreen.cells.Add(new TimedMapItem());
            screen.PlaceCells();
            int[][] tiles = { new[] { 2, 1 }, new[] { 3, 2 }, new[] { 4, 4 }, new[] { 6, 1 }, new[] { 6, 3 }, new[] { 8, 4 }, new[] { 5, 1 } };
            StringBuilder text = new StringBuilder();
            foreach (int[] t in tiles)
                text.Append(screen.CellIndexAt(t[0], t[1])).Append('/').Append(FarmScreen.FindCellAt(t[0], t[1])).Append(' ');
            return text.ToString().Trim();
        }

        // A press on the tile of cell index c (0-based, in a plot of n bought cells): what is
        // sent, shown and where the cursor goes.
        public static string PressCell(int n, int c)
        {
            Setup();
            FarmScreen screen = OnePlot(n);
            int tx = 2 + c / 4, ty = 1 + c % 4;
            GameController.PointerPressed = true;
            GameController.PointerReleased = false;
            GameController.PointerX = tx * 24 + 5;
            GameController.PointerY = ty * 24 + 5;
            screen.HandleTouch();
            GameController.PointerPressed = false;
            return Sent() + " ; " + Shown() + " ; cursor " + FarmScreen.cursor.X + "," + FarmScreen.cursor.Y + " held " + FarmScreen.cellPressed;
        }

        // ---- Floating change numbers ----

        public static string Delta(int map, int before, int after, int forCell)
        {
            Setup();
            World.mapId = map;
            TimedMapItem cell = new TimedMapItem();
            cell.tileX = 3;
            cell.tileY = 2;
            MapEntity animal = new MapEntity();
            animal.x = 50;
            animal.y = 60;
            FarmScreen.ShowDeltaNumber(before, after, forCell != 0 ? cell : null, forCell != 0 ? null : animal);
            if (GameController.FloatingTexts.Count() == 0)
                return "nothing";
            FloatingText shown = (FloatingText)GameController.FloatingTexts.Get(0);
            return shown.text + " at " + shown.x + "," + shown.y;
        }

        // ---- Frame cycle ----

        // Frames of the frame update from the start of a work step of that kind (watering or
        // tilling the cell at (2, 1), the player standing there) until it ends, and what the
        // end sent.
        public static string WorkStepFrames(int kind)
        {
            GameCharacter player = Setup();
            World.mapId = 24;
            FarmScreen screen = OnePlot(2);
            player.SetPosition(2 * 24, 1 * 24 + 12);
            FarmScreen.cursor = new SlotEntry(2, 1);
            screen.StartWork(kind, -1);
            player.targetX = player.x;
            player.targetY = player.y;
            int frames = 0;
            while (FarmScreen.workKind != -1 && frames < 100)
            {
                screen.Update();
                frames++;
            }
            TimedMapItem cell = FarmScreen.CellAt(0);
            return frames + " frames; " + Sent() + "; ground " + (cell.groundCode == screen.groundCodes[1] ? "tilled" : cell.groundCode == screen.groundCodes[4] ? "planted" : cell.groundCode.ToString());
        }

        // The player's pose changes over 3 s of a work step of that kind (the clock 0.3 s a
        // frame), with no frame update ending it.
        public static string PoseSwings(int kind)
        {
            GameCharacter player = Setup();
            FarmScreen screen = OnePlot(2);
            player.SetPosition(2 * 24, 1 * 24 + 12);
            FarmScreen.cursor = new SlotEntry(2, 1);
            screen.StartWork(kind, kind >= 3 ? 120 : -1);
            player.SetState(0);
            int changes = 0;
            sbyte last = player.state;
            for (int i = 0; i < 10; i++)
            {
                now += 300;
                screen.UpdateWork();
                if (player.state != last)
                    changes++;
                last = player.state;
            }
            bool tool = false;
            for (int i = 0; i < World.decorations.Count(); i++)
            {
                UiElement element = World.decorations.Get(i) as UiElement;
                if (element != null && !(element is TimedMapItem) && element.kind == FarmScreen.ToolElementKind)
                    tool = true;
            }
            return changes + " pose changes, tool " + (tool ? "shown" : "not shown");
        }

        static MapEntity Animal(int id, int kind)
        {
            MapEntity animal = new MapEntity();
            animal.id = id;
            animal.Kind = (sbyte)kind;
            animal.States = new bool[2];
            animal.Progress = 100;
            animal.x = 100;
            animal.y = 100;
            return animal;
        }

        // The frames (of frames run) at which an animal sound came and a bubble appeared, with n
        // hungry animals and the sound volume given.
        public static string Chatter(int n, int volume, int frames)
        {
            Setup();
            World.mapId = 24;
            NoticeScreen.GetInstance().Volume = volume;
            for (int i = 0; i < n; i++)
            {
                MapEntity animal = Animal(i, 51);
                animal.States[0] = true;
                FarmScreen.animals.Add(animal);
            }
            if (GameController.Font16 == null)
                GameController.Font16 = new UiFont(16, GameController.LabelFontFile, 0x000000, 0x000000);
            FarmScreen screen = FarmScreen.GetInstance();
            screen.chatterCountdown = 0;
            screen.chatterInterval = 350;
            FarmScreen.chatterTicks = 0;
            List<int> sounds = new List<int>(), bubbles = new List<int>();
            for (int f = 1; f <= frames; f++)
            {
              try {
                int before = screen.chatterCountdown;
                for (int i = 0; i < n; i++)
                    ((MapEntity)FarmScreen.animals.Get(i)).bubble = null;
                screen.AnimalChatter();
                if (screen.chatterCountdown == 0 && before != 0)
                    sounds.Add(f);
                for (int i = 0; i < n; i++)
                    if (((MapEntity)FarmScreen.animals.Get(i)).bubble != null)
                        bubbles.Add(f);
              } catch (Exception e) { return e.ToString(); }
            }
            NoticeScreen.GetInstance().Volume = 10;
            return "sounds " + string.Join(",", sounds.ConvertAll(x => x.ToString()).ToArray()) + "; bubbles " + string.Join(",", bubbles.ConvertAll(x => x.ToString()).ToArray());
        }

        // The need bubble's text of an animal with these needs, sickness and mood.
        public static string NeedText(int needA, int needB, int sick, int mood)
        {
            MapEntity animal = Animal(1, 51);
            animal.States[0] = needA != 0;
            animal.States[1] = needB != 0;
            animal.CollectEnabled = sick != 0;
            animal.Progress = mood;
            string text = FarmScreen.NeedText(animal);
            return text.Length == 0 ? "none" : text;
        }

        // What the frame update sends when the last farm request is that many seconds old.
        public static string PeriodicRequest(int map, int seconds)
        {
            Setup();
            World.mapId = map;
            FarmScreen.ownerId = 9;
            FarmScreen screen = FarmScreen.GetInstance();
            screen.refreshStamp = now - seconds * 1000L;
            screen.Update();
            return Sent() + (screen.refreshStamp == now ? " (stamp renewed)" : "");
        }

        // Whether the cursor marker is drawn on that map, after a tap in marking mode (lastMarked
        // 0) or without one.
        public static string CursorAndName(int map, int lastMarked)
        {
            Setup();
            World.mapId = map;
            GameImage marker = new GameImage();
            marker.width = marker.height = 8;
            World.selectionMarkerImage = marker;
            FarmScreen.lastMarked = lastMarked;
            FarmScreen.cursor = new SlotEntry(3, 2);
            FarmScreen.ownerNameAnchor = new SlotEntry(40, 30);
            FarmScreen screen = FarmScreen.GetInstance();
            screen.ownerName = "Farmer";
            List<string> draws = new List<string>();
            DrawSurface surface = new DrawSurface();
            surface.Recorder = new FarmDrawRecorder(draws, marker);
            // (The owner's name is drawn by its font outside the recorder; not seen here.)
            screen.DrawCursor(surface);
            return draws.Count == 0 ? "nothing" : string.Join(" ", draws.ToArray());
        }

        sealed class FarmDrawRecorder : ISurfaceRecorder
        {
            readonly List<string> draws;
            readonly GameImage marker;
            public FarmDrawRecorder(List<string> draws, GameImage marker) { this.draws = draws; this.marker = marker; }
            public void SetColor(int rgb) { }
            public bool FillRect(int x, int y, int width, int height) { return false; }
            public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
            {
                draws.Add(image == marker ? "cursor" : "name");
                return false;
            }
            public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
        }

        // ---- The farm map ----

        // The own farm entered from map 0 with the extra columns: the map's width, the player's
        // move, the cells' tiles marked 51, the plot sign, and the map id.
        public static string EnterOwnFarm(int extraA, int extraB, int cellCount)
        {
            GameCharacter player = Setup();
            ObjectList cells = new ObjectList();
            for (int i = 0; i < cellCount; i++)
            {
                TimedMapItem cell = new TimedMapItem();
                cell.recordId = -1;
                cells.Add(cell);
            }
            World.mapId = 0;
            FarmScreen screen = FarmScreen.GetInstance();
            screen.fullSetup = true;
            int plainWidth = -1;
            try
            {
                screen.EnterFarm(PlayerId, new ObjectList(), new ObjectList(), 0, 0);
                plainWidth = World.mapWidth;
                int plainX = player.x;
                Setup();
                player = GameSettings.Player;
                player.x = plainX;
                screen = FarmScreen.GetInstance();
                screen.fullSetup = true;
                screen.EnterFarm(PlayerId, cells, new ObjectList(), extraA, extraB);
                int marked = 0;
                for (int i = 0; i < World.tileCodes.Length; i++)
                    if (World.tileCodes[i] == FarmScreen.CellTileCode)
                        marked++;
                int signs = 0, placed = 0;
                for (int i = 0; i < World.decorations.Count(); i++)
                {
                    object d = World.decorations.Get(i);
                    if (d is TimedMapItem)
                        placed++;
                    else if (d is UiElement && ((UiElement)d).kind == FarmScreen.PlotSignKind)
                        signs++;
                }
                return "map " + World.mapId + " wider by " + (World.mapWidth - plainWidth) + ", player " + (player.x - plainX) + " right, " + marked + " cell tiles, " + placed + " cells placed, " + signs + " sign, current " + (GameController.CurrentScreen == screen) + ", owner " + screen.ownerName;
            }
            catch (Exception failure)
            {
                return "raised " + failure.Message;
            }
        }

        // The own farm entered with 5 cells, then the farm reply again (on map 24) with 6: the
        // cells placed and the signs, with the tile of each sign.
        public static string ReplyAgain()
        {
            Setup();
            World.mapId = 0;
            FarmScreen screen = FarmScreen.GetInstance();
            StringBuilder text = new StringBuilder();
            for (int round = 0; round < 2; round++)
            {
                ObjectList cells = new ObjectList();
                for (int i = 0; i < 5 + round; i++)
                {
                    TimedMapItem cell = new TimedMapItem();
                    cell.recordId = -1;
                    cells.Add(cell);
                }
                screen.fullSetup = true;
                screen.EnterFarm(PlayerId, cells, new ObjectList(), 0, 0);
                int placed = 0;
                text.Append("map " + World.mapId + ":");
                for (int i = 0; i < World.decorations.Count(); i++)
                {
                    object d = World.decorations.Get(i);
                    if (d is TimedMapItem)
                        placed++;
                    else if (d is UiElement && ((UiElement)d).kind == FarmScreen.PlotSignKind)
                        text.Append(" sign at " + (((UiElement)d).x - 20) / 24 + "," + (((UiElement)d).y - 20) / 24);
                }
                text.Append(", " + placed + " cells; ");
            }
            return text.ToString().Trim();
        }

        // Troughs of group 1 from animals of these kinds (kind 60 has no produce icon, the
        // others do; kind 61 is of group 2): the spots (x-offset from the anchor, kind) and the
        // tile codes under them.
        public static string Troughs(sbyte[] kinds)
        {
            Setup();
            foreach (int kind in new[] { 51, 52, 60, 61 })
            {
                TableRecord record = new TableRecord();
                record.Id = (sbyte)kind;
                record.AnchorKind = (sbyte)(kind == 61 ? 2 : 1);
                record.extraC = (short)(kind == 60 ? -1 : 300 + kind);
                DataTables.TableRecords.Add(record);
            }
            for (int i = 0; i < kinds.Length; i++)
                FarmScreen.animals.Add(Animal(i, kinds[i]));
            SlotEntry anchor = new SlotEntry(2 * 24 + 12, 3 * 24 + 12);
            ObjectList spots = new ObjectList();
            FarmScreen.PlaceTroughs(1, anchor, 87, -8, spots);
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < spots.Count(); i++)
            {
                SlotEntry spot = (SlotEntry)spots.Get(i);
                text.Append("+" + (spot.X - anchor.X) + " kind " + spot.Value + " code " + World.tileCodes[World.GetTileIndex(spot.X, spot.Y)] + "; ");
            }
            return spots.Count() == 0 ? "none" : text.ToString().Trim();
        }

        // The guide's farm lesson points: a plot at tile column 3, and a trough of each group
        // when asked for (troughs at map x 100 and 172).
        public static string GuidePoints(int troughA, int troughB)
        {
            Setup();
            FarmScreen screen = FarmScreen.GetInstance();
            screen.plots = new SlotEntry[4];
            screen.plots[0] = new SlotEntry(3, 2);
            FarmScreen.troughSpotsA = new ObjectList();
            FarmScreen.troughSpotsB = null;
            if (troughA != 0)
                FarmScreen.troughSpotsA.Add(new SlotEntry(100, 60));
            if (troughB != 0)
            {
                FarmScreen.troughSpotsB = new ObjectList();
                FarmScreen.troughSpotsB.Add(new SlotEntry(172, 60));
            }
            short[] points = screen.GuidePoints();
            return string.Join(" ", System.Array.ConvertAll(points, v => v.ToString()));
        }

        // A farm whose owner is not the player: with the owner on the own list or not (owner -1
        // is what reply 61 gives for a missing farm); a listed owner is named "Nell", or
        // "Neighbourhood" when longName is set.
        public static string EnterVisited(int owner, int listed, int longName)
        {
            Setup();
            World.mapId = 0;
            ObjectList own = new ObjectList();
            if (listed != 0)
            {
                GameCharacter visited = new GameCharacter();
                visited.id = owner;
                visited.name = longName != 0 ? "Neighbourhood" : "Nell";
                own.Add(visited);
            }
            ScrollListScreen.ownList = own;
            ObjectList before = new ObjectList();
            FarmScreen.cells = before;
            GuardEntity.WarningShown = 1;
            FarmScreen screen = FarmScreen.GetInstance();
            screen.EnterFarm(owner, new ObjectList(), new ObjectList(), 2, 3);
            return Shown() + "; owner " + FarmScreen.ownerId + " extra " + FarmScreen.extraColumnsA + "," + FarmScreen.extraColumnsB + " caught " + GuardEntity.WarningShown + " cells kept " + (FarmScreen.cells == before) + " map " + World.mapId + " name " + (screen.ownerName ?? "-");
        }

        // The farm map built with the map's width 0: the failure stays inside, the map is left.
        public static string WideningFails()
        {
            Setup();
            World.mapWidth = 0;
            FarmScreen.leftAnchor = new SlotEntry(24, 24);
            FarmScreen.rightAnchor = new SlotEntry(48, 24);
            try
            {
                FarmScreen.GetInstance().BuildFarmMap(2, 1);
                FarmScreen.GetInstance().PlaceCells();
            }
            catch (Exception failure)
            {
                return "raised " + failure.Message;
            }
            return "width " + World.mapWidth;
        }

        // ---- Commands ----

        // A tap in marking mode (care marking or planting) on cell 0 holding that seed (-1 empty)
        // at those minutes (the crop: 5 hours, ripe for 1 more): what is shown and whether the
        // cell is marked and listed.
        public static string MarkTap(int care, int seed, int minutes)
        {
            Setup();
            World.mapId = 24;
            DataTables.Items = new MapObjectType[] { Crop(3, 5, 1) };
            FarmScreen screen = OnePlot(2);
            TimedMapItem cell = FarmScreen.CellAt(0);
            cell.recordId = seed;
            cell.elapsedMinutes = (short)minutes;
            FarmScreen.RefreshCell(0);
            if (care != 0)
                screen.OnMenuItem(9);
            else
                screen.StartMarking(0);
            screen.MarkCell(0);
            return Shown() + " ; marked " + cell.markerC + " listed " + screen.markedCells.Count() + " last " + FarmScreen.lastMarked;
        }

        // Choosing the cursor cell (command 0) of a cell holding that seed (-1 empty) at those
        // minutes, tilled or not: what is sent and shown, the popup's rows and the work step.
        public static string ActOnCell(int seed, int minutes, int tilled)
        {
            Setup();
            World.mapId = 24;
            DataTables.Items = new MapObjectType[] { Crop(3, 5, 0) };
            FarmScreen screen = OnePlot(2);
            FarmScreen.seeds.Add(Entry(3, 4));
            ((KeyedEntry)FarmScreen.seeds.Get(0)).title = "Turnip";
            TimedMapItem cell = FarmScreen.CellAt(0);
            cell.recordId = seed;
            cell.elapsedMinutes = (short)minutes;
            FarmScreen.RefreshCell(0);
            if (tilled != 0)
                cell.groundCode = screen.groundCodes[1];
            FarmScreen.cursor = new SlotEntry(2, 1);
            screen.OnCommand(0);
            List<string> rows = new List<string>();
            PopupMenu menu = GameController.PopupMenu;
            if (menu.IsOpen)
                for (int i = 0; i < menu.items.Count(); i++)
                    rows.Add(menu.items.Get(i).GetType().Name);
            return Sent() + " ; " + Shown() + " ; popup " + (rows.Count == 0 ? "none" : string.Join(",", rows.ToArray())) + " ; work " + FarmScreen.workKind;
        }

        // The care tour over animals with these needs (per animal: need A, need B, sick, mood; a
        // walking animal of group 1 for the sickness): the centre command's label and the tour
        // index at each stop, then the end.
        public static string Tour(sbyte[] animals)
        {
            Setup();
            World.mapId = 24;
            FarmScreen screen = FarmScreen.GetInstance();
            for (int i = 0; i + 3 < animals.Length; i += 4)
            {
                MapEntity animal = i == 0 ? new FollowerActor(i / 4, 51, 0) : Animal(i / 4, 52);
                animal.States = new bool[] { animals[i] != 0, animals[i + 1] != 0 };
                animal.CollectEnabled = animals[i + 2] != 0;
                animal.Progress = animals[i + 3];
                FarmScreen.animals.Add(animal);
            }
            screen.tourIndex = 0;
            StringBuilder text = new StringBuilder();
            screen.OnMenuItem(10);
            for (int step = 0; step < 6 && FarmScreen.tourActive; step++)
            {
                text.Append(screen.MiddleCommand != null ? screen.MiddleCommand.Label : "-").Append('@').Append(screen.tourIndex).Append(' ');
                screen.OnCommand(9);
            }
            return text.ToString() + "; " + Shown() + " ; active " + FarmScreen.tourActive;
        }

        // The cell menu of a growing cell while a feed (category 4) is owned before a care item
        // (category 0): the popup's rows, then the care item's row chosen: what is sent and the
        // work step started.
        public static string CareItemChoice()
        {
            Setup();
            World.mapId = 24;
            DataTables.Items = new MapObjectType[] { Crop(3, 5, 0) };
            FarmScreen screen = OnePlot(2);
            Template(130, 4, 5);
            FarmScreen.items.Add(Entry(130, 2));
            Template(120, 0, 7);
            FarmScreen.items.Add(Entry(120, 2));
            TimedMapItem cell = FarmScreen.CellAt(0);
            cell.recordId = 3;
            cell.elapsedMinutes = 100;
            FarmScreen.RefreshCell(0);
            FarmScreen.cursor = new SlotEntry(2, 1);
            screen.ShowCellMenu(cell);
            List<string> rows = new List<string>();
            SoftCommand care = null;
            PopupMenu menu = GameController.PopupMenu;
            for (int i = 0; menu != null && menu.IsOpen && i < menu.items.Count(); i++)
            {
                SoftCommand row = (SoftCommand)menu.items.Get(i);
                rows.Add(row.GetType().Name + " '" + row.Label + "'");
                if (row is CareItemRow)
                    care = row;
            }
            string before = Sent();
            if (care != null)
                care.Execute();
            return string.Join(", ", rows.ToArray()) + " ; " + before + " => " + Sent() + " ; work " + FarmScreen.workKind + " item " + FarmScreen.workItemId;
        }

        // The care tour stopped at a walking animal of group 1 with one need (0 the second need,
        // 1 the first, 2 sickness, 3 a mood of 50); the player chooses the centre command. The
        // items owned, in this order: one that serves no need, for the sickness one that would
        // serve but is used up (count 0: only the sickness asks for a count), then `matching`
        // that serve it. What is sent
        // and shown, the animal's sickness, and where the tour stands afterwards.
        public static string TourChoice(int need, int matching)
        {
            Setup();
            World.mapId = 24;
            TableRecord record = new TableRecord();
            record.Id = 51;
            record.AnchorKind = 1;
            DataTables.TableRecords.Add(record);
            MapEntity animal = new FollowerActor(0, 51, 0);
            animal.States = new bool[] { need == 1, need == 0 };
            animal.CollectEnabled = need == 2;
            animal.Progress = (sbyte)(need == 3 ? 50 : 100);
            FarmScreen.animals.Add(animal);
            // Per need: the template that serves it (category, kind) and the one that does not.
            int[] serving = need == 0 ? new[] { 120, 0, 7 } : need == 1 ? new[] { 121, 0, 3 } : need == 2 ? new[] { 130, 1, 5 } : new[] { 150, 0, 6 };
            Template(199, 2, 5);
            FarmScreen.items.Add(Entry(199, 3));
            if (need == 2)
            {
                Template(serving[0] + 20, serving[1], serving[2]);
                FarmScreen.items.Add(Entry(serving[0] + 20, 0));
            }
            for (int i = 0; i < matching; i++)
            {
                // The need items are known by their template id: the later ones differ in id.
                int id = need < 2 && i > 0 ? 160 + i : serving[0] + i;
                Template(id, serving[1], serving[2]);
                FarmScreen.items.Add(Entry(id, 2));
            }
            FarmScreen screen = FarmScreen.GetInstance();
            screen.tourIndex = 0;
            screen.OnMenuItem(10);
            string label = screen.MiddleCommand != null ? screen.MiddleCommand.Label : "-";
            screen.MiddleCommand.Execute();
            string after = screen.MiddleCommand != null ? screen.MiddleCommand.Label + "@" + screen.tourIndex : "-";
            return label + " => " + Sent() + " ; " + Shown() + " ; sick " + animal.CollectEnabled + " ; active " + FarmScreen.tourActive + " ; centre " + after;
        }

        // A planted, growing cell with both care needs while a work step runs: the queue, then
        // what the two later step ends send.
        public static string TwoCareNeeds()
        {
            Setup();
            World.mapId = 24;
            DataTables.Items = new MapObjectType[] { Crop(3, 5, 0) };
            FarmScreen screen = OnePlot(1);
            TimedMapItem cell = FarmScreen.CellAt(0);
            cell.recordId = 3;
            cell.elapsedMinutes = 10;
            cell.markerA = true;
            cell.markerB = true;
            FarmScreen.RefreshCell(0);
            Template(120, 0, 7);
            Template(121, 0, 3);
            FarmScreen.items.Add(Entry(120, 2));
            FarmScreen.items.Add(Entry(121, 2));
            FarmScreen.cursor = new SlotEntry(2, 1);
            FarmScreen.workKind = 1;
            screen.ShowCellMenu(cell);
            int queued = screen.actionQueue.Count();
            string first = Sent();
            screen.FinishWork();
            int afterFirst = screen.actionQueue.Count();
            screen.FinishWork();
            return queued + " queued, " + first + "; " + afterFirst + " left after one step; " + Sent() + "; work kind " + FarmScreen.workKind;
        }

        // A take from cell 0 of another player's farm: guarded or not, with the take mark given;
        // then the visit ends by leaving (1) or by being caught (2), or not at all (0).
        public static string VisitorTake(int guards, int taken, int ending)
        {
            Setup();
            World.mapId = 53;
            FarmScreen screen = OnePlot(2);
            FarmScreen.ownerId = 9;
            FarmScreen.CellAt(0).stage = (sbyte)taken;
            FarmScreen.cursor = new SlotEntry(2, 1);
            GuardEntity.Count = (byte)guards;
            screen.HarvestCell();
            string during = Sent() + " ; " + Shown() + " ; mark " + FarmScreen.CellAt(0).stage + " ; alerted " + GuardEntity.ChaseVisitors;
            if (ending == 0)
                return during;
            recorder.sent.Clear();
            if (ending == 1)
                screen.FlushPendingVisits();
            else
                screen.CancelPendingVisits();
            return during + " => " + Sent();
        }

        // Feed of group 0 thrown with the owned count and the pieces already lying: the pieces now
        // lying, the message, and after 40 frame updates whether every new piece has landed
        // below the player's hand.
        public static string Throw(int owned, int lying)
        {
            GameCharacter player = Setup();
            World.mapId = 24;
            Template(130, 1, 5);
            KeyedEntry feed = Entry(130, owned);
            FarmScreen.items.Add(feed);
            FarmScreen.thrownFeed[0].Clear();
            for (int i = 0; i < lying; i++)
                FarmScreen.thrownFeed[0].Add(new FeedPiece(0, 0, 130, 0, 0, 0));
            FarmScreen screen = FarmScreen.GetInstance();
            screen.ThrowFeed(feed, 0);
            for (int f = 0; f < 40; f++)
                screen.Update();
            bool landed = true;
            for (int i = lying; i < FarmScreen.thrownFeed[0].Count(); i++)
            {
                FeedPiece piece = (FeedPiece)FarmScreen.thrownFeed[0].Get(i);
                landed &= piece.y >= piece.landingY && piece.y > player.y - 40;
            }
            return FarmScreen.thrownFeed[0].Count() + " lying ; " + Shown() + " ; landed " + landed;
        }

        // The feed count in the animal menu of an animal of group 1 or 4 with the owned feed and
        // the pieces lying on the ground of each group.
        public static string FeedMenu(int group, int owned, int lyingA, int lyingB)
        {
            Setup();
            World.mapId = 24;
            TableRecord record = new TableRecord();
            record.Id = 51;
            record.AnchorKind = (sbyte)group;
            DataTables.TableRecords.Add(record);
            MapEntity animal = Animal(4, 51);
            FarmScreen.animals.Add(animal);
            World.selectedObject = animal;
            Template(130, group, 5);
            FarmScreen.items.Add(Entry(130, owned));
            FarmScreen.thrownFeed[0].Clear();
            FarmScreen.thrownFeed[1].Clear();
            for (int i = 0; i < lyingA; i++)
                FarmScreen.thrownFeed[0].Add(new FeedPiece(0, 0, 130, 0, 0, 0));
            for (int i = 0; i < lyingB; i++)
                FarmScreen.thrownFeed[1].Add(new FeedPiece(0, 0, 130, 0, 0, 0));
            FarmScreen.GetInstance().OnCommand(2);
            List<string> labels = new List<string>();
            ObjectList rows = GameController.PopupMenu.items;
            for (int i = 0; i < rows.Count(); i++)
                labels.Add(((SoftCommand)rows.Get(i)).Label);
            return string.Join(" | ", labels.ToArray());
        }
    }
}
