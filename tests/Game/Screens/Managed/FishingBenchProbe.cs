using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // What the fishing benchmark (bench/GameFishingBenchmark.cpp) runs: the live map frame of
    // LiveMapBenchProbe (60 x 11 map at display scale 2, 50 characters, the prerendered tile
    // layer) with 20 of its characters fishing, their lines stepped (FishingLine.Update) and
    // painted (FishingLine.Paint), against the same frame without the lines; the view rests
    // over the fishers.
    public static class FishingBenchProbe
    {
        public const int Lines = 20;
        public const short RodId = 30;

        static readonly ObjectList lines = new ObjectList();
        static readonly ObjectList noLines = new ObjectList();
        static DrawSurface surface;

        // The map, a rod for the fishers, their lines cast straight into the water (as for
        // another character already fishing) and run 200 frames. Answers the lines whose float
        // is drawn on a frame, or -1 when the map could not be made.
        public static int Prepare()
        {
            try
            {
                return SetUp();
            }
            catch (System.Exception failure)
            {
                System.Console.Error.WriteLine("FishingBenchProbe: " + failure);
                return -1;
            }
        }

        static int SetUp()
        {
            if (LiveMapBenchProbe.Prepare() <= 0)
                return -2;
            // The lines' angles need the tables (the map's own set-up only seeds the random source).
            ScreenMath.InitTables();
            MapLabel rod = new MapLabel();
            rod.id = RodId;
            rod.layer = FishingLine.RodLayer;
            rod.kind = -1;
            rod.offsetsX[3] = 4;
            rod.offsetsY[3] = -24;
            rod.offsetsX[14] = 6;
            rod.offsetsY[14] = -16;
            GameDataCache.Templates[RodId] = rod;
            FishingScreen.floatImage = GameImage.Create(8, 8);
            FishingScreen.catchSprites = new SpriteSheet(GameImage.Create(16, 8), 8, 8);
            lines.Clear();
            for (int i = 0, n = 0; i < World.objects.Count() && n < Lines; i++)
            {
                GameCharacter c = World.objects.Get(i) as GameCharacter;
                if (c == null)
                    continue;
                ItemEntry item = new ItemEntry();
                item.itemId = RodId;
                c.AddItem(item);
                c.state = FishingLine.RodUpPose;
                FishingLine line = new FishingLine();
                line.Attach(c);
                line.Launch();
                SlotEntry end = line.points[line.pointCount - 1];
                end.X = c.x + 105 + ScreenMath.Random(25);
                end.Y = c.y;
                line.settled = 1;
                line.castTimer = -1;
                line.SetPose(1);
                lines.Add(line);
                n++;
            }
            surface = new DrawSurface();
            GameScreen.fishingLines = lines;
            for (int f = 0; f < 200; f++)
                Frame();
            int drawn = FloatsDrawn();
            if (drawn != Lines)
            {
                FishingLine first = (FishingLine)lines.Get(0);
                System.Console.Error.WriteLine("FishingBenchProbe: " + lines.Count() + " lines, the first " + (first.character == null ? "without" : "with") +
                                               " a character, drawn from x " + first.drawPoints[0].X + " to " + first.drawPoints[first.pointCount - 1].X +
                                               ", camera at " + MapCamera.GetInstance().x);
            }
            return drawn;
        }

        sealed class FloatCounter : ISurfaceRecorder
        {
            public int floats;
            public void SetColor(int rgb) { }
            public bool FillRect(int x, int y, int width, int height) { return true; }
            public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
            {
                if (image == FishingScreen.floatImage)
                    floats++;
                return true;
            }
            public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return true; }
        }

        static int FloatsDrawn()
        {
            FloatCounter counter = new FloatCounter();
            surface.Recorder = counter;
            Frame();
            surface.Recorder = null;
            return counter.floats;
        }

        // The map frame, then the lines stepped and painted as the map screen does.
        static void Frame()
        {
            GameController.FrameCounter++;
            if (GameController.FrameCounter > 10000)
                GameController.FrameCounter = 0;
            GameController.World.Update();
            // The view over the fishers (the map's own update leads the camera to the player).
            MapCamera.GetInstance().SetPosition(600, 0);
            GameController.World.PaintMap(surface);
            GameScreen.UpdateFishingLines();
            GameScreen.PaintFishingLines(surface);
            GameController.World.PaintObjects(surface);
        }

        public static int WithLines()
        {
            GameScreen.fishingLines = lines;
            Frame();
            return 0;
        }

        // Takes every line segment and draws none of them: the lines' own arithmetic without the
        // surface's rotated line draws.
        sealed class LineSink : ILineRecorder
        {
            public bool DrawLine(int x1, int y1, int x2, int y2) { return false; }
        }

        static readonly LineSink sink = new LineSink();

        public static int WithLinesNotDrawn()
        {
            GameScreen.fishingLines = lines;
            surface.LineRecorder = sink;
            Frame();
            surface.LineRecorder = null;
            return 0;
        }

        public static int WithoutLines()
        {
            GameScreen.fishingLines = noLines;
            Frame();
            return 0;
        }
    }
}
