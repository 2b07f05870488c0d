using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Areas
{
    // The room screen: the inside of a house drawn on the shared World map, with the local
    // player, the visitors and the placed furnishings. A visit is -65 request, the tile set from
    // storage or -73, then the -65 reply (Enter), which shows the screen; the player leaves by a
    // door cell (code 21, command 50 with 21, 0). The tile set is in GameScreenAlt_TileSet.cs,
    // the panels and commands in GameScreenAlt_Panels.cs, painting in GameScreenAlt_Paint.cs, the
    // editor in GameScreenAlt_Editor*.cs; the menu objects are RoomActions*.cs.
    //
    // The room grid is World's: cellGraphics is the paint grid (one tile frame per cell, values
    // at or above WallThreshold are walls), tileCodes the codes (80 free floor, 88 wall or
    // blocked, 21 door, 79 / 67 / 88 occupied). Placed items are MapMarkers: entryId the catalog
    // id, transform the mirror flag (0 or 2), targetX / targetY the home position. Map pixels,
    // 24 to a cell. One instance for the run; main thread only.
    public partial class GameScreenAlt : ScreenBase, TextInputListener
    {
        // Cell codes of the room grid.
        public const int FloorCode = 80;
        public const int WallCode = 88;
        public const int DoorCode = 21;
        public const int Cell = 24;
        // The room map ids are room kind + 67 (the maps 68, 69, 70 draw markers as icons).
        public const int RoomMapBase = 67;
        // The camera key of a room: room kind + 70.
        public const int CameraKeyBase = 70;
        public const int RoomMusic = 83;

        // ---- Class-wide state -----------------------------------------------------------------

        // Null until GetInstance.
        public static GameScreenAlt Instance;
        // Paint values at or above it are wall paints.
        public static short WallThreshold;
        // Editor flags; they persist across visits until an editor operation clears them.
        public static bool Placing;
        public static bool Editing;
        public static bool Moving;
        // The editor cursor kept between editor actions; -1 none.
        public static int LastCursorX = -1;
        public static int LastCursorY = -1;

        // While either is set the controller keeps the menus and the chat closed.
        public static bool BlockFlagA;
        public static bool BlockFlagB;

        // ---- Instance state -------------------------------------------------------------------

        public SoftCommand applyCommand;
        public SoftCommand finishCommand;
        public SoftCommand thirdCommand;
        // The furnishings of the room (MapMarker).
        public ObjectList placedItems = new ObjectList();
        // Null until the first -43 reply; index = paint value (NamedValuePair: name, first and
        // second price, -1 = not sold for that currency).
        public NamedValuePair[] paintTable;
        // Tile x, tile y and catalog id of the item being moved.
        public SlotEntry savedItem = new SlotEntry();
        // Pixel position the local player is placed at.
        public SlotEntry entrance = new SlotEntry();
        public RoomTileSet tileSet;
        public SpriteSheet arrowSheet;
        public SpriteSheet buttonSheet;
        public int[] frameColours = { 0x19C407, 0xE0FA01 };
        // Copy of the paint grid while the paint menu is open; null otherwise.
        public short[] paintBackup;
        public ObjectList firstTransferList;
        public ObjectList secondTransferList;
        public int cursorX;
        public int cursorY;
        public int selectedIndex = -1;
        public sbyte roomKind = -1;
        public int paintMode = -1;
        public int selectedItem = -1;
        public int ownerId;
        // The editor's own drag (apart from the scroller's dragging flag of ScreenBase).
        public bool editorDragging;
        public bool dragOnItem;
        public int dragOffsetX;
        public int dragOffsetY;
        public int touchedItem = -1;
        // The item name of the catalog entry being placed (for the purchase options).
        public string placingName;
        public int transferValue;
        public sbyte transferByte;

        static int Scale { get { return UiComponent.Unit; } }

        public static GameScreenAlt GetInstance()
        {
            if (Instance == null)
                Instance = new GameScreenAlt();
            return Instance;
        }

        // Public for the tests' fresh rooms; the game uses GetInstance.
        public GameScreenAlt()
        {
            applyCommand = SoftCommand.CreateWithId(RoomTexts.ApplyPaint, 0);
            finishCommand = SoftCommand.CreateWithId(RoomTexts.Finish, 1);
            thirdCommand = SoftCommand.CreateWithId(RoomTexts.Shared, 2);
        }

        // The editor's arrow and button sheets, loaded when the editor first draws; null while
        // missing (one log line: the editor then draws no arrows or buttons).
        bool sheetsLoaded;

        public void LoadSheets()
        {
            if (sheetsLoaded)
                return;
            sheetsLoaded = true;
            int frame = 15 * Scale;
            try
            {
                arrowSheet = SpriteSheet.Load(RoomTexts.ArrowSheet, frame, frame);
                buttonSheet = SpriteSheet.Load(RoomTexts.ButtonSheet, frame, frame);
            }
            catch (Exception e)
            {
                Debug.LogError("The room's arrow and button pictures are missing: " + e.Message);
                arrowSheet = buttonSheet = null;
            }
        }

        // ---- Entering ---------------------------------------------------------------------------

        // Reply -65: the room of the owner. A grid that is empty, has width 0 or does not fill
        // whole rows is refused with one log line and the room stays as it was.
        public void Enter(sbyte kind, int owner, short[] grid, int width, ObjectList items, ObjectList characters)
        {
            if (grid == null || width <= 0 || grid.Length == 0 || grid.Length % width != 0)
            {
                Debug.LogError("Room of player " + owner + " refused: " + (grid == null ? 0 : grid.Length)
                    + " cells do not make whole rows of width " + width);
                return;
            }
            roomKind = kind;
            ownerId = owner;
            placedItems = items ?? new ObjectList();
            int h = grid.Length / width;
            LoadRoomMap(kind);
            World.mapWidth = (short)width;
            World.mapHeight = (short)h;
            World.cellGraphics = grid;
            World.tileCodes = new sbyte[grid.Length];
            int frames = TileFrameCount();
            int doors = 0, firstDoorX = -1;
            for (int x = 0; x < width; x++)
            {
                for (int y = 0; y < h; y++)
                    World.tileCodes[y * width + x] = (sbyte)(grid[y * width + x] < WallThreshold ? FloorCode : WallCode);
                int bottom = (h - 1) * width + x;
                if (frames > 0 && frames == grid[bottom] + 1)
                {
                    grid[bottom] = h > 1 ? grid[bottom - width] : grid[bottom];
                    World.tileCodes[bottom] = DoorCode;
                    if (doors == 0)
                        firstDoorX = x * Cell;
                    doors++;
                }
            }
            entrance.X = firstDoorX + doors * Cell / 2;
            entrance.Y = h * Cell - 30;
            GameCharacter player = GameSettings.Player;
            if (player != null)
            {
                player.SetPosition(entrance.X, entrance.Y);
                // The player's companion came back with the map load at the player's place on
                // the map before: it stands at the entrance too, at rest.
                CompanionEntity companion = World.FindLinkedObjectById(player.id);
                if (companion != null)
                {
                    companion.SetPosition(entrance.X, entrance.Y);
                    companion.StopMoving();
                }
            }
            MapCamera.GetInstance().Reset(kind + CameraKeyBase);
            if (tileSet != null && tileSet.image != null)
                World.tileSheet = new SpriteSheet(tileSet.image, Cell * Scale, Cell * Scale);
            if (characters != null)
            {
                for (int i = 0; i < characters.Count(); i++)
                {
                    GameCharacter c = characters.Get(i) as GameCharacter;
                    if (c == null)
                        continue;
                    c.targetX = c.x;
                    c.targetY = c.y;
                    if (player == null || c.id != player.id)
                        World.AddObject(c);
                }
            }
            PlaceUnplacedItems();
            GameScreen.GetInstance().SendPlayerPosition();
            AddItemsToWorld(placedItems);
            Show();
            GameController.HideMessageBox();
        }

        // What the room needs of a map load: the lists emptied, the selection dropped, the map
        // id of the room kind; the grid itself comes from the -65 body. A map load also ends the
        // arrival of the map before (the vehicle and its hold on the camera): left running, its
        // camera step would pull the view of a room narrower than the screen back to the left
        // edge every few frames, against the centring of the room.
        static void LoadRoomMap(int kind)
        {
            ArrivalVehicle.busy = 0;
            MapCamera.freeScroll = false;
            World.ClearAllLists();
            World.selectedObject = null;
            GameScreen.selectedObject = null;
            World.customMapId = -1;
            World.mapId = kind + RoomMapBase;
            GameCharacter player = GameSettings.Player;
            if (player != null)
                World.AddObject(player);
        }

        // The number of tile frames in the held tile image; 0 without one.
        int TileFrameCount()
        {
            if (tileSet == null || tileSet.image == null)
                return 0;
            return tileSet.image.height / (Cell * Scale);
        }

        // Items at (0, 0) go to the first free floor cell (row-major), each reported with -71;
        // without a free cell an item takes the position given to the previous one (0, 0 at
        // first). Then every item beside a wall sorts one pixel lower (its home y unchanged).
        void PlaceUnplacedItems()
        {
            int lastX = 0, lastY = 0;
            for (int i = 0; i < placedItems.Count(); i++)
            {
                MapMarker item = (MapMarker)placedItems.Get(i);
                if (item.x != 0 || item.y != 0)
                    continue;
                int cell = Array.IndexOf(World.tileCodes, (sbyte)FloorCode);
                if (cell >= 0)
                {
                    lastX = (cell % World.mapWidth) * Cell;
                    lastY = (cell / World.mapWidth) * Cell;
                }
                item.x = item.targetX = lastX;
                item.y = item.targetY = lastY;
                if (cell >= 0)
                    OccupyCells(item);
                MapRequests.GetInstance().SendCmdM71(item.entryId, 0, 0, lastX / Cell, lastY / Cell, item.transform);
            }
            for (int i = 0; i < placedItems.Count(); i++)
            {
                MapMarker item = (MapMarker)placedItems.Get(i);
                if (IsBesideWall(item))
                    item.y += 1;
            }
        }

        // ---- Screen protocol --------------------------------------------------------------------

        public override void Show()
        {
            GameController.CurrentScreen = this;
            SoundBank.PlayMusic(RoomMusic);
        }

        public override void ResetView()
        {
            MapCamera.GetInstance().Reset(roomKind + CameraKeyBase);
        }

        public override void Update()
        {
            GameScreen.GetInstance().Update();
            if (selectedItem == -1)
            {
                for (int i = 0; i < placedItems.Count(); i++)
                {
                    MapMarker item = (MapMarker)placedItems.Get(i);
                    if (Math.Abs(item.targetX - item.x) > 1 || Math.Abs(item.targetY - item.y) > 1)
                    {
                        item.x += (item.targetX - item.x) / 2;
                        item.y += (item.targetY - item.y) / 2;
                    }
                    else
                    {
                        item.x = item.targetX;
                        item.y = item.targetY;
                    }
                }
            }
            if (!Editing && !Placing && RightCommand == null && GameScreen.GetInstance().RightCommand != null)
                RightCommand = World.nextTargetCommand;
        }

        public override void KeyPressed(int code)
        {
            ChatInputPanel.GetInstance().Open(code, this);
        }

        // Chat: 77 in game state 10, else 55; a text of blanks is not sent.
        public void OnTextEntered(string text)
        {
            if (text == null || text.Trim().Length == 0)
                return;
            ListRequests.GetInstance().SendCmd77Or55(text);
        }

        // Door code 21: leave the room through command 50 (21, 0).
        public void LeaveRoom()
        {
            firstTransferList = null;
            secondTransferList = null;
            ListRequests.GetInstance().SendCmd50(DoorCode, 0);
            World.selectedObject = null;
            // The room drew with its own tile set in World.tileSheet: the map shown next builds
            // its sheet again instead of keeping the room's as the sheet of its variant.
            World.loadedSheetVariant = -1;
        }

        // The local player back into the world at the entrance, the camera on it.
        public void ReturnPlayer()
        {
            GameCharacter player = GameSettings.Player;
            if (player == null)
                return;
            player.SetPosition(entrance.X, entrance.Y);
            player.state = 0;
            if (World.FindCharacterById(player.id) == null)
                World.AddObject(player);
            MapCamera.GetInstance().CenterOn(entrance.X * Scale, entrance.Y * Scale);
        }
    }
}
