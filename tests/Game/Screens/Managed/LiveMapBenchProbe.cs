using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // What the live map benchmark (bench/GameMapBenchmark.cpp) runs: one frame of World.Update,
    // PaintMap and PaintObjects on a 60 x 11 map at display scale 2 with its sky and foreground
    // strips and 50 characters of five worn layers (CharacterBenchProbe's figure templates), the
    // tile layer from the three prerendered images against the same frame drawn cell by cell from
    // the tile sheet; and SortObjects of 100 objects, with the bytes it allocates.
    public static class LiveMapBenchProbe
    {
        public const int Width = 60;
        public const int Height = 11;
        public const int Characters = 50;
        public const int SortedObjects = 100;

        static DrawSurface surface;
        static GameImage[] prerendered;
        static ObjectList sortList;
        static object[] sortOrder;

        static World world;
        static sbyte[] codes;
        static short[] graphics;
        static SpriteSheet sheet;
        static GameImage sky, mapImage;
        static GameCharacter player;
        static ObjectList placed;

        // The map, its sheet and strips, the characters; the prerender run to its end. Answers the
        // map's cells, or -1 when the prerender did not complete.
        public static int Prepare()
        {
            CharacterBenchProbe.Prepare();
            world = GameController.World ?? new World();
            codes = new sbyte[Width * Height];
            graphics = new short[Width * Height];
            for (int i = 0; i < graphics.Length; i++)
                graphics[i] = (short)(i % 97);
            sheet = new SpriteSheet(GameImage.Create(48 * 32, 48 * 8), 48, 48);
            sky = GameImage.Create(192, 164);
            mapImage = GameImage.Create(192, 80);
            player = new GameCharacter();
            placed = new ObjectList();
            for (int n = 0; n < Characters; n++)
            {
                GameCharacter c = new GameCharacter();
                c.id = 1000 + n;
                c.SetPosition(320 + (n % 10) * 40, 60 + (n / 10) * 40);
                c.facing = (sbyte)(n % 2 == 0 ? 0 : 2);
                c.calmness = 100;
                for (int i = 0; i < CharacterBenchProbe.Layers; i++)
                {
                    ItemEntry item = new ItemEntry();
                    item.itemId = (short)(10 + i);
                    c.AddItem(item);
                }
                placed.Add(c);
            }
            prerendered = null;
            Enter();
            surface = new DrawSurface();
            World.prerenderImages = null;
            World.BeginMapPrerender();
            for (int r = 0; r < Height && World.prerenderRow != -1; r++)
                World.PrerenderNextRow();
            if (!World.PrerenderComplete())
                return -1;
            prerendered = World.prerenderImages;
            sortList = new ObjectList();
            sortOrder = new object[SortedObjects];
            for (int i = 0; i < SortedObjects; i++)
            {
                MapObject o = new MapObject();
                o.y = (i * 37) % 101;
                sortOrder[i] = o;
                sortList.Add(o);
            }
            return Width * Height;
        }

        // The benchmark's probes share the game's statics: puts back the map, its pictures, the
        // characters, the player and a fresh camera as Prepare made them, before this probe is
        // measured after another one.
        public static int Enter()
        {
            CharacterBenchProbe.Enter();
            UiComponent.Unit = 2;
            UiComponent.Zoom = 1f;
            GameController.ScreenWidth = 960;
            GameController.ScreenHeight = 640;
            GameController.FullHeight = 640;
            GameController.CenterX = 480;
            GameController.CenterY = 320;
            GameController.ResourceSet = 0;
            GameController.CurrentScreen = null;
            GameController.PopupMenu = null;
            GameController.World = world;
            World.mapWidth = Width;
            World.mapHeight = Height;
            World.tileCodes = codes;
            World.cellGraphics = graphics;
            World.mapId = 0;
            World.customMapId = -1;
            World.mapEffect = -1;
            // The other lists emptied; the characters' own list is installed after (the clearing
            // would empty it).
            World.objects = new ObjectList();
            World.ClearAllLists();
            World.objects = placed;
            characters = placed;
            World.tileSheet = sheet;
            World.skyImage = sky;
            world.mapImage = mapImage;
            world.clouds = null;
            World.stars.Clear();
            World.prerenderImages = prerendered;
            MapCamera.instance = new MapCamera();
            MapCamera.manual = true;
            MapCamera.instance.maxX = Width * 48 - 960;
            MapCamera.instance.maxY = Height * 48 - 640;
            MapCamera.instance.SetPosition(600, 0);
            player.SetPosition(900, 200);
            GameSettings.Player = player;
            return 0;
        }

        static void Frame()
        {
            GameController.FrameCounter++;
            if (GameController.FrameCounter > 10000)
                GameController.FrameCounter = 0;
            GameController.World.Update();
            GameController.World.PaintMap(surface);
            GameController.World.PaintObjects(surface);
        }

        // The same frames without the characters: the map's own cost.
        static readonly ObjectList noObjects = new ObjectList();
        static ObjectList characters;

        public static int MapOnlyPrerendered()
        {
            World.objects = noObjects;
            FramePrerendered();
            World.objects = characters;
            return 0;
        }

        public static int MapOnlySpritePath()
        {
            World.objects = noObjects;
            FrameSpritePath();
            World.objects = characters;
            return 0;
        }

        public static int FramePrerendered()
        {
            World.prerenderImages = prerendered;
            Frame();
            return 0;
        }

        public static int FrameSpritePath()
        {
            World.prerenderImages = null;
            Frame();
            return 0;
        }

        // Counts the surface's region draws and fills, drawing them as well.
        sealed class CountingRecorder : ISurfaceRecorder
        {
            public int regions, fills;
            public void SetColor(int rgb) { }
            public bool FillRect(int x, int y, int width, int height) { fills++; return true; }
            public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor) { regions++; return true; }
            public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return true; }
        }

        // The region draws and fills of one frame on each path: "prerendered R F sprite path R F".
        public static string DrawCounts()
        {
            CountingRecorder prerenderedCount = new CountingRecorder(), spriteCount = new CountingRecorder();
            surface.Recorder = prerenderedCount;
            FramePrerendered();
            surface.Recorder = spriteCount;
            FrameSpritePath();
            surface.Recorder = null;
            return "prerendered " + prerenderedCount.regions + " " + prerenderedCount.fills + " sprite path " + spriteCount.regions + " " + spriteCount.fills;
        }

        // SortObjects of the 100 objects from the same shuffled order.
        public static int Sort()
        {
            for (int i = 0; i < SortedObjects; i++)
                sortList.Set(sortOrder[i], i);
            World.SortObjects(sortList);
            return 0;
        }

        // The bytes 1,000 sorts allocate on this thread (after one warm-up sort).
        public static int SortAllocations()
        {
            Sort();
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int k = 0; k < 1000; k++)
                Sort();
            return (int)(GC.GetAllocatedBytesForCurrentThread() - before);
        }
    }
}
