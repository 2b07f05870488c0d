using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The world map screen on the map of ServerMessagesProbe (its requests recorded), on a screen
    // of 320 x 480 at scale 1 with no bottom bar. The places stand on a grid of 16-pixel cells;
    // the place command is the in-game screen's (id 3, EnterSelectedPlace). Each case answers one
    // line of what it saw.
    public static class WorldMapScreenProbe
    {
        public const int Width = 320, Height = 480, Cell = 16;
        // The places of the tap and paint cases (place 2 on a cell of its own).
        const string Places = "3,10 14,18 15,12 16,26";

        // What the surface is asked to draw, translation included.
        sealed class DrawRecorder : ISurfaceRecorder
        {
            public readonly List<string> Calls = new List<string>();
            public DrawSurface surface;
            public readonly Dictionary<GameImage, string> names = new Dictionary<GameImage, string>();
            // Each call also names the GUI matrix's horizontal scale it is drawn under.
            public bool withZoom;
            public void SetColor(int rgb) { }
            public bool FillRect(int x, int y, int width, int height) { return false; }
            public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
            public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
            {
                string name;
                if (image != null && names.TryGetValue(image, out name))
                    Calls.Add(name + " " + (int)srcY / (h > 0 ? h : 1) + " at " + (x + surface.GetTranslateX()) + "," + (y + surface.GetTranslateY() - GameController.TopOffset) + " t" + transform +
                              " a" + anchor + (withZoom ? " zoom " + MirelEngine.GUI.matrix.m00 : ""));
                return false;
            }
        }

        static int savedWidth, savedHeight, savedFull, savedBar, savedUnit, savedTop;

        // places: "column,row" pairs separated by spaces; the grid is columns x rows cells of 0.
        static WorldMapScreen Build(int columns, int rows, string places)
        {
            ServerMessagesProbe.Reset(9);
            savedWidth = GameController.ScreenWidth;
            savedHeight = GameController.ScreenHeight;
            savedFull = GameController.FullHeight;
            savedBar = GameController.BottomBarHeight;
            savedUnit = UiComponent.Unit;
            savedTop = GameController.TopOffset;
            GameController.ScreenWidth = Width;
            GameController.ScreenHeight = Height;
            GameController.FullHeight = Height;
            GameController.CenterX = Width / 2;
            GameController.BottomBarHeight = 0;
            GameController.PinchActive = false;
            UiComponent.Unit = 1;
            ObjectList list = new ObjectList();
            foreach (string pair in places.Split(new[] { ' ' }, System.StringSplitOptions.RemoveEmptyEntries))
            {
                string[] parts = pair.Split(',');
                OverviewSite place = new OverviewSite();
                place.column = sbyte.Parse(parts[0]);
                place.row = sbyte.Parse(parts[1]);
                place.siteId = (short)(819 + list.Count());
                // The cases' places stand still at the start of their bob.
                place.phase = 0;
                place.name = "p" + list.Count();
                list.Add(place);
            }
            WorldMapScreen.detailMode = true;
            WorldMapScreen map = WorldMapScreen.GetInstance();
            map.Setup(new SpriteSheet(GameImage.Create(Cell, Cell * 2), Cell, Cell), new sbyte[columns * rows], list, columns, Cell,
                      SoftCommand.CreateWithListener("Go", 3, GameScreen.GetInstance()));
            ServerMessagesProbe.Sent();
            return map;
        }

        static void Finish(WorldMapScreen map)
        {
            ReleasePointer();
            GameController.ScreenWidth = savedWidth;
            GameController.ScreenHeight = savedHeight;
            GameController.FullHeight = savedFull;
            GameController.BottomBarHeight = savedBar;
            UiComponent.Unit = savedUnit;
            GameController.TopOffset = savedTop;
            WorldMapScreen.detailMode = false;
            WorldMapScreen.frameAction = null;
            map.velocityX = map.velocityY = 0;
            ServerMessagesProbe.Restore();
        }

        static void ReleasePointer()
        {
            GameController.PointerPressed = GameController.PointerHeld = GameController.PointerReleased = false;
        }

        // One input step with the pointer pressed at, held at or released at (x, y).
        static void Step(WorldMapScreen map, string phase, int x, int y)
        {
            GameController.FrameCounter++;
            GameController.PointerX = x;
            GameController.PointerY = y;
            GameController.PointerPressed = phase == "press";
            GameController.PointerHeld = phase == "press" || phase == "hold";
            GameController.PointerReleased = phase == "release";
            if (phase == "press")
            {
                GameController.PressX = x;
                GameController.PressY = y;
            }
            map.ProcessInput();
            ReleasePointer();
        }

        // A press at (x, y), holds moving to (x - dx, y - dy) over steps frames, a release there.
        static void Drag(WorldMapScreen map, int x, int y, int dx, int dy, int steps, int pauseBeforeRelease)
        {
            Step(map, "press", x, y);
            for (int i = 1; i <= steps; i++)
                Step(map, "hold", x - dx * i / steps, y - dy * i / steps);
            for (int i = 0; i < pauseBeforeRelease; i++)
                Step(map, "hold", x - dx, y - dy);
            Step(map, "release", x - dx, y - dy);
        }

        static string Scroll()
        {
            return "scroll " + WorldMapScreen.scrollX + "," + WorldMapScreen.scrollY + " target " + WorldMapScreen.targetX + "," + WorldMapScreen.targetY;
        }

        // The origin and the scroll limits of a grid of that size, then the scroll after a drag
        // of (dx, dy) from the screen's middle and ten frames.
        public static string Layout(int columns, int rows, int dx, int dy)
        {
            WorldMapScreen map = Build(columns, rows, "");
            string result = "origin " + map.originX + "," + map.originY + " max " + WorldMapScreen.maxScrollX + "," + WorldMapScreen.maxScrollY;
            // The map samples the pointer on every third frame: the last held frame (6) is one,
            // so the release finds the pointer where it was sampled and does not fling.
            GameController.FrameCounter = 1;
            Drag(map, Width / 2, Height / 2, dx, dy, 4, 0);
            for (int i = 0; i < 10; i++)
                map.Update();
            result += " | " + Scroll();
            Finish(map);
            return result;
        }

        // Place 0 selected and shown selected; then a drag of (dx, dy) from a point without a
        // place: whether the selection look is hidden while held and after the release.
        public static string SelectionLook(int dx, int dy)
        {
            WorldMapScreen map = Build(60, 60, "30,30");
            map.hideSelection = false;
            Step(map, "press", 40, 400);
            Step(map, "hold", 40 - dx, 400 - dy);
            string result = "held " + map.hideSelection;
            Step(map, "release", 40 - dx, 400 - dy);
            result += " released " + map.hideSelection;
            Finish(map);
            return result;
        }

        // A drag of (dx, dy) over four frames, a pause of pause frames, a release; then the
        // velocity and the scroll of each frame while the velocity lasts (at most 80 frames).
        public static string Flick(int dx, int dy, int pause)
        {
            WorldMapScreen map = Build(200, 200, "");
            WorldMapScreen.scrollX = WorldMapScreen.targetX = 800;
            WorldMapScreen.scrollY = WorldMapScreen.targetY = 800;
            GameController.FrameCounter = 2;
            Drag(map, 160, 240, dx, dy, 4, pause);
            StringBuilder text = new StringBuilder("release v " + map.velocityX + "," + map.velocityY + " " + Scroll());
            for (int i = 0; i < 80 && (map.velocityX != 0 || map.velocityY != 0); i++)
            {
                map.Update();
                text.Append(" | v ").Append(map.velocityX).Append(',').Append(map.velocityY).Append(" s ").Append(WorldMapScreen.scrollX).Append(',').Append(WorldMapScreen.scrollY);
            }
            Finish(map);
            return text.ToString();
        }

        // Places 0 to 3 on a 20 x 30 grid (place 2 on its own cell); selected is selected and
        // shown; a tap at the middle of the given place's cell, lifted (dx, dy) further. Answers
        // the selection, its look, the targets and what was sent.
        public static string Tap(int selected, int place, int dx, int dy)
        {
            WorldMapScreen map = Build(40, 60, Places);
            WorldMapScreen.selectedPlace = selected;
            map.hideSelection = false;
            OverviewSite target = (OverviewSite)map.places.Get(place);
            int x = map.originX + target.column * Cell + Cell / 2 - (int)WorldMapScreen.scrollX;
            int y = map.originY + target.row * Cell + Cell / 2 - 20 - (int)WorldMapScreen.scrollY;
            Step(map, "press", x, y);
            Step(map, "release", x - dx, y - dy);
            string result = "selected " + WorldMapScreen.selectedPlace + " hidden " + map.hideSelection + " target " + WorldMapScreen.targetX + "," +
                            WorldMapScreen.targetY + " | " + ServerMessagesProbe.Sent();
            Finish(map);
            return result;
        }

        // What a paint draws of the places (markers and icons) with place selected; "hidden"
        // draws the selection like the others.
        public static string PaintPlaces(int selected, bool hidden)
        {
            WorldMapScreen map = Build(20, 30, Places);
            WorldMapScreen.selectedPlace = selected;
            map.hideSelection = hidden;
            DrawRecorder recorder = Recorder();
            DrawSurface surface = recorder.surface;
            map.PaintContent(surface);
            string result = string.Join(" | ", recorder.Calls.ToArray()) + " | names " + string.Join(" ", names.Lines.ToArray());
            Restore();
            Finish(map);
            return result;
        }

        // The places given phases p (one per place) and `frames` frame steps with place selected:
        // "phases <each place's phase> | <what a paint draws of the places> | names <names>".
        public static string Bob(int selected, int[] p, int frames)
        {
            WorldMapScreen map = Build(20, 30, Places);
            WorldMapScreen.selectedPlace = selected;
            for (int k = 0; k < p.Length && k < map.places.Count(); k++)
                ((OverviewSite)map.places.Get(k)).phase = p[k];
            for (int i = 0; i < frames; i++)
                map.Update();
            StringBuilder phases = new StringBuilder("phases");
            for (int k = 0; k < map.places.Count(); k++)
                phases.Append(' ').Append(((OverviewSite)map.places.Get(k)).phase);
            DrawRecorder recorder = Recorder();
            map.PaintContent(recorder.surface);
            string result = phases + " | " + string.Join(" | ", recorder.Calls.ToArray()) + " | names " + string.Join(" ", names.Lines.ToArray());
            Restore();
            Finish(map);
            return result;
        }

        // The phases of the places the overview grid makes of a grid of n place cells.
        public static string GridPhases(int n)
        {
            sbyte[] bytes = new sbyte[GameScreen.OverviewColumns * GameScreen.OverviewRows];
            for (int i = 0; i < n && i < bytes.Length; i++)
                bytes[i] = GameScreen.OverviewPlaceCell;
            ObjectList places = GameScreen.ReadOverviewGrid(new DataStream(bytes), new sbyte[bytes.Length]);
            StringBuilder text = new StringBuilder();
            for (int k = 0; k < places.Count(); k++)
                text.Append(k > 0 ? " " : "").Append(((OverviewSite)places.Get(k)).phase);
            return text.ToString();
        }

        static GameImage oldPlace, oldSelected;
        static UiFont oldFont1, oldFont2;
        static LineFont names;
        static SpriteSheet oldIcons, oldBanner;

        static DrawRecorder Recorder()
        {
            DrawRecorder recorder = new DrawRecorder();
            recorder.surface = new DrawSurface();
            recorder.surface.Recorder = recorder;
            oldPlace = WorldMapScreen.placeImage;
            oldSelected = WorldMapScreen.selectedPlaceImage;
            oldIcons = WorldMapScreen.placeIcons;
            oldBanner = WorldMapScreen.bannerSheet;
            WorldMapScreen.placeImage = GameImage.Create(12, 16);
            WorldMapScreen.selectedPlaceImage = GameImage.Create(12, 16);
            WorldMapScreen.placeIcons = new SpriteSheet(GameImage.Create(40, 160), 40, 40);
            WorldMapScreen.bannerSheet = new SpriteSheet(GameImage.Create(85, 35), 85, 35);
            recorder.names[WorldMapScreen.placeImage] = "place";
            recorder.names[WorldMapScreen.selectedPlaceImage] = "selected";
            recorder.names[WorldMapScreen.placeIcons.image] = "icon";
            recorder.names[WorldMapScreen.bannerSheet.image] = "banner";
            oldFont1 = GameController.Font1;
            oldFont2 = GameController.Font2;
            names = new LineFont(1);
            GameController.Font1 = names;
            GameController.Font2 = new LineFont(2);
            return recorder;
        }

        static void Restore()
        {
            WorldMapScreen.placeImage = oldPlace;
            WorldMapScreen.selectedPlaceImage = oldSelected;
            WorldMapScreen.placeIcons = oldIcons;
            WorldMapScreen.bannerSheet = oldBanner;
            GameController.Font1 = oldFont1;
            GameController.Font2 = oldFont2;
        }

        // The banner over openings and frames: "open" opens the map, "frames N" runs N frame
        // steps, "menu N" chooses menu entry N; after each the banner's timer and the number of
        // banner frames a paint draws.
        public static string Banner(int timerBefore, string script)
        {
            WorldMapScreen map = Build(20, 30, Places);
            WorldMapScreen.bannerTimer = timerBefore;
            DrawRecorder recorder = Recorder();
            StringBuilder text = new StringBuilder();
            string[] steps = script.Split(',');
            foreach (string raw in steps)
            {
                string step = raw.Trim();
                if (step == "open")
                    map.Open(GameScreen.GetInstance());
                else if (step.StartsWith("frames "))
                    for (int i = int.Parse(step.Substring(7)); i > 0; i--)
                        map.Update();
                else if (step.StartsWith("menu "))
                    map.OnMenuItem(int.Parse(step.Substring(5)));
                recorder.Calls.Clear();
                map.Paint(recorder.surface);
                int banners = 0;
                foreach (string call in recorder.Calls)
                    banners += call.StartsWith("banner") ? 1 : 0;
                text.Append(text.Length > 0 ? " | " : "").Append(step).Append(": timer ").Append(WorldMapScreen.bannerTimer).Append(" banners ").Append(banners);
            }
            Restore();
            WorldMapScreen.bannerTimer = -1;
            Finish(map);
            return text.ToString();
        }

        // A menu entry chosen: what was sent, the current screen and the open panel.
        public static string Menu(int id)
        {
            WorldMapScreen map = Build(20, 30, Places);
            map.Open(GameScreen.GetInstance());
            string result;
            try
            {
                map.OnMenuItem(id);
                ScreenBase current = GameController.CurrentScreen;
                result = ServerMessagesProbe.Sent() + " | current " + (current != null ? current.GetType().Name : "none") + " | panel " +
                         (GameController.OverlayPanel != null ? GameController.OverlayPanel.GetType().Name : "none");
            }
            finally
            {
                GameController.OverlayPanel = null;
                WorldMapScreen.bannerTimer = -1;
            }
            Finish(map);
            return result;
        }

        // The settings flag set before the set-up; a farm held and the tutorial pending (or not)
        // before the map opens twice: "flag f | cells held|none guide started|none owner map|other
        // pending p | again guide started|none".
        public static string Opening(bool pending)
        {
            GameSettings.WorldMapFlag = 1;
            WorldMapScreen map = Build(20, 30, Places);
            string result = "flag " + GameSettings.WorldMapFlag;
            try
            {
                FarmScreen.cells = new ObjectList();
                GameController.TutorialPending = pending;
                GameController.Guide = null;
                TutorialGuide.Owner = null;
                map.Open(GameScreen.GetInstance());
                result += " | cells " + (FarmScreen.cells == null ? "none" : "held") + " guide " + (GameController.Guide is TutorialGuide ? "started" : "none") +
                          " owner " + (TutorialGuide.Owner == map ? "map" : "other") + " pending " + GameController.TutorialPending;
                GameController.Guide = null;
                map.Open(GameScreen.GetInstance());
                result += " | again guide " + (GameController.Guide is TutorialGuide ? "started" : "none");
            }
            finally
            {
                GameController.Guide = null;
                GameController.TutorialPending = false;
                TutorialGuide.Owner = null;
                TutorialGuide.Active = false;
                WorldMapScreen.bannerTimer = -1;
            }
            Finish(map);
            return result;
        }

        // A grid of 2 x 1 cells painted at that map zoom: the tiles' draws with the GUI scale each
        // is drawn under, then the scale after the paint.
        public static string PaintTiles(float zoom)
        {
            WorldMapScreen map = Build(2, 1, "");
            float zoomBefore = UiComponent.Zoom;
            MirelEngine.Matrix4x4 matrixBefore = MirelEngine.GUI.matrix;
            DrawRecorder recorder = Recorder();
            recorder.withZoom = true;
            recorder.names[WorldMapScreen.tileSheet.image] = "tile";
            string result;
            try
            {
                UiComponent.Zoom = zoom;
                MirelEngine.GUI.matrix = MirelEngine.Matrix4x4.identity;
                map.PaintContent(recorder.surface);
                result = string.Join(" | ", recorder.Calls.ToArray()) + " | after " + MirelEngine.GUI.matrix.m00;
            }
            finally
            {
                UiComponent.Zoom = zoomBefore;
                MirelEngine.GUI.matrix = matrixBefore;
                Restore();
            }
            Finish(map);
            return result;
        }

        // The ring menu's paint over the world map or over the in-game screen, anchored on the
        // player (Mira): the names the paint draws.
        public static string RingOver(bool worldMap)
        {
            WorldMapScreen map = Build(20, 30, Places);
            RadialMenuScreen ring = RadialMenuScreen.GetInstance();
            ScreenBase previous = ring.previousScreen;
            object anchor = RadialMenuScreen.anchorObject;
            float zoom = UiComponent.Zoom;
            UiFont font5 = GameController.Font5, font6 = GameController.Font6;
            ObjectList items = ring.items;
            LineFont names5 = new LineFont(5);
            string result;
            try
            {
                UiComponent.Zoom = 1.0f;
                GameController.Font5 = names5;
                // The buttons' labels (none here) draw in kind 6.
                GameController.Font6 = new LineFont(6);
                ring.items = new ObjectList();
                ring.previousScreen = worldMap ? (ScreenBase)map : GameScreen.GetInstance();
                RadialMenuScreen.anchorObject = null;
                ring.anchorX = 100;
                ring.anchorY = 100;
                DrawSurface surface = new DrawSurface();
                surface.Recorder = new DrawRecorder { surface = surface };
                ring.PaintActionRing(surface);
                result = "names " + string.Join(" ", names5.Lines.ToArray());
            }
            finally
            {
                ring.previousScreen = previous;
                RadialMenuScreen.anchorObject = anchor;
                UiComponent.Zoom = zoom;
                GameController.Font5 = font5;
                GameController.Font6 = font6;
                ring.items = items;
            }
            Finish(map);
            return result;
        }
    }
}
