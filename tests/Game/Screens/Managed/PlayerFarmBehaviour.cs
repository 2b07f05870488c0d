using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour on the farm over the local game server (the peer answers the login and
    // the data synchronisation, sets game mode 9 and keeps the farm: -farm). At its 10th update it
    // starts the connection; once logged in it stands on map id 25 (the farm side), installs the
    // item replies' handler (standing in for the server's switch into the farm mode), gives the
    // tables the crop of seed CropSeed (GrowHours, standing in for the item data) and asks for the
    // stock (60). With the stock held it asks for the own farm (61, full set-up), whose reply
    // builds the farm map and makes the farm screen current. SettleFrames later it puts the
    // player two tiles left of cell 0's left neighbour (the camera then shows cell 0's tile centre at
    // (PlayerFarmTap.X, PlayerFarmTap.Y)) and logs "[farm] ready cell TX TY code C
    // ground G unit U". The scripted taps work the cell: the first tills it; the second opens the
    // seed popup, logged as "[farm] seeds at update N row X Y W H" (window pixels of the first
    // row); the third chooses the seed, which sends 64. When the planting reply has come
    // ("[farm] planted at update N stage S"), the behaviour asks for the farm again; the peer's
    // farm grows the planted cells by its minutes each time it is sent. Once cell 0 shows the grown
    // stage it captures "farm-0.png", logs "[farm] shot unit U crop X Y stage S minutes M" (window
    // pixels of the middle of the crop's picture) and quits. "[farm] gave up ..." ends a run that
    // does not get there.
    public class PlayerFarmBehaviour : ScriptHost
    {
        public const int SettleFrames = 30;
        public const int CropSeed = 3;
        public const int GrowHours = 5;

        int enteredAt = -1, stockAskedAt = -1, farmAskedAt = -1, builtAt = -1, readyAt = -1, seedsAt = -1, plantedAt = -1, grownAskedAt = -1, shotAt = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                GameController.StartConnection();
            }
            if (enteredAt < 0 && updateCount > 10 && GameSettings.GameMode == 9 && GameDataCache.PendingCount == 0 && GameSettings.Player != null)
                Enter();
            else if (enteredAt >= 0)
                Follow();
            if (shotAt >= 0 && updateCount >= shotAt + 5)
                Application.Quit();
            if (shotAt < 0 && updateCount == 1150)
            {
                TimedMapItem cell = FarmScreen.CellAt(0);
                Debug.Log("[farm] gave up stock " + stockAskedAt + " farm " + farmAskedAt + " built " + builtAt + " ready " + readyAt + " seeds " + seedsAt +
                          " planted " + plantedAt + " current " + (GameController.CurrentScreen == null ? "none" : GameController.CurrentScreen.GetType().Name) +
                          " map " + World.mapId + " cell " + (cell == null ? "none" : cell.recordId + " minutes " + cell.elapsedMinutes + " stage " + cell.cropStage + " ground " + cell.groundCode) +
                          " work " + FarmScreen.workKind + " player " + GameSettings.Player.x + "," + GameSettings.Player.y + " mode " + GameSettings.Player.pairMode);
                shotAt = updateCount;
            }
        }

        void Enter()
        {
            enteredAt = updateCount;
            LoginFormExit.Leave();
            GameController.ApplyScreenSize(Screen.width, Screen.height);
            GameController.Painter.LoadScreenImages();
            GameController.Painter.SelectLabelSet(false);
            GameController.HideMessageBox();
            World.clockHour = 12;
            World.mapId = 25;
            GameSettings.Player.onMap = 1;
            MapObjectType crop = new MapObjectType();
            crop.id = CropSeed;
            crop.name = "Turnip";
            crop.valueC = GrowHours;
            DataTables.Items = new[] { crop };
            ItemMessageHandler.Install();
            ItemRequests.GetInstance().SendCmd60();
            stockAskedAt = updateCount;
        }

        // The crop's frames, standing in for the item data as well: frame k of the crop's record
        // is growth stage k of the farm pack's crop strip (loaded with the farm's pictures), the
        // panel's frame 7 its last stage.
        static void GiveCropFrames()
        {
            SpriteSheet strip = FarmScreen.cellSheet;
            MapObjectType crop = DataTables.FindB(CropSeed);
            if (strip == null || crop == null || strip.frameCount <= 0)
                return;
            int s = UiComponent.Unit;
            FrameRegion[] table = new FrameRegion[strip.frameCount];
            for (int k = 0; k < table.Length; k++)
            {
                FrameRegion frame = new FrameRegion();
                frame.id = (short)k;
                frame.y = (short)(k * strip.frameHeight / s);
                frame.width = (short)(strip.frameWidth / s);
                frame.height = (short)(strip.frameHeight / s);
                table[k] = frame;
            }
            DataTables.FrameTable = table;
            DataTables.ItemImages = new GameImage[] { strip.image };
            crop.frames = new short[8];
            for (int k = 0; k < 8; k++)
                crop.frames[k] = (short)System.Math.Min(k, table.Length - 1);
        }

        static bool FarmCurrent()
        {
            return FarmScreen.instance != null && GameController.IsCurrent(FarmScreen.instance);
        }

        void Follow()
        {
            GameCharacter player = GameSettings.Player;
            if (farmAskedAt < 0 && FarmScreen.produce != null)
            {
                farmAskedAt = updateCount;
                FarmScreen.GetInstance().RequestFarm(player.id, true);
            }
            if (builtAt < 0 && farmAskedAt >= 0 && FarmCurrent() && World.mapId == 24 && FarmScreen.CellCount() > 0)
            {
                builtAt = updateCount;
                GiveCropFrames();
            }
            if (builtAt >= 0 && readyAt < 0 && updateCount >= builtAt + SettleFrames)
                Ready(player);
            if (readyAt < 0)
                return;
            PopupMenu menu = GameController.PopupMenu;
            if (seedsAt < 0 && menu != null && menu.IsOpen && menu.items.Count() > 0 && menu.items.Get(0) is SeedStockRow)
            {
                seedsAt = updateCount;
                int half = menu.itemWidth / 2;
                Debug.Log("[farm] seeds at update " + updateCount + " row " + (menu.x + half) + " " +
                          (menu.listTop + GameController.TopOffset + menu.rowHeight / 2) + " " + menu.itemWidth + " " + menu.rowHeight);
            }
            TimedMapItem cell = FarmScreen.CellAt(0);
            if (plantedAt < 0 && cell != null && cell.recordId == CropSeed)
            {
                plantedAt = updateCount;
                Debug.Log("[farm] planted at update " + updateCount + " stage " + cell.cropStage);
            }
            if (plantedAt >= 0 && grownAskedAt < 0 && updateCount >= plantedAt + 10 && FarmScreen.workKind == -1)
            {
                grownAskedAt = updateCount;
                FarmScreen.GetInstance().RequestFarm(player.id, true);
            }
            if (grownAskedAt >= 0 && shotAt < 0 && cell != null && cell.elapsedMinutes > 0 && updateCount >= grownAskedAt + 20)
                Shot(cell);
        }

        void Ready(GameCharacter player)
        {
            readyAt = updateCount;
            GameController.HideMessageBox();
            TimedMapItem cell = FarmScreen.CellAt(0);
            int ts = World.tileSize, s = UiComponent.Unit;
            player.SetPosition((cell.tileX - 3) * ts + 12, cell.tileY * ts + 12);
            player.targetX = player.x;
            player.targetY = player.y;
            player.pairMode = 0;
            player.busy = false;
            player.SetState(0);
            MapCamera camera = MapCamera.GetInstance();
            float zoom = UiComponent.Zoom;
            int column = (int)(PlayerFarmTap.X / zoom + camera.x) / (ts * s);
            int row = (int)(PlayerFarmTap.Y / zoom + camera.y - GameController.TopOffset) / (ts * s);
            int index = row * World.mapWidth + column;
            Debug.Log("[farm] ready cell " + column + " " + row + " code " + World.tileCodes[index] + " ground " + World.cellGraphics[index] + " unit " + s + " top " + GameController.TopOffset + " camera " + (int)camera.x + " " + (int)camera.y +
                      " zoom " + zoom);
        }

        void Shot(TimedMapItem cell)
        {
            shotAt = updateCount;
            Application.CaptureScreenshot("farm-0.png");
            MapCamera camera = MapCamera.GetInstance();
            int s = UiComponent.Unit;
            float zoom = UiComponent.Zoom;
            int x = (int)((cell.x * s - camera.x) * zoom);
            int y = (int)(((cell.y - 4) * s - camera.y) * zoom) + GameController.TopOffset;
            Debug.Log("[farm] shot unit " + s + " crop " + x + " " + y + " stage " + cell.cropStage + " minutes " + cell.elapsedMinutes);
        }
    }

    // Where the player test taps cell 0 (window pixels): tile (3, 2) at scale 2 under the camera
    // at (0, -336), the 24 x 8 farm map on the 960 x 640 screen.
    public static class PlayerFarmTap
    {
        public const int X = 168, Y = 456;
    }
}
