using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // 1,000 map markers at display scale 2 on a 960 x 640 view, 10 of them in view: the 990
    // culled ones painted once against the 10 drawn ones painted 99 times each, so both calls
    // paint 990 markers. Each marker draws a 24 x 24 region of a 64 x 64 picture.
    public static class MapElementBenchProbe
    {
        public const int Count = 1000, InView = 10;
        static MapMarker[] culled, drawn;
        static DrawSurface surface;

        static FrameRegion[] frames;
        static ImageRecord picture;
        static ObjectList kinds;
        static MapCamera camera;

        public static int Prepare()
        {
            FrameRegion region = new FrameRegion();
            region.id = 3; region.x = 0; region.y = 0; region.width = 24; region.height = 24; region.imageId = 9;
            frames = new FrameRegion[] { null, null, null, region };
            picture = new ImageRecord();
            picture.image = GameImage.Create(64, 64);
            MarkerEntry entry = new MarkerEntry();
            entry.id = 5; entry.frameId = 3;
            kinds = new ObjectList();
            kinds.Add(entry);
            camera = new MapCamera();
            Enter();
            culled = new MapMarker[Count - InView];
            drawn = new MapMarker[InView];
            for (int i = 0; i < Count; i++)
            {
                MapMarker marker = new MapMarker();
                bool inView = i % (Count / InView) == 0;
                // In view: across the first 400 map pixels; culled: right of the view.
                marker.Init(1, inView ? (i / (Count / InView)) * 40 : 600 + i, 100, 0, 5);
                if (inView)
                    drawn[i / (Count / InView)] = marker;
                else
                    culled[i - i / (Count / InView) - 1] = marker;
            }
            surface = new DrawSurface();
            return CountDrawn();
        }

        // The benchmark's probes share the game's statics: puts back the markers' frame, picture,
        // kinds, scale and camera before this probe is measured after another one.
        public static int Enter()
        {
            UiComponent.Unit = 2;
            MapObject.scale = 2;
            GameController.ScreenWidth = 960;
            GameController.ScreenHeight = 640;
            World.mapId = 26;
            MapCamera.instance = camera;
            MapCamera.manual = true;
            camera.x = 0;
            camera.y = 0;
            GameDataCache.Frames = frames;
            GameDataCache.Images.Put(GameDataCache.KeyText(9), picture);
            GameDataCache.ObjectKinds = kinds;
            return 0;
        }

        // How many of all 1,000 drew (10 expected): counted on a recorder.
        static int CountDrawn()
        {
            DrawSurface counting = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            counting.Recorder = recorder;
            foreach (MapMarker m in culled)
                m.Paint(counting);
            foreach (MapMarker m in drawn)
                m.Paint(counting);
            return recorder.Calls.Count;
        }

        public static int PaintCulled()
        {
            MapMarker[] list = culled;
            for (int i = 0; i < list.Length; i++)
                list[i].Paint(surface);
            return list.Length;
        }

        public static int PaintDrawn()
        {
            MapMarker[] list = drawn;
            for (int k = 0; k < (Count - InView) / InView; k++)
                for (int i = 0; i < list.Length; i++)
                    list[i].Paint(surface);
            return list.Length;
        }
    }
}
