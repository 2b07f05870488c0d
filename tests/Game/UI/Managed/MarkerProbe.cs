using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Markers, pins and decoration images over a camera at (camX, camY) on a 320 x 240 view and
    // a game data cache of FigureProbe's (region 3: 1, 2, 10 x 6 of image record 9), with object
    // entry 5 (frame 3, offsets 2, -3) in the cache and entry 6 (frame 44, offsets 1, 1) in the
    // World's own entries; icon 3 and 44 in the icon cache only when `icons` is set (8 x 4).
    // The pin image is 16 x 20, the pin head sheet's frames 8 x 8. Draw calls as DrawRecorder's
    // lines and the label font's, then " | " and the requests sent.
    public static class MarkerProbe
    {
        static DrawSurface surface;
        static DrawRecorder recorder;
        static List<string> texts = new List<string>();
        public static RingMenuDouble ring;

        public static void Reset(int unit, int camX, int camY, int mapId, bool icons)
        {
            FigureProbe.Reset(unit);
            MapObject.scale = unit;
            GameController.ScreenWidth = 320;
            GameController.ScreenHeight = 240;
            MapCamera camera = MapCamera.GetInstance();
            camera.x = camX;
            camera.y = camY;
            World.mapId = mapId;
            MarkerEntry entry = new MarkerEntry();
            entry.id = 5; entry.frameId = 3; entry.offsetX = 2; entry.offsetY = -3;
            GameDataCache.ObjectKinds = new ObjectList();
            GameDataCache.ObjectKinds.Add(entry);
            MarkerEntry own = new MarkerEntry();
            own.id = 6; own.frameId = 44; own.offsetX = 1; own.offsetY = 1;
            World.markerEntries = new ObjectList();
            World.markerEntries.Add(own);
            if (icons)
            {
                GameDataCache.Icons.Put(GameDataCache.KeyText(3), ImageEntry.Of(DrawRecorder.Image(8, 4)));
                GameDataCache.Icons.Put(GameDataCache.KeyText(44), ImageEntry.Of(DrawRecorder.Image(8, 4)));
            }
            World.pinImage = DrawRecorder.Image(16, 20);
            World.pinHeadSheet = new SpriteSheet(DrawRecorder.Image(8, 16), 8, 8);
            NoticeScreen.GetInstance().Values[1] = 0;
            ring = RingMenuDouble.Install();
            texts = new List<string>();
            GameController.Font6 = new LabelFont(texts);
            surface = new DrawSurface();
            recorder = new DrawRecorder();
            surface.Recorder = recorder;
        }

        static string Result()
        {
            List<string> all = new List<string>(recorder.Calls);
            all.AddRange(texts);
            string text = string.Join("; ", all.ToArray()) + " | " + DataProbe.Sent();
            recorder.Calls.Clear();
            texts.Clear();
            return text;
        }

        // One marker (entry, x, y, iconMode, transform) painted `frames` times; a result per paint.
        public static string[] Marker(int unit, int camX, int camY, int mapId, int icons, int entryId, int x, int y, int iconMode, int transform, int frames)
        {
            Reset(unit, camX, camY, mapId, icons != 0);
            MapMarker marker = new MapMarker();
            marker.Init(1, x, y, 0, (short)entryId);
            marker.iconMode = iconMode != 0;
            marker.transform = (sbyte)transform;
            List<string> results = new List<string>();
            for (int f = 0; f < frames; f++)
            {
                marker.Paint(surface);
                results.Add(Result());
            }
            return results.ToArray();
        }

        // A pin at (x, y) with bob `bob`: the notice option 1, the ring's open flag and
        // alwaysShown as given; Update then Paint for `frames` frames, each "bob <b>: <calls>".
        public static string[] Pin(int unit, int camX, int camY, int x, int y, int bob, int pinsOff, int ringOpen, int alwaysShown, int noHead, int frames)
        {
            Reset(unit, camX, camY, 26, false);
            NoticeScreen.GetInstance().Values[1] = pinsOff;
            ring.open = ringOpen != 0;
            if (noHead != 0)
                World.pinHeadSheet = null;
            MapPin pin = new MapPin("Well", x, y);
            pin.bob = (sbyte)bob;
            pin.alwaysShown = alwaysShown != 0;
            List<string> results = new List<string>();
            for (int f = 0; f < frames; f++)
            {
                pin.Paint(surface);
                results.Add("bob " + pin.bob + ": " + Result());
                pin.Update();
            }
            return results.ToArray();
        }

        // The first bobs of `count` new pins (each 0 .. 7).
        public static int[] NewBobs(int count)
        {
            int[] bobs = new int[count];
            for (int i = 0; i < count; i++)
                bobs[i] = new MapPin("", 0, 0).bob;
            return bobs;
        }

        // A decoration image 30 x 12 at (x, y).
        public static string Decoration(int unit, int camX, int camY, int x, int y)
        {
            Reset(unit, camX, camY, 26, false);
            DecorationImage image = new DecorationImage();
            image.Init(x, y, DrawRecorder.Image(30, 12));
            image.Paint(surface);
            return image.imageWidth + ": " + Result();
        }

        // The ring menu's members over the ring screen: closed, the tap pin kept as the walk
        // marker, open in target mode after Open, the icon sheet the painters installed, closed
        // again onto the screen it covered.
        public static string[] RealRing()
        {
            RadialMenuScreen.Members = (IRingMenuMembers)System.Activator.CreateInstance(
                typeof(RadialMenuScreen).Assembly.GetType("Game.Screens.RingMenuMembers"), true);
            ScreenBase covered = new ScreenBase();
            covered.Show();
            List<string> results = new List<string>();
            results.Add("open " + RadialMenuScreen.IsRingOpen);
            MapObject pin = new MapObject();
            pin.x = 7;
            pin.y = 9;
            RadialMenuScreen.Members.Pin(pin);
            results.Add("pin " + RadialMenuScreen.walkMarker.X + " " + RadialMenuScreen.walkMarker.Y);
            ObjectList commands = new ObjectList();
            commands.Add(new SoftCommand("one", (sbyte)0));
            ObjectList targets = new ObjectList();
            targets.Add(new SlotEntry(0, 0, 5));
            RadialMenuScreen.Members.Open(commands, targets);
            results.Add("open " + RadialMenuScreen.IsRingOpen + " target " + RadialMenuScreen.Instance.targetMode);
            results.Add("sheet " + (RadialMenuScreen.Members.IconSheet() == RadialMenuScreen.MarkSheet));
            RadialMenuScreen.Instance.Close();
            results.Add("open " + RadialMenuScreen.IsRingOpen + " current " + (GameController.CurrentScreen == covered) + " pin " + (RadialMenuScreen.walkMarker == null ? "none" : "kept"));
            GameController.CurrentScreen = null;
            return results.ToArray();
        }
    }
}
