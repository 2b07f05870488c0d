using System;
using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Records the outlines the edit grid draws: the colour, then the top-left corner of each
    // frame (its first fill).
    public sealed class GridRecorder : ISurfaceRecorder
    {
        public readonly List<string> Calls = new List<string>();
        int fill;
        public void SetColor(int rgb) { Calls.Add("colour " + rgb.ToString("X6")); }
        public bool FillRect(int x, int y, int width, int height)
        {
            if (fill++ % 4 == 0)
                Calls.Add(x + "," + y + " " + width);
            return false;
        }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor) { return false; }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
    }

    // The room editor of the room screen on a small room grid set up per case: placement tests,
    // item cells, painting, the paint answer, move mode and the edit grid. Each call puts back
    // the statics it changes.
    public static class RoomEditorProbe
    {
        sealed class Saved : IDisposable
        {
            readonly short width = World.mapWidth, height = World.mapHeight;
            readonly short[] paints = World.cellGraphics;
            readonly sbyte[] codes = World.tileCodes;
            readonly ObjectList kinds = GameDataCache.ObjectKinds;
            readonly short threshold = GameScreenAlt.WallThreshold;
            readonly bool editing = GameScreenAlt.Editing, placing = GameScreenAlt.Placing, moving = GameScreenAlt.Moving;
            readonly int lastX = GameScreenAlt.LastCursorX, lastY = GameScreenAlt.LastCursorY, unit = UiComponent.Unit;
            readonly float zoom = UiComponent.Zoom;
            readonly MapCamera camera = MapCamera.instance;
            readonly bool manual = MapCamera.manual;
            readonly ISubHandler handler = MessageDispatcher.GetInstance().SubHandler;

            public Saved() { LoginFormExit.Leave(); }

            public void Dispose()
            {
                World.mapWidth = width;
                World.mapHeight = height;
                World.cellGraphics = paints;
                World.tileCodes = codes;
                GameDataCache.ObjectKinds = kinds;
                GameScreenAlt.WallThreshold = threshold;
                GameScreenAlt.Editing = editing;
                GameScreenAlt.Placing = placing;
                GameScreenAlt.Moving = moving;
                GameScreenAlt.LastCursorX = lastX;
                GameScreenAlt.LastCursorY = lastY;
                UiComponent.Unit = unit;
                UiComponent.Zoom = zoom;
                MapCamera.instance = camera;
                MapCamera.manual = manual;
                MessageDispatcher.GetInstance().SubHandler = handler;
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                GameController.HideMessageBox();
                GameController.MessageBox.text = "";
            }
        }

        // A room of the given width: paint values and tile codes per cell (codes null: all 80).
        static GameScreenAlt Room(int width, int[] paints, int[] codes, int threshold)
        {
            World.mapWidth = (short)width;
            World.mapHeight = (short)(paints.Length / width);
            World.cellGraphics = new short[paints.Length];
            World.tileCodes = new sbyte[paints.Length];
            for (int i = 0; i < paints.Length; i++)
            {
                World.cellGraphics[i] = (short)paints[i];
                World.tileCodes[i] = codes == null ? (sbyte)80 : (sbyte)codes[i];
            }
            GameScreenAlt.WallThreshold = (short)threshold;
            GameScreenAlt.Editing = GameScreenAlt.Placing = GameScreenAlt.Moving = false;
            GameScreenAlt.LastCursorX = GameScreenAlt.LastCursorY = -1;
            UiComponent.Unit = 1;
            UiComponent.Zoom = 1f;
            MapCamera.instance = null;
            GameController.HideMessageBox();
            GameController.MessageBox.text = "";
            GameDataCache.ObjectKinds = new ObjectList();
            return new GameScreenAlt();
        }

        // A catalog entry: placement kind, occupancy kind and shape as (dx, dy) pairs.
        static MarkerEntry Entry(int id, int placement, int occupancy, int[] shape)
        {
            MarkerEntry entry = new MarkerEntry();
            entry.id = (short)id;
            entry.name = "Room" + "/" + "Item" + id;
            entry.listed = (sbyte)placement;
            entry.value = (short)occupancy;
            for (int i = 0; i + 1 < shape.Length; i += 2)
                entry.slots.Add(new SlotEntry(shape[i], shape[i + 1]));
            GameDataCache.ObjectKinds.Add(entry);
            return entry;
        }

        // Placed items from (id, x, y, mirror) quadruples, in map pixels.
        static void Place(GameScreenAlt screen, int[] placed)
        {
            for (int i = 0; i + 3 < placed.Length; i += 4)
            {
                MapMarker item = new MapMarker();
                item.entryId = (short)placed[i];
                item.x = item.targetX = placed[i + 1];
                item.y = item.targetY = placed[i + 2];
                item.transform = (sbyte)placed[i + 3];
                screen.placedItems.Add(item);
            }
        }

        static string Shown()
        {
            string text = GameController.MessageBox.text;
            if (text == RoomEditor.AlreadyThereText)
                return "already there";
            if (text == RoomEditor.WallOnlyText)
                return "wall only";
            if (text == RoomEditor.NotPaintableText)
                return "not paintable";
            return text == "" ? "none" : "'" + text + "'";
        }

        static string Join(short[] values)
        {
            if (values == null)
                return "null";
            string[] parts = new string[values.Length];
            for (int i = 0; i < values.Length; i++)
                parts[i] = values[i].ToString();
            return string.Join(" ", parts);
        }

        static string Join(sbyte[] values)
        {
            string[] parts = new string[values.Length];
            for (int i = 0; i < values.Length; i++)
                parts[i] = values[i].ToString();
            return string.Join(" ", parts);
        }

        // "blocked|allowed, message <what was shown>" for the entry (id 5 unless the item list
        // says otherwise) at (x, y) with the placed items (id, x, y, mirror) and the selection.
        public static string Placement(int width, int[] paints, int[] codes, int threshold, int placement, int[] shape, int[] placed, int selected, int x, int y)
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(width, paints, codes, threshold);
                MarkerEntry entry = Entry(5, placement, 1, shape);
                Place(screen, placed);
                screen.selectedItem = selected;
                int blocked = screen.IsPlacementBlocked(entry, x, y);
                return (blocked == 1 ? "blocked" : "allowed") + ", message " + Shown();
            }
        }

        // The codes after the item at index `which` of the placed items (id 5: the given shape
        // and occupancy) takes its cells (occupy) or frees them.
        public static string Cells(int width, int occupancy, int[] shape, int[] placed, int which, bool occupy)
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(width, new int[width * width], null, 100);
                Entry(5, 1, occupancy, shape);
                Place(screen, placed);
                for (int i = 0; i < screen.placedItems.Count(); i++)
                    screen.OccupyCells((MapMarker)screen.placedItems.Get(i));
                if (!occupy)
                {
                    MapMarker item = (MapMarker)screen.placedItems.Get(which);
                    screen.FreeCells(item);
                }
                return Join(World.tileCodes);
            }
        }

        // Beside a wall for an item of the placement kind at (x, y).
        public static bool BesideWall(int width, int[] paints, int threshold, int placement, int x, int y)
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(width, paints, null, threshold);
                Entry(5, placement, 1, new int[] { 0, 0 });
                Place(screen, new int[] { 5, x, y, 0 });
                return screen.IsBesideWall((MapMarker)screen.placedItems.Get(0));
            }
        }

        // Applies paint p at the cursor with the paint table's prices (first, second per
        // value): "grid <values>, message <shown>, last <x>,<y>".
        public static string Paint(int width, int[] paints, int threshold, int[] prices, int p, int cursorX, int cursorY)
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(width, paints, null, threshold);
                screen.paintTable = new NamedValuePair[prices.Length / 2];
                for (int i = 0; i < screen.paintTable.Length; i++)
                {
                    screen.paintTable[i] = new NamedValuePair();
                    screen.paintTable[i].name = "paint " + i;
                    screen.paintTable[i].first = prices[2 * i];
                    screen.paintTable[i].second = prices[2 * i + 1];
                }
                screen.selectedIndex = p;
                screen.cursorX = cursorX;
                screen.cursorY = cursorY;
                screen.OnEditorCommand(0);
                return "grid " + Join(World.cellGraphics) + ", message " + Shown() + ", last " + GameScreenAlt.LastCursorX + "," + GameScreenAlt.LastCursorY;
            }
        }

        // Painting ends with the grid and the backup given: what the screen holds afterwards
        // (the requests go to the connected peer).
        public static string Finish(int width, int[] backup, int[] grid)
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(width, grid, null, 100);
                screen.paintBackup = new short[backup.Length];
                for (int i = 0; i < backup.Length; i++)
                    screen.paintBackup[i] = (short)backup[i];
                GameScreenAlt.Editing = true;
                screen.selectedIndex = 3;
                screen.paintMode = 1;
                screen.OnEditorCommand(1);
                bool waiting = GameController.MessageBox.text == GameTexts.WaitingText;
                return "editing " + GameScreenAlt.Editing + ", selected " + screen.selectedIndex + ", mode " + screen.paintMode + ", loading " + waiting;
            }
        }

        // The server's answer to the painting, then (when the code asks) command 50 or 51 (0
        // none): "grid <values>, backup <values|null>, box <text> [<left id>/<right id>]".
        public static string Answer(int width, int[] backup, int[] grid, int code, string text, int command)
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(width, grid, null, 100);
                screen.paintBackup = new short[backup.Length];
                for (int i = 0; i < backup.Length; i++)
                    screen.paintBackup[i] = (short)backup[i];
                screen.OnPaintAnswer((short)code, text);
                MessageBox box = GameController.MessageBox;
                string shown = "box '" + box.text + "'";
                if (command != 0)
                    screen.OnEditorCommand(command);
                bool installed = MessageDispatcher.GetInstance().SubHandler is GameScreenMessageHandler;
                return "grid " + Join(World.cellGraphics) + ", backup " + Join(screen.paintBackup) + ", " + shown + ", handler " + (installed ? "map" : "other");
            }
        }

        // The choice commands the code-0 answer offers: "<left label> <left id>, <right label>
        // <right id>".
        public static string AnswerChoices()
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(2, new int[] { 1, 2 }, null, 100);
                screen.paintBackup = new short[] { 1, 1 };
                screen.OnPaintAnswer(0, "buy?");
                SoftCommand left = GameController.MessageBox.LeftCommand, right = GameController.MessageBox.RightCommand;
                return (left == null ? "none" : left.Label + " " + left.Id) + ", " + (right == null ? "none" : right.Label + " " + right.Id);
            }
        }

        // Move mode on a 4 x 4 floor room with item 7 (floor, one cell) placed at the given
        // position (blockedCell, when not -1, holds code 88). Steps, each one frame: "p x y" press, "h x y" held, "r x y" release.
        // Returns "cursor x,y item x,y selected s touched t codes <row-major codes>".
        // Move mode with the local player standing at (60, 66) in the room's world and a left
        // soft key from before, item 7 at (24, 24) (blockedCell taken, -1 none): the pointer
        // steps, then the cursor, the item, the editor flags, whether the player is in the world
        // and the soft keys.
        public static string MoveWithPlayer(int blockedCell, string steps)
        {
            GameCharacter savedPlayer = GameSettings.Player;
            using (new Saved())
            {
                GameScreenAlt screen = Room(4, new int[16], null, 100);
                World.ClearAllLists();
                GameCharacter player = new GameCharacter();
                player.id = 1;
                player.SetPosition(60, 66);
                GameSettings.Player = player;
                World.AddObject(player);
                Entry(7, 1, 1, new int[] { 0, 0 });
                Place(screen, new int[] { 7, 24, 24, 0 });
                screen.OccupyCells((MapMarker)screen.placedItems.Get(0));
                if (blockedCell >= 0)
                    World.tileCodes[blockedCell] = 88;
                GameScreenAlt.Editing = GameScreenAlt.Moving = true;
                screen.LeftCommand = SoftCommand.CreateWithId("Before", 9);
                Steps(screen, steps);
                MapMarker item = (MapMarker)screen.placedItems.Get(0);
                string result = "cursor " + screen.cursorX + "," + screen.cursorY + " | item " + item.x + "," + item.y + " selected " + screen.selectedItem
                    + " | editing " + GameScreenAlt.Editing + " moving " + GameScreenAlt.Moving + " | player " + (World.FindCharacterById(1) != null ? "in the world" : "out")
                    + " | left " + Key(screen.LeftCommand) + " | right " + Key(screen.RightCommand);
                World.ClearAllLists();
                GameSettings.Player = savedPlayer;
                return result;
            }
        }

        static string Key(SoftCommand c)
        {
            return c == null ? "none" : c.Label + " " + c.Id;
        }

        // "p x y" press, "h x y" held, "r x y" release: one move-mode input step each.
        static void Steps(GameScreenAlt screen, string steps)
        {
            foreach (string step in steps.Split(';'))
            {
                string[] f = step.Trim().Split(' ');
                if (f.Length != 3)
                    continue;
                int x = int.Parse(f[1]), y = int.Parse(f[2]);
                GameController.PointerX = x;
                GameController.PointerY = y;
                GameController.PointerPressed = f[0] == "p";
                GameController.PointerHeld = f[0] == "h";
                GameController.PointerReleased = f[0] == "r";
                if (f[0] == "p")
                {
                    GameController.PressX = x;
                    GameController.PressY = y;
                }
                screen.ProcessMoveInput();
            }
        }

        public static string Move(int itemX, int itemY, int mirror, int selected, int blockedCell, string steps)
        {
            GameCharacter savedPlayer = GameSettings.Player;
            using (new Saved())
            {
                GameScreenAlt screen = Room(4, new int[16], null, 100);
                // The local player, where a drop puts the cursor back (move mode starts over).
                GameCharacter player = new GameCharacter();
                player.id = 1;
                player.SetPosition(60, 66);
                GameSettings.Player = player;
                Entry(7, 1, 1, new int[] { 0, 0 });
                Place(screen, new int[] { 7, itemX, itemY, mirror });
                screen.OccupyCells((MapMarker)screen.placedItems.Get(0));
                if (blockedCell >= 0)
                    World.tileCodes[blockedCell] = 88;
                GameScreenAlt.Editing = GameScreenAlt.Moving = true;
                screen.selectedItem = screen.touchedItem = selected;
                if (selected != -1)
                {
                    screen.selectedIndex = 0;
                    screen.savedItem = new SlotEntry(itemX / 24, itemY / 24);
                    screen.savedItem.Value = 7;
                    screen.FreeCells((MapMarker)screen.placedItems.Get(0));
                }
                Steps(screen, steps);
                MapMarker item = (MapMarker)screen.placedItems.Get(0);
                GameSettings.Player = savedPlayer;
                return "cursor " + screen.cursorX + "," + screen.cursorY + " item " + item.x + "," + item.y + " selected " + screen.selectedItem +
                       " touched " + screen.touchedItem + " codes " + Join(World.tileCodes);
            }
        }

        // Items 5 (floor, shape (0,0),(0,1)) and 6 (wall) placed from (id, x, y, mirror)
        // quadruples into a 3 x 3 room (walls on top) through -74, then the -66 removals given as
        // (tile x, tile y, id) triples: "items <id@x,y ...> objects <n> codes <codes>".
        public static string AddAndRemove(int[] added, int[] removed)
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(3, new int[] { 100, 100, 100, 1, 1, 1, 1, 1, 1 }, null, 100);
                Entry(5, 1, 1, new int[] { 0, 0, 0, 1 });
                Entry(6, 2, 2, new int[] { 0, 0 });
                ObjectList kept = World.objects;
                World.objects = new ObjectList();
                for (int i = 0; i + 3 < added.Length; i += 4)
                {
                    MapMarker item = new MapMarker();
                    item.entryId = (short)added[i];
                    item.x = item.targetX = added[i + 1];
                    item.y = item.targetY = added[i + 2];
                    item.transform = (sbyte)added[i + 3];
                    screen.OnItemAdded(item);
                }
                for (int i = 0; i + 2 < removed.Length; i += 3)
                    screen.OnItemRemoved(removed[i], removed[i + 1], removed[i + 2]);
                string items = "";
                for (int i = 0; i < screen.placedItems.Count(); i++)
                {
                    MapMarker item = (MapMarker)screen.placedItems.Get(i);
                    items += (items == "" ? "" : " ") + item.entryId + "@" + item.x + "," + item.y;
                }
                int objects = World.objects.Count();
                World.objects = kept;
                return "items " + items + " objects " + objects + " codes " + Join(World.tileCodes);
            }
        }

        // The item menu (11 pick up, 12 mirror) with the cursor at (x, y) over item 7 at (24, 24)
        // with the mirror flag given: "<message>, selected <s> index <i> saved <x>,<y>,<id>
        // mirror <m> codes <codes>".
        public static string ItemMenu(int id, int x, int y, int mirror)
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(3, new int[9], null, 100);
                Entry(3, 1, 1, new int[] { 0, 0 });
                Entry(7, 1, 2, new int[] { 0, 0, 1, 0 });
                Place(screen, new int[] { 7, 24, 24, mirror });
                MapMarker item = (MapMarker)screen.placedItems.Get(0);
                screen.OccupyCells(item);
                screen.cursorX = x;
                screen.cursorY = y;
                screen.OnItemMenu(id);
                return "message " + Shown() + ", selected " + screen.selectedItem + " index " + screen.selectedIndex + " saved " + screen.savedItem.X + "," +
                       screen.savedItem.Y + "," + screen.savedItem.Value + " mirror " + item.transform + " codes " + Join(World.tileCodes);
            }
        }

        // Painting input on the 2 x 2 room of Paint (walls 12 above, floor 3 below, paint 4
        // selected, cursor at (24, 24)); steps as in Move. Returns "grid <values> cursor x,y
        // offset x,y editing <flag> dragging <flag>".
        public static string PaintInput(string steps)
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(2, new int[] { 12, 12, 3, 3 }, null, 10);
                screen.paintTable = new NamedValuePair[13];
                for (int i = 0; i < 13; i++)
                {
                    screen.paintTable[i] = new NamedValuePair();
                    screen.paintTable[i].first = 5;
                    screen.paintTable[i].second = -1;
                }
                screen.paintBackup = new short[] { 12, 12, 3, 3 };
                GameScreenAlt.Editing = true;
                screen.selectedIndex = 4;
                screen.paintMode = 1;
                screen.cursorX = 24;
                screen.cursorY = 24;
                foreach (string step in steps.Split(';'))
                {
                    string[] f = step.Trim().Split(' ');
                    if (f.Length != 3)
                        continue;
                    GameController.PointerX = int.Parse(f[1]);
                    GameController.PointerY = int.Parse(f[2]);
                    // A press holds the pointer too, as the controller's input step does.
                    GameController.PointerPressed = f[0] == "p";
                    GameController.PointerHeld = f[0] == "p" || f[0] == "h";
                    GameController.PointerReleased = f[0] == "r";
                    screen.ProcessPaintInput();
                }
                return "grid " + Join(World.cellGraphics) + " cursor " + screen.cursorX + "," + screen.cursorY + " offset " + screen.dragOffsetX + "," +
                       screen.dragOffsetY + " editing " + GameScreenAlt.Editing + " dragging " + screen.editorDragging;
            }
        }

        // The texts the editor's cursor draws while painting with paint `selected` (paint 4 is
        // "Blue tiles", the others unnamed), cursor (24, 24), drag offset (dx, dy), at the display
        // scale: "text@x,y" joined by " | ".
        public static string PaintingCursorTexts(int selected, int paintMode, int dx, int dy, int unit)
        {
            using (new Saved())
            {
                UiFont saved = GameController.Font2;
                SurfaceRecording recording = new SurfaceRecording();
                RecordingFont font = new RecordingFont(2);
                font.draw = false;
                font.recording = recording;
                GameController.Font2 = font;
                DrawSurface surface = new DrawSurface();
                surface.Recorder = recording;
                try
                {
                    GameScreenAlt screen = Room(2, new int[] { 12, 12, 3, 3 }, null, 10);
                    UiComponent.Unit = unit;
                    screen.paintTable = new NamedValuePair[13];
                    for (int i = 0; i < 13; i++)
                    {
                        screen.paintTable[i] = new NamedValuePair();
                        screen.paintTable[i].name = i == 4 ? "Blue tiles" : "";
                        screen.paintTable[i].first = 5;
                        screen.paintTable[i].second = -1;
                    }
                    GameScreenAlt.Editing = true;
                    screen.selectedIndex = selected;
                    screen.paintMode = paintMode;
                    screen.cursorX = 24;
                    screen.cursorY = 24;
                    screen.dragOffsetX = dx;
                    screen.dragOffsetY = dy;
                    screen.PaintEditorCursor(surface);
                }
                finally
                {
                    GameController.Font2 = saved;
                }
                System.Collections.Generic.List<string> shown = new System.Collections.Generic.List<string>();
                for (int i = 0; i < recording.texts.Count; i++)
                    if (recording.texts[i] != null)
                    {
                        int row = i * SurfaceRecording.RowWidth;
                        shown.Add(recording.texts[i] + "@" + recording.rows[row + 2] + "," + recording.rows[row + 3]);
                    }
                return string.Join(" | ", shown.ToArray());
            }
        }

        // The placing frame's inner and outer colours at a frame count.
        public static int[] PlacingColours(int frameCount)
        {
            return new int[] { RoomEditor.InnerFrameColour(frameCount), RoomEditor.OuterFrameColour(frameCount) };
        }

        // The edit grid drawn for a 3-wide room: the recorder's calls joined by "; ".
        public static string EditGrid(int[] paints, int[] codes, int threshold, int[] prices, int placement, bool placing, int selectedIndex, int paintMode, int cursorX, int cursorY)
        {
            using (new Saved())
            {
                GameScreenAlt screen = Room(3, paints, codes, threshold);
                Entry(5, placement, 1, new int[] { 0, 0 });
                screen.paintTable = new NamedValuePair[prices.Length / 2];
                for (int i = 0; i < screen.paintTable.Length; i++)
                {
                    screen.paintTable[i] = new NamedValuePair();
                    screen.paintTable[i].first = prices[2 * i];
                    screen.paintTable[i].second = prices[2 * i + 1];
                }
                GameScreenAlt.Editing = true;
                GameScreenAlt.Placing = placing;
                screen.selectedIndex = selectedIndex;
                screen.paintMode = paintMode;
                screen.cursorX = cursorX;
                screen.cursorY = cursorY;
                GridRecorder recorder = new GridRecorder();
                DrawSurface surface = new DrawSurface();
                surface.Recorder = recorder;
                screen.DrawEditGrid(surface);
                return string.Join("; ", recorder.Calls.ToArray());
            }
        }
    }
}
