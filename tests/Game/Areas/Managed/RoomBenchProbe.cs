using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // What the room benchmark (bench/GameRoomBenchmark.cpp) runs: one frame of a 12 x 8 room at
    // display scale 2 and zoom 1.5 with 30 placed items, the owner placing a floor item (the
    // edit grid frames every free floor cell, the cursor icon and its frame drawn): World.Update
    // and the room screen's PaintRoom; against the same frame of the plain map screen
    // (World.Update and GameScreen.PaintContent over the same room and items) in the same run.
    public static class RoomBenchProbe
    {
        public const int Width = 12;
        public const int Height = 8;
        public const int Items = 30;

        static DrawSurface surface;
        static GameScreenAlt room;
        static GameScreen map;

        // Answers the number of cells the edit grid frames (0 when the editor would draw none).
        public static int Prepare()
        {
            try
            {
                return SetUp();
            }
            catch (System.Exception failure)
            {
                System.Console.Error.WriteLine("RoomBenchProbe: " + failure);
                return -1;
            }
        }

        static int SetUp()
        {
            UiComponent.Unit = 2;
            UiComponent.Zoom = 1.5f;
            GameController.ScreenWidth = 960;
            GameController.ScreenHeight = GameController.FullHeight = 640;
            GameController.CenterX = 480;
            GameController.CenterY = 320;
            GameController.CurrentScreen = null;
            GameController.PopupMenu = null;
            if (GameController.World == null)
                GameController.World = new World();
            World.mapWidth = Width;
            World.mapHeight = Height;
            World.tileCodes = new sbyte[Width * Height];
            World.cellGraphics = new short[Width * Height];
            for (int i = 0; i < World.cellGraphics.Length; i++)
            {
                bool wall = i < 2 * Width;
                World.cellGraphics[i] = (short)(wall ? 20 + i % 3 : i % 5);
                World.tileCodes[i] = wall ? (sbyte)88 : (sbyte)80;
            }
            World.mapId = 0;
            World.customMapId = -1;
            World.mapEffect = -1;
            World.ClearAllLists();
            World.tileSheet = new SpriteSheet(GameImage.Create(48 * 8, 48 * 4), 48, 48);
            MapCamera.instance = new MapCamera();
            MapCamera.manual = true;
            GameScreenAlt.WallThreshold = 20;
            GameDataCache.ObjectKinds = new ObjectList();
            MarkerEntry entry = new MarkerEntry();
            entry.id = 900;
            entry.frameId = 900;
            entry.listed = 1;
            entry.value = 1;
            entry.slots.Add(new SlotEntry(0, 0));
            GameDataCache.ObjectKinds.Add(entry);
            room = new GameScreenAlt();
            for (int n = 0; n < Items; n++)
            {
                MapMarker item = new MapMarker();
                item.entryId = 900;
                item.x = item.targetX = (n % Width) * 24;
                item.y = item.targetY = (2 + (n / Width) * 2) * 24;
                room.placedItems.Add(item);
                World.objects.Add(item);
                room.OccupyCells(item);
            }
            World.SortObjects(World.objects);
            GameScreenAlt.Editing = GameScreenAlt.Placing = true;
            room.selectedIndex = 0;
            room.cursorX = 5 * 24;
            room.cursorY = 5 * 24;
            map = new GameScreen();
            surface = new DrawSurface();
            return room.EditGridCells().Count();
        }

        static void Tick()
        {
            GameController.FrameCounter++;
            if (GameController.FrameCounter > 10000)
                GameController.FrameCounter = 0;
            GameController.World.Update();
        }

        public static void RoomFrame()
        {
            Tick();
            room.PaintRoom(surface);
        }

        public static void MapFrame()
        {
            Tick();
            map.PaintContent(surface);
        }
    }
}
