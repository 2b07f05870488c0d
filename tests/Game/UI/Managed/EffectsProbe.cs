using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // A font that splits texts at '|' and logs each draw as "font<kind> '<text>' x,y a<align>".
    public class LoggingFont : UiFont
    {
        public static readonly List<string> Lines = new List<string>();
        readonly int kind;
        public LoggingFont(int kind) : base(kind) { this.kind = kind; }
        public override string[] SplitLines(string text, int width) { return text.Split('|'); }
        public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign anchor)
        {
            Lines.Add("font" + kind + " '" + text + "' " + x + "," + y + " a" + (int)anchor);
        }
    }

    // Logs colours, fills and the draws of named pictures ("<name> <frame> at x,y a<anchor>").
    public class PanelRecording : ISurfaceRecorder
    {
        public readonly Dictionary<GameImage, string> Names = new Dictionary<GameImage, string>();
        public readonly Dictionary<GameImage, int> FrameHeights = new Dictionary<GameImage, int>();

        public void SetColor(int rgb) { LoggingFont.Lines.Add("colour " + rgb.ToString("X6")); }
        public bool FillRect(int x, int y, int width, int height)
        {
            LoggingFont.Lines.Add("fill " + x + "," + y + "," + width + "," + height);
            return false;
        }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            string name;
            if (image != null && Names.TryGetValue(image, out name))
            {
                int fh;
                int frame = FrameHeights.TryGetValue(image, out fh) && fh > 0 ? (int)srcY / fh : 0;
                LoggingFont.Lines.Add(name + " " + frame + " at " + x + "," + y + " a" + anchor);
            }
            return false;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
    }

    // A worn record of the two-page panel's figure: notes where the figure draws it.
    public class PanelFigureRecord : DataTemplate
    {
        public override void Paint(DrawSurface surface, int frame, int x, int y, int facing, int flag)
        {
            LoggingFont.Lines.Add("figure " + frame + " at " + x + "," + y + " facing " + facing + " flag " + flag);
        }
    }

    // The small elements and records, the companion and the two-page panel.
    public static class EffectsProbe
    {
        // ---- Rising particles ----

        // offsetY, life, direction, offsetX of particle 0 after one update from the given state.
        public static int[] Particle(int offsetY, int offsetX, int direction, int life)
        {
            ProbeStatics.Keep();
            ScreenMath.random = new RandomSource(1);
            RisingParticles p = new RisingParticles(0, 0);
            p.offsetY[0] = offsetY;
            p.offsetX[0] = offsetX;
            p.direction[0] = (sbyte)direction;
            p.life[0] = (sbyte)life;
            p.Update();
            return new int[] { p.offsetY[0], p.life[0], p.direction[0], p.offsetX[0] };
        }

        public static int SwayLimit(int offsetY) { return RisingParticles.SwayLimit(offsetY); }

        // Three particles made from the shared random source seeded with seed: per particle its
        // phase, offsetY, direction and life, then the same four as drawn from a second source
        // of that seed in the construction's order (phase 0..5, then a 0..1 draw, non-zero -1).
        public static int[] NewParticles(int seed)
        {
            ProbeStatics.Keep();
            ScreenMath.random = new RandomSource(seed);
            RisingParticles p = new RisingParticles(3, 4);
            List<int> r = new List<int>();
            for (int i = 0; i < 3; i++)
                r.AddRange(new int[] { p.phase[i], p.offsetY[i], p.direction[i], p.life[i] });
            RandomSource oracle = new RandomSource(seed);
            for (int i = 0; i < 3; i++)
            {
                int phase = oracle.NextInt(6);
                int direction = oracle.NextInt(2) != 0 ? -1 : 1;
                r.AddRange(new int[] { phase, -20 * i, direction, 6 });
            }
            r.Add(p.baseX);
            r.Add(p.baseY);
            return r.ToArray();
        }

        // ---- Text block, image element ----

        public static string[] TextBlockAt(int scale, string text, int x, int y)
        {
            ProbeStatics.Keep();
            UiComponent.Unit = scale;
            MapObject.scale = scale;
            GameController.Font0 = new LoggingFont(0);
            LoggingFont.Lines.Clear();
            new TextBlock(text, 100, x, y).Paint(new DrawSurface());
            return LoggingFont.Lines.ToArray();
        }

        // Kind 846 (or another) with a picture at (50, 100): its draws and the counter's text.
        public static string[] CounterElement(int scale, int kind, int counter)
        {
            ProbeStatics.Keep();
            UiComponent.Unit = scale;
            MapObject.scale = scale;
            GameController.Font3 = new LoggingFont(3);
            GameScreen.Counter = (sbyte)counter;
            ImageElement element = new ImageElement(kind, 50, 100, 0, 0);
            PanelRecording recording = new PanelRecording();
            element.image = GameImage.Create(8, 8);
            recording.Names[element.image] = "picture";
            DrawSurface surface = new DrawSurface();
            surface.Recorder = recording;
            LoggingFont.Lines.Clear();
            element.Paint(surface);
            return LoggingFont.Lines.ToArray();
        }

        // The element of that kind as a map makes it in resource set `set` (1 or 2): its
        // picture's width and height, the colour (0xRRGGBB) at the middle of the picture's top
        // half and the alpha (0 to 255) of its bottom-left pixel; four -1 without a picture.
        public static int[] ElementPicture(int set, int kind)
        {
            ProbeStatics.Keep();
            GameController.ResourceSet = set;
            ImageElement element = new ImageElement(kind, 50, 100, 0, 0);
            GameImage image = element.image;
            if (image == null)
                return new int[] { -1, -1, -1, -1 };
            // Texture rows count from the bottom.
            Color middle = image.texture.GetPixel(image.width / 2, image.height - 1 - image.height / 4);
            Color corner = image.texture.GetPixel(0, 0);
            int rgb = (Byte(middle.r) << 16) | (Byte(middle.g) << 8) | Byte(middle.b);
            return new int[] { image.width, image.height, rgb, Byte(corner.a) };
        }

        // The name of the pack the elements load their pictures from, and catalogue entry 79.
        public static string[] ElementPack()
        {
            return new string[] { ImageElement.PictureSet, GameTexts.Text79 };
        }

        static int Byte(float channel)
        {
            return (int)System.Math.Round(channel * 255);
        }

        // ---- Records ----

        public static int[] TextRunModes(int[] markers)
        {
            ProbeStatics.Keep();
            int[] modes = new int[markers.Length];
            for (int i = 0; i < markers.Length; i++)
            {
                TextRun run = new TextRun();
                run.Set(40 + i, 7, markers[i], 1);
                modes[i] = run.mode;
                if (run.number != 40 + i || run.y != 7 || run.markerCode != markers[i] || run.flag != 1)
                    modes[i] = -100;
            }
            return modes;
        }

        // A new keyed entry's two texts, quoted, or null.
        public static string FreshKeyedEntry()
        {
            KeyedEntry entry = new KeyedEntry();
            return (entry.title == null ? "null" : "'" + entry.title + "'") + " " + (entry.text == null ? "null" : "'" + entry.text + "'");
        }

        // The id found for each asked id (-1 none) in a list of entries with ids 3, 5, 5, 9; the
        // first 5 has count 1, the second 2; then the lookup in an empty list.
        public static int[] FindById(int[] ids)
        {
            ProbeStatics.Keep();
            ObjectList list = new ObjectList();
            int[] have = { 3, 5, 5, 9 };
            for (int i = 0; i < have.Length; i++)
            {
                KeyedEntry e = new KeyedEntry();
                e.id = (short)have[i];
                e.count = i;
                list.Add(e);
            }
            List<int> found = new List<int>();
            foreach (int id in ids)
            {
                KeyedEntry e = KeyedEntry.FindById(list, id);
                found.Add(e == null ? -1 : e.id * 10 + e.count);
            }
            found.Add(KeyedEntry.FindById(new ObjectList(), 3) == null ? -1 : 0);
            return found.ToArray();
        }

        // ---- Companion ----

        const int RecordId = 5;

        static GameCharacter leader;

        static CompanionEntity Companion(int pace)
        {
            ScreenMath.random = new RandomSource(7);
            MapLabel label = new MapLabel();
            label.id = RecordId;
            label.byteC = (sbyte)pace;
            GameDataCache.Templates = new DataTemplate[RecordId + 1];
            GameDataCache.Templates[RecordId] = label;
            leader = new GameCharacter();
            leader.x = 100;
            leader.y = 100;
            leader.companionId = RecordId;
            leader.scoreComplement = 100;
            GameSettings.Player = leader;
            World.mapWidth = 10;
            World.mapHeight = 10;
            CompanionEntity c = new CompanionEntity(leader);
            c.x = c.targetX = 100;
            c.y = c.targetY = 100;
            c.MoveMode = 0;
            c.Wait = 1000;
            return c;
        }

        // The pace a record's value gives.
        public static int Pace(int value)
        {
            ProbeStatics.Keep();
            return Companion(value).pace;
        }

        // Animation frames advanced over six updates (frames 0 .. 5) standing still.
        public static int Advances(int pace)
        {
            ProbeStatics.Keep();
            CompanionEntity c = Companion(pace);
            int advances = 0;
            for (int f = 0; f < 6; f++)
            {
                GameController.FrameCounter = f;
                int before = c.frame;
                c.Update();
                if (c.frame != before)
                    advances++;
            }
            return advances;
        }

        // Waypoints queued after the leader moves by (dx, dy) and one update, from a last
        // waypoint at the leader (or, fresh, as the companion was made).
        public static int Waypoints(int dx, int dy, int fresh)
        {
            ProbeStatics.Keep();
            CompanionEntity c = Companion(1);
            if (fresh == 0)
            {
                c.lastLeaderX = leader.x;
                c.lastLeaderY = leader.y;
            }
            leader.x += dx;
            leader.y += dy;
            c.Update();
            return c.waypoints.Count();
        }

        // Target x of `tries` wander steps from target x 100 with the player at playerX.
        public static int[] Wander(int playerX, int tries)
        {
            ProbeStatics.Keep();
            CompanionEntity c = Companion(1);
            int[] xs = new int[tries];
            for (int i = 0; i < tries; i++)
            {
                GameSettings.Player.x = playerX;
                c.Target = new SlotEntry(100, 50);
                c.y = 50;
                c.PickRandomStep();
                xs[i] = c.Target.X;
            }
            return xs;
        }

        // The target a queued waypoint becomes on the 10 x 10 tile map.
        public static int[] Clamped(int x, int y)
        {
            ProbeStatics.Keep();
            CompanionEntity c = Companion(1);
            c.waypoints.Add(new SlotEntry(x, y));
            c.PickRandomStep();
            return new int[] { c.Target.X, c.Target.Y };
        }

        // x, y after one step from (100, 100) with the heading, step count, speed and leader
        // percent; then the table's cosine and sine of the heading.
        public static int[] Step(int angle, int steps, int speed, int percent)
        {
            ProbeStatics.Keep();
            ScreenMath.InitTables();
            CompanionEntity c = Companion(1);
            c.Angle = angle;
            c.Steps = steps;
            c.speed = speed;
            c.Distance = 100000;
            leader.scoreComplement = (short)percent;
            c.Step();
            int a = ScreenMath.NormalizeAngle(angle);
            return new int[] { c.x, c.y, c.Steps, ScreenMath.CosTable(a), ScreenMath.SinTable(a) };
        }

        // One paint of a companion at (100, 100), standing (state 0, frame 0: part 0 of the
        // record), at that display scale with the camera at the origin: the record as the
        // template parser makes a map label (kind -1), id 5 or the placeholder id -1; its part 0
        // is region 3 (10 x height at 1, 2) of image record 9, offsets 4 and offsetY. The
        // recorded draws ("shadow ..." and "hover shadow ..." for the two shadow pictures,
        // "region ..." for the part), then " | hovering " and the flag after the paint. Facing
        // right, or left (mirrored) when mirrored is set.
        public static string Paint(int scale, int id, int offsetY, int height, int mirrored)
        {
            ProbeStatics.Keep();
            CompanionEntity c = Companion(1);
            c.facing = mirrored != 0 ? MapWalker.faceBack : MapWalker.faceLead;
            UiComponent.Unit = scale;
            MapLabel label = (MapLabel)GameDataCache.Templates[RecordId];
            label.kind = -1;
            label.id = (short)id;
            label.iconIds[0] = 3;
            label.offsetsX[0] = 4;
            label.offsetsY[0] = (sbyte)offsetY;
            FrameRegion region = new FrameRegion();
            region.id = 3; region.x = 1; region.y = 2; region.width = 10; region.height = (short)height; region.imageId = 9;
            GameDataCache.Frames = new FrameRegion[] { null, null, null, region };
            ImageRecord picture = new ImageRecord();
            picture.image = DrawRecorder.Image(64, 64);
            GameDataCache.Images.Put(GameDataCache.KeyText(9), picture);
            GameImage shadow = DrawRecorder.Image(8, 4);
            CompanionEntity.Images = new GameImage[] { DrawRecorder.Image(6, 3), shadow };
            MapCamera.instance = new MapCamera();
            GameController.ScreenWidth = 480 * scale;
            RadialMenuScreen.Instance = null;
            DrawSurface surface = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            c.Paint(surface);
            List<string> calls = new List<string>();
            foreach (string call in recorder.Calls)
                calls.Add(call.Replace("region 0 0 8 4 ", "shadow ").Replace("region 0 0 6 3 ", "hover shadow "));
            return string.Join("; ", calls.ToArray()) + " | hovering " + (c.hovering ? 1 : 0);
        }

        // Updates with a leader record of another type: the error raised.
        public static string WrongRecord()
        {
            ProbeStatics.Keep();
            CompanionEntity c = Companion(1);
            GameDataCache.Templates[RecordId] = new PlainTemplate();
            MapCamera.instance = new MapCamera();
            GameController.ScreenWidth = 480;
            string painted, made;
            try
            {
                c.Paint(new DrawSurface());
                painted = "no error";
            }
            catch (System.InvalidCastException)
            {
                painted = "cast error";
            }
            try
            {
                new CompanionEntity(leader);
                made = "no error";
            }
            catch (System.InvalidCastException)
            {
                made = "cast error";
            }
            return painted + ", " + made;
        }

        // ---- Two-page panel ----

        public static string[] TwoPage(int scale, int mode, int leftTimer, int rightTimer)
        {
            ProbeStatics.Keep();
            UiPainter painter = PainterProbe.Painter(scale);
            GameTexts.InitTables();
            PanelRecording recording = new PanelRecording();
            int fh = scale == 2 ? 40 : 20;
            GameImage tabs = GameImage.Create(scale == 2 ? 67 : 32, 2 * fh);
            recording.Names[tabs] = "tab";
            recording.FrameHeights[tabs] = fh;
            painter.lazySheet = new SpriteSheet(tabs, tabs.width, fh);
            GameImage[][] arrows = new GameImage[3][];
            for (int state = 0; state < 3; state++)
            {
                arrows[state] = new GameImage[4];
                for (int d = 0; d < 4; d++)
                {
                    arrows[state][d] = GameImage.Create(4, 4);
                    recording.Names[arrows[state][d]] = "arrow" + state + d;
                }
            }
            GameImage[][] saved = ListMenu.arrowImages;
            ListMenu.arrowImages = arrows;
            ListMenu menu = ListMenu.GetInstance();
            menu.width = 300;
            ListMenu.stripHeight = 24;
            UiComponent.FontHeight3 = 14;
            GameController.Font0 = new LoggingFont(0);
            GameController.Font3 = new LoggingFont(3);
            GameSettings.Player = new GameCharacter();
            // The figure: the world's shadow and one worn record, both noted where drawn.
            GameImage shadow = GameImage.Create(6, 4);
            recording.Names[shadow] = "shadow";
            World.ShadowImage = shadow;
            DataTemplate[] templates = new DataTemplate[8];
            templates[7] = new PanelFigureRecord();
            templates[7].layer = 30;
            GameDataCache.Templates = templates;
            ItemEntry worn = new ItemEntry();
            worn.itemId = 7;
            GameSettings.Player.AddItem(worn);
            GameSettings.Player.frame = 3;
            GameSettings.Player.facing = MapWalker.faceLead;
            GameSettings.Player.firstPanelText = "one";
            GameSettings.Player.secondPanelText = "two";
            GameTexts.List311 = new string[] { "tabA", "tabB" };
            GameTexts.Text89 = "first:";
            GameTexts.Text71 = "second:";
            DrawSurface surface = new DrawSurface();
            surface.Recorder = recording;
            LoggingFont.Lines.Clear();
            painter.DrawTwoPagePanel(surface, 0, mode, leftTimer, rightTimer);
            ListMenu.arrowImages = saved;
            return LoggingFont.Lines.ToArray();
        }

        // LoadTabSheet under the resource set: "same" when the sheet was left as it was, else its
        // frame size.
        public static string LoadTabs(int scale, int resourceSet)
        {
            ProbeStatics.Keep();
            UiPainter painter = PainterProbe.Painter(scale);
            SpriteSheet before = new SpriteSheet(GameImage.Create(2, 2), 2, 2);
            painter.lazySheet = before;
            int saved = GameController.ResourceSet;
            GameController.ResourceSet = resourceSet;
            painter.LoadTabSheet();
            GameController.ResourceSet = saved;
            return painter.lazySheet == before ? "same" : painter.lazySheet.frameWidth + "x" + painter.lazySheet.frameHeight;
        }
    }
}
