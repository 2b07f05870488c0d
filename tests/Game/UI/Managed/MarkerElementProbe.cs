using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // Records each picture draw as "<name> <frame> at x,y a<anchor> t<transform>" (the frame is
    // the source row over the picture's frame height), drawing nothing.
    public class MarkerRecording : ISurfaceRecorder
    {
        public readonly List<string> Lines = new List<string>();
        public readonly Dictionary<GameImage, string> Names = new Dictionary<GameImage, string>();
        public readonly Dictionary<GameImage, int> FrameHeights = new Dictionary<GameImage, int>();

        public void SetColor(int rgb) { }
        public bool FillRect(int x, int y, int width, int height) { return false; }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            string name;
            if (image == null || !Names.TryGetValue(image, out name))
                name = "?";
            int frameHeight;
            int frame = image != null && FrameHeights.TryGetValue(image, out frameHeight) && frameHeight > 0 ? (int)srcY / frameHeight : 0;
            Lines.Add(name + " " + frame + " at " + x + "," + y + " a" + anchor + " t" + transform);
            return false;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
    }

    // UiElement.Paint of the map's marker kinds over the list screen's marker data, on a surface
    // that records its draws: four-frame sheets of 10 x 10, an image, icons 243 (kind 0), 31 and
    // 32 (a type's two icons) in the icon cache, the camera at x 100 on a 320-pixel screen.
    public static class MarkerElementProbe
    {
        static MarkerRecording recording;
        static DrawSurface surface;

        static GameImage Picture(string name, int frameHeight)
        {
            GameImage image = GameImage.Create(10, 4 * frameHeight);
            recording.Names[image] = name;
            recording.FrameHeights[image] = frameHeight;
            return image;
        }

        public static void Reset(int scale)
        {
            recording = new MarkerRecording();
            surface = new DrawSurface();
            surface.Recorder = recording;
            MapObject.scale = scale;
            GameController.ScreenWidth = 320;
            MapCamera.instance = new MapCamera();
            MapCamera.GetInstance().x = 100;
            // The farm's element pictures and state: the tool sheet while a work step runs (at
            // its frame), the next plot's sign, the two feeding spots' sheets with the chosen
            // feeds of group 2 (-5) and of the guard (-6), the two trough rows and the animals.
            FarmScreen.toolSheet = new SpriteSheet(Picture("walker", 10), 10, 10);
            FarmScreen.workKind = -1;
            FarmScreen.workFrame = 0;
            FarmScreen.plotSignImage = Picture("image", 40);
            FarmScreen.elementSheetA = new SpriteSheet(Picture("first", 10), 10, 10);
            FarmScreen.elementSheetB = new SpriteSheet(Picture("second", 10), 10, 10);
            GuardEntity.SelectedItem = -1;
            FieldEntity.SelectedItem = -1;
            FarmScreen.troughSpotsA = new ObjectList();
            FarmScreen.troughSpotsB = new ObjectList();
            DataTables.TableRecords = new ObjectList();
            FarmScreen.animals = new ObjectList();
            foreach (int id in new int[] { UiElement.MarkerIcon, 31, 32, 41, 42 })
                GameDataCache.Icons.Put(GameDataCache.KeyText(id), ImageEntry.Of(Picture("icon" + id, 40)));
            GameCharacter player = new GameCharacter();
            player.facing = MapWalker.faceLead;
            GameSettings.Player = player;
        }

        // The element scale and the icon cache back as the other probes expect them.
        static void Restore()
        {
            MapObject.scale = UiComponent.Unit;
            GameDataCache.Icons = new ObjectTable();
            FarmScreen.animals = new ObjectList();
            DataTables.TableRecords = new ObjectList();
            FarmScreen.workKind = -1;
            GuardEntity.SelectedItem = -1;
            FieldEntity.SelectedItem = -1;
        }

        // An animal kind whose animal icon is `animalIcon` and produce icon `produceIcon`.
        static void AddKind(int kind, int animalIcon, int produceIcon)
        {
            TableRecord record = new TableRecord();
            record.Id = (sbyte)kind;
            record.extraB = (short)animalIcon;
            record.extraC = (short)produceIcon;
            DataTables.TableRecords.Add(record);
        }

        static string Paint(int kind, int x, int y, int width)
        {
            recording.Lines.Clear();
            new UiElement(kind, x, y, width, 10).Paint(surface);
            return recording.Lines.Count == 0 ? "nothing" : string.Join(" | ", recording.Lines.ToArray());
        }

        // Each kind at (100, 50), 20 wide, at display scale 1 and then at scale 2, one result
        // per kind and scale; the list screen's state is set by `state`: 0 none, 1 the walker at
        // frame 3 and both status values, 2 as 1 with the player facing left.
        public static string[] Kinds(int state)
        {
            List<string> results = new List<string>();
            foreach (int scale in new int[] { 1, 2 })
            {
                Reset(scale);
                if (state != 0)
                {
                    FarmScreen.workKind = 1;
                    FarmScreen.workFrame = 3;
                    GuardEntity.SelectedItem = 5;
                    FieldEntity.SelectedItem = 6;
                }
                if (state == 2)
                    GameSettings.Player.facing = MapWalker.faceBack;
                foreach (int kind in new int[] { 0, -1, -2, -3, -4, -5, -6, -9, 3 })
                    results.Add(kind + ": " + Paint(kind, 100, 50, 20));
            }
            Restore();
            return results.ToArray();
        }

        // Kind `kind` (20 wide) at map x `x`, scale 1, camera at 100 on a 320 screen: drawn or not.
        public static string Culled(int kind, int x)
        {
            Reset(1);
            string result = Paint(kind, x, 50, 20);
            Restore();
            return result == "nothing" ? "skipped" : "drawn";
        }

        // Kind -8 at (100, 50) over the first list: records "x y type" at (100, 50) twice (types
        // 7 and 8) and one elsewhere; type 7 has icons 31 and 32, type 8 icons 41 and 42; an
        // entity of type `countedType` with the count `count`.
        public static string Icons(int countedType, int count)
        {
            Reset(1);
            FarmScreen.troughSpotsA.Add(new SlotEntry(100, 50, 7));
            FarmScreen.troughSpotsA.Add(new SlotEntry(60, 50, 7));
            FarmScreen.troughSpotsA.Add(new SlotEntry(100, 50, 8));
            AddKind(7, 31, 32);
            AddKind(8, 41, 42);
            MapEntity entity = new MapEntity();
            entity.Kind = (sbyte)countedType;
            entity.StateValue = count;
            FarmScreen.animals.Add(entity);
            string first = Paint(-8, 100, 50, 20);
            // The same records seen by kind -7 through the second list.
            FarmScreen.troughSpotsB = FarmScreen.troughSpotsA;
            FarmScreen.troughSpotsA = new ObjectList();
            string result = first + " || " + Paint(-7, 100, 50, 20) + " || " + Paint(-8, 100, 50, 20);
            Restore();
            return result;
        }
    }
}
