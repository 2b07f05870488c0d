using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // What the fishing benchmark (bench/GameFishingBenchmark.cpp) runs: the live map frame of
    // LiveMapBenchProbe (60 x 11 map at display scale 2, 50 characters, the prerendered tile
    // layer) with 20 of its characters fishing, their lines stepped (FishingLine.Update) and
    // painted (FishingLine.Paint), against the same frame without the lines.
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
            if (LiveMapBenchProbe.Prepare() <= 0)
                return -1;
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
            return FloatsDrawn();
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

        public static int WithoutLines()
        {
            GameScreen.fishingLines = noLines;
            Frame();
            return 0;
        }
    }
}
