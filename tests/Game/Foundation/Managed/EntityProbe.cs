using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Map entities, actors, pen animals, map labels and timed items over table records, icons
    // and a tile map of the test's own, drawn on a recording surface: each operation answered as
    // one line of what it changed or drew.
    public static class EntityProbe
    {
        static MapEntity entity;
        static RecordingFont quietFont;

        public static void Reset(int seed)
        {
            if (ScreenMath.cosTable == null)
                ScreenMath.InitTables();
            ScreenMath.random = new RandomSource(seed);
            GameDataCache.ResetForTests();
            DataTables.TableRecords = new ObjectList();
            DataTables.Items = new MapObjectType[0];
            World.tileCodes = null;
            World.mapWidth = 0;
            World.objects = new ObjectList();
            World.selectedObject = null;
            GameSettings.Player = null;
            GameController.CurrentScreen = null;
            GameController.PopupMenu = null;
            GameController.ScreenWidth = 480;
            GameController.ScreenHeight = 320;
            GameController.Font7 = null;
            // The countdown's font takes its text without drawing it (no GUI pass here).
            if (quietFont == null)
                quietFont = new RecordingFont(6) { draw = false };
            GameController.Font6 = quietFont;
            MapCamera.instance = new MapCamera();
            UiComponent.Unit = 1;
            MapObject.scale = 1;
            World.effects = new ObjectList();
            FarmScreen.thrownFeed = new ObjectList[] { new ObjectList(), new ObjectList() };
            FarmScreen.leftAnchor = new SlotEntry(240, 120);
            FarmScreen.pastureHeight = 6;
            FarmScreen.cursor = new SlotEntry(-1, -1);
            FarmScreen.cellImages = new GameImage[] { DrawRecorder.Image(4, 4), DrawRecorder.Image(5, 5) };
            FarmScreen.markImage = DrawRecorder.Image(6, 6);
            FarmScreen.cellSheet = new SpriteSheet(DrawRecorder.Image(8, 16), 8, 8);
            FarmScreen.needIconSheet = new SpriteSheet(DrawRecorder.Image(9, 26), 9, 13);
            entity = null;
        }

        // A table record of the kind: its frame table holds row x 12 + column modulo 4, its
        // sprites are ids 300 + kind + stage.
        public static void SetRecord(int kind, int frameCount, int anchorKind, int timeLimit)
        {
            TableRecord record = new TableRecord();
            record.Id = (sbyte)kind;
            record.name = "kind" + kind;
            record.FrameCount = (sbyte)frameCount;
            record.AnchorKind = (sbyte)anchorKind;
            record.TimeLimit = timeLimit;
            for (int s = 0; s < 3; s++)
                record.StageSprites[s] = (short)(300 + kind + s);
            for (int row = 0; row < 3; row++)
                for (int column = 0; column < 12; column++)
                    record.FrameTable[row][column] = (sbyte)((row * 12 + column) % 4);
            DataTables.TableRecords.Add(record);
        }

        // The icon of that id loaded with a size, or a placeholder (width 0).
        public static void SetIcon(int id, int width, int height)
        {
            GameDataCache.Icons.Put(GameDataCache.KeyText(id), width == 0 ? ImageEntry.Placeholder() : ImageEntry.Of(DrawRecorder.Image(width, height)));
        }

        public static void SetMap(int width, int height, int tile)
        {
            World.mapWidth = (short)width;
            World.tileCodes = new sbyte[width * height];
            for (int i = 0; i < World.tileCodes.Length; i++)
                World.tileCodes[i] = (sbyte)tile;
        }

        public static void SetTile(int tx, int ty, int tile) { World.tileCodes[ty * World.mapWidth + tx] = (sbyte)tile; }

        // "entity", "actor" (following nobody when follow is its own id 5), "pen".
        public static void Make(string what, int kind, int follow)
        {
            if (what == "pen")
                entity = new PenAnimal(5, kind, follow);
            else if (what == "actor")
            {
                MapActor actor = new MapActor(100, 100, 5, kind);
                actor.FollowId = follow;
                entity = actor;
            }
            else
                entity = new MapEntity(100, 100, 5, kind);
        }

        public static void Set(string field, int value)
        {
            switch (field)
            {
                case "x": entity.x = value; break;
                case "y": entity.y = value; break;
                case "state": entity.state = (sbyte)value; break;
                case "elapsed": entity.Elapsed = value; break;
                case "progress": entity.Progress = value; break;
                case "stage": entity.Stage = value; break;
                case "wait": entity.Wait = value; break;
                case "mode": entity.MoveMode = (sbyte)value; break;
                case "flag0": entity.States[0] = value != 0; break;
                case "flag1": entity.States[1] = value != 0; break;
                case "collecting": entity.Collecting = value != 0; break;
                case "collect": entity.CollectEnabled = value != 0; break;
                case "group": ((MapActor)entity).Group = (sbyte)value; break;
                case "selected": World.selectedObject = value != 0 ? entity : null; break;
                case "camera": MapCamera.instance.x = value; break;
                case "radial": GameController.CurrentScreen = value != 0 ? RadialMenuScreen.GetInstance() : null; break;
                case "paused": entity.Paused = true; entity.PauseStart = GameController.NowSeconds() - value; break;
                case "hop": ((PenAnimal)entity).Hop = (sbyte)value; break;
                case "counter": entity.frame = value; break;
                default: throw new System.ArgumentException("no field " + field);
            }
        }

        public static string State()
        {
            return "at " + entity.x + "," + entity.y + " mode " + entity.MoveMode + " counter " + entity.frame + " frame " + entity.Frame
                + " lift " + entity.Lift + " height " + entity.figureHeight + " wait " + entity.Wait + " facing " + entity.facing + " name " + entity.name;
        }

        public static string Paint(bool at)
        {
            DrawSurface surface = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            if (at)
                entity.PaintAt(surface, 50, 60);
            else
                entity.Paint(surface);
            return Join(recorder) + " | height " + entity.figureHeight;
        }

        static string Join(DrawRecorder recorder)
        {
            StringBuilder text = new StringBuilder();
            foreach (string call in recorder.Calls)
                text.Append(text.Length > 0 ? "; " : "").Append(call);
            return text.ToString();
        }

        public static string Countdown()
        {
            string text = entity.CountdownText();
            return text == null ? "none" : text;
        }

        // Updates n frames: "moved M animated A turned T" (frames whose position, counter or move
        // mode changed).
        public static string Run(int frames)
        {
            int moved = 0, animated = 0, turned = 0;
            for (int i = 0; i < frames; i++)
            {
                int x = entity.x, y = entity.y, counter = entity.frame, mode = entity.MoveMode;
                entity.Update();
                if (entity.x != x || entity.y != y) moved++;
                if (entity.frame != counter) animated++;
                if (entity.MoveMode == 2 && mode != 2) turned++;
            }
            return "moved " + moved + " animated " + animated + " turned " + turned;
        }

        // The longest walk planned over n choices of a target (ChooseTarget, then the aim).
        public static int LongestPlan(int n)
        {
            int longest = 0;
            for (int i = 0; i < n; i++)
            {
                entity.ChooseTarget();
                entity.AimAtTarget();
                if (entity.Distance > longest)
                    longest = entity.Distance;
            }
            return longest;
        }

        // One update of the pen animal per row: "lift,frame lift,frame ...".
        public static string Hops(int frames)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < frames; i++)
            {
                entity.Update();
                text.Append(i > 0 ? " " : "").Append(entity.Lift).Append(',').Append(entity.Frame);
            }
            return text.ToString();
        }

        // Items at "x,y,marked,..." triples in the pen's list; PickItem n times: the ids it gave
        // ("-" for none), sorted and without repeats.
        public static string PickItems(string rows, int n)
        {
            System.Collections.Generic.List<int> values = new System.Collections.Generic.List<int>();
            foreach (string value in rows.Split(','))
                values.Add(int.Parse(value));
            int[] items = values.ToArray();
            ObjectList list = FarmScreen.thrownFeed[1];
            list.Clear();
            for (int i = 0; i + 2 < items.Length; i += 3)
            {
                FeedPiece item = new FeedPiece(items[i], items[i + 1], i / 3, 0, 0, items[i + 1]);
                item.Marked = items[i + 2];
                list.Add(item);
            }
            bool[] seen = new bool[list.Count() + 1];
            for (int i = 0; i < n; i++)
            {
                FeedPiece picked = ((PenAnimal)entity).PickItem() as FeedPiece;
                seen[picked == null ? list.Count() : picked.Id] = true;
            }
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < seen.Length; i++)
                if (seen[i])
                    text.Append(text.Length > 0 ? " " : "").Append(i == list.Count() ? "-" : i.ToString());
            return text.ToString();
        }

        // ---- Map labels ----

        // A label (template id) with icon 0 at offset (ox, oy); icons come from frame rectangles
        // (10 x 6 units) or, for large templates, the picture cache (picture 12 x 7).
        public static string PaintLabel(int templateId, int ox, int oy, int facing, int unit, bool pictureLoaded)
        {
            UiComponent.Unit = unit;
            MapLabel label = new MapLabel();
            label.id = (short)templateId;
            label.kind = -1;
            label.iconIds[0] = 3;
            label.offsetsX[0] = (sbyte)ox;
            label.offsetsY[0] = (sbyte)oy;
            FrameRegion frame = new FrameRegion();
            frame.x = 1; frame.y = 2; frame.width = 10; frame.height = 6; frame.imageId = 9;
            GameDataCache.Frames = new FrameRegion[] { null, null, null, frame };
            ImageRecord record = new ImageRecord();
            record.image = DrawRecorder.Image(64, 64);
            GameDataCache.Images.Put(GameDataCache.KeyText(9), record);
            GameDataCache.Pictures.Put(GameDataCache.KeyText(3), pictureLoaded ? ImageEntry.Of(DrawRecorder.Image(12, 7)) : ImageEntry.Placeholder());
            DrawSurface surface = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            label.Paint(surface, 0, 100, 50, facing, 0);
            UiComponent.Unit = 1;
            return Join(recorder);
        }

        // ---- Timed map items ----

        static TimedMapItem item;

        // An item at (120, 96) on tile (5, 4) of record 7 (hours, extra hours) showing its frame
        // textIndex. The record's frame k is the frame table's id 10 + k, the region (10 k, 20,
        // 6, 5) of item image 0, except frame 6, whose id 30 the table does not hold.
        public static void MakeItem(int recordId, int hours, int extraHours, int textIndex)
        {
            MapObjectType definition = new MapObjectType();
            definition.id = 7;
            definition.name = "bean";
            definition.valueC = (short)hours;
            definition.valueD = (short)extraHours;
            definition.frames = new short[8];
            FrameRegion[] table = new FrameRegion[18];
            for (int k = 0; k < 8; k++)
            {
                definition.frames[k] = (short)(k == 6 ? 30 : 10 + k);
                FrameRegion frame = new FrameRegion();
                frame.id = (short)(10 + k);
                frame.x = (short)(10 * k);
                frame.y = 20;
                frame.width = 6;
                frame.height = 5;
                frame.imageId = 0;
                table[10 + k] = frame;
            }
            DataTables.Items = new MapObjectType[] { definition };
            DataTables.FrameTable = table;
            DataTables.ItemImages = new GameImage[] { DrawRecorder.Image(80, 30) };
            item = new TimedMapItem();
            item.x = 120;
            item.y = 96;
            item.tileX = 5;
            item.tileY = 4;
            item.recordId = recordId;
            item.textIndex = textIndex;
        }

        public static void SetItem(int minutes, int stage, int percent, int markers, bool cursor)
        {
            item.elapsedMinutes = (short)minutes;
            item.elapsedSeconds = minutes * 60L;
            item.stage = (sbyte)stage;
            item.percent = (sbyte)percent;
            item.markerA = (markers & 1) != 0;
            item.markerB = (markers & 2) != 0;
            item.markerC = (markers & 4) != 0;
            FarmScreen.cursor = cursor ? new SlotEntry(5, 4) : new SlotEntry(-1, -1);
        }

        public static string PaintItem()
        {
            DrawSurface surface = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            item.Paint(surface);
            return Join(recorder);
        }

        public static string ItemTime(int hours) { return item.TimeText(hours); }
        public static int BarWidth(int minutes, int hours) { return TimedMapItem.TimeBarWidth(minutes, hours); }
    }
}
