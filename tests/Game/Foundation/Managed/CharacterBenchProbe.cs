using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // What the map benchmark (bench/GameMapBenchmark.cpp) runs: one frame of 200 standing
    // characters of five worn layers each (figure templates of one picture, the world's shadow),
    // each updated and painted, against issuing the region draws such a frame makes directly,
    // recorded once. The names are hidden (the hide-names option), so a frame is pictures only.
    public static class CharacterBenchProbe
    {
        public const int Characters = 200;
        public const int Layers = 5;

        // The region draws of one frame, as the surface was asked for them; drawn as well.
        sealed class RegionRecorder : ISurfaceRecorder
        {
            public readonly List<GameImage> images = new List<GameImage>();
            public readonly List<int> values = new List<int>();
            public void SetColor(int rgb) { }
            public bool FillRect(int x, int y, int width, int height) { return true; }
            public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
            {
                images.Add(image);
                values.Add((int)srcX);
                values.Add((int)srcY);
                values.Add(w);
                values.Add(h);
                values.Add(transform);
                values.Add(x);
                values.Add(y);
                values.Add(anchor);
                return true;
            }
            public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return true; }
        }

        static readonly List<GameCharacter> characters = new List<GameCharacter>();
        static DrawSurface surface;
        static RegionRecorder recorder;
        // What Prepare installed, for Enter to put back after another probe replaced it.
        static DataTemplate[] templates;
        static FrameRegion[] figureFrames;
        static ImageRecord picture;
        static GameImage shadow;
        static int objectScale;
        static MapCamera camera;
        static float cameraX, cameraY, zoom;
        static bool cameraManual;
        static int screenHeight, fullHeight, centerX, centerY;
        static GameCharacter player;

        // The templates, the picture, the shadow and the characters; one frame recorded.
        // Answers the region draws of a frame (-1 when they could not be made).
        public static int Prepare()
        {
            if (ScreenMath.random == null)
                ScreenMath.InitTables();
            GameDataCache.ResetForTests();
            UiComponent.Unit = 2;
            GameController.ScreenWidth = 960;
            GameController.CurrentScreen = null;
            World.mapId = -1;
            GameScreen.selectedObject = null;
            NoticeScreen.GetInstance().Options[0] = 1;
            World.ShadowImage = GameImage.Create(24, 10);
            ImageRecord image = new ImageRecord();
            image.id = 5;
            image.image = GameImage.Create(160, 96);
            GameDataCache.Images.Put(GameDataCache.KeyText(image.id), image);
            int[] layers = { 20, 30, GameCharacter.BodyLayer, 45, 50 };
            DataTemplate[] table = new DataTemplate[60];
            FrameRegion[] frames = new FrameRegion[Layers];
            for (int i = 0; i < Layers; i++)
            {
                FrameRegion rect = new FrameRegion();
                rect.id = (short)i;
                rect.imageId = image.id;
                rect.x = (short)(i * 16);
                rect.width = 16;
                rect.height = 24;
                frames[i] = rect;
                MapLabel label = new MapLabel();
                label.id = (short)(10 + i);
                label.kind = -1;
                label.layer = (sbyte)layers[i];
                for (int f = 0; f < label.iconIds.Length; f++)
                {
                    label.iconIds[f] = (short)i;
                    label.offsetsX[f] = -8;
                    label.offsetsY[f] = (sbyte)(-24 - i * 2);
                }
                table[label.id] = label;
            }
            GameDataCache.Templates = table;
            GameDataCache.Frames = frames;
            templates = table;
            figureFrames = frames;
            picture = image;
            shadow = World.ShadowImage;
            objectScale = MapObject.scale;
            camera = MapCamera.GetInstance();
            cameraX = camera.x;
            cameraY = camera.y;
            cameraManual = MapCamera.manual;
            zoom = UiComponent.Zoom;
            screenHeight = GameController.ScreenHeight;
            fullHeight = GameController.FullHeight;
            centerX = GameController.CenterX;
            centerY = GameController.CenterY;
            player = GameSettings.Player;
            characters.Clear();
            for (int n = 0; n < Characters; n++)
            {
                GameCharacter c = new GameCharacter();
                c.id = n;
                c.SetPosition(20 + (n % 20) * 22, 40 + (n / 20) * 28);
                c.facing = (sbyte)(n % 2 == 0 ? 0 : 2);
                c.calmness = 100;
                for (int i = 0; i < Layers; i++)
                {
                    ItemEntry item = new ItemEntry();
                    item.itemId = (short)(10 + i);
                    c.AddItem(item);
                }
                characters.Add(c);
            }
            surface = new DrawSurface();
            recorder = new RegionRecorder();
            surface.Recorder = recorder;
            Frame();
            surface.Recorder = null;
            return recorder.images.Count;
        }

        // The benchmark's probes share the game's statics: puts back what Prepare set up (the
        // templates, frames, picture and scale) before this probe is measured after another one.
        public static int Enter()
        {
            GameDataCache.Templates = templates;
            GameDataCache.Frames = figureFrames;
            GameDataCache.Images.Put(GameDataCache.KeyText(picture.id), picture);
            World.ShadowImage = shadow;
            MapObject.scale = objectScale;
            MapCamera.instance = camera;
            camera.x = cameraX;
            camera.y = cameraY;
            MapCamera.manual = cameraManual;
            UiComponent.Zoom = zoom;
            GameController.ScreenHeight = screenHeight;
            GameController.FullHeight = fullHeight;
            GameController.CenterX = centerX;
            GameController.CenterY = centerY;
            GameSettings.Player = player;
            UiComponent.Unit = 2;
            GameController.ScreenWidth = 960;
            GameController.CurrentScreen = null;
            World.mapId = -1;
            GameScreen.selectedObject = null;
            return 0;
        }

        // Every character updated and painted.
        public static int Frame()
        {
            foreach (GameCharacter c in characters)
            {
                c.Update();
                c.Paint(surface);
            }
            return 0;
        }

        // The region draws of one more frame.
        public static int CountOneFrame()
        {
            RegionRecorder counting = new RegionRecorder();
            surface.Recorder = counting;
            Frame();
            surface.Recorder = null;
            return counting.images.Count;
        }

        // The recorded region draws issued directly.
        public static int Replayed()
        {
            List<GameImage> images = recorder.images;
            List<int> v = recorder.values;
            for (int i = 0, k = 0; i < images.Count; i++, k += 8)
                surface.DrawRegion(images[i], v[k], v[k + 1], v[k + 2], v[k + 3], v[k + 4], v[k + 5], v[k + 6], v[k + 7]);
            return 0;
        }
    }
}
