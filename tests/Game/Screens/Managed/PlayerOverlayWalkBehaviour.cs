using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour walking the player onto the passage into the overlay (tile code 10)
    // of map 22 by a scripted tap, over the local game server (the peer answers the login and
    // the data synchronisation and sets game mode 9). Like the door walk it starts the
    // connection at its 10th update, enters map 22 by day once mode 9 is set and the data cache
    // is complete (standing in for the map-entry message), places the player in the floor row
    // above the passage at StartColumn and logs "[overlay] ready player cell C R tap cell C R
    // code K". The walk onto the passage runs its trigger: the transition screen is logged when
    // it becomes current ("[overlay] transition ..."), shot as overlay-0.png on its update with
    // count ShotCount, and the hall when it takes over ("[overlay] hall ..."). At TableUpdate a
    // five-in-a-row table with the player alone in it becomes current (standing in for the
    // server's table message); at MenuUpdate the table's menu soft command runs, which opens the
    // area menu in hall mode; its box and rows are logged ("[overlay] menu ...") and shot as
    // overlay-1.png at MenuShotUpdate. The test's scripted tap on a row picks it; the behaviour
    // logs "[overlay] closed" when the menu has closed and quits a few updates later.
    public class PlayerOverlayWalkBehaviour : ScriptHost
    {
        // The tap point on the passage (window pixels).
        public const int TapX = 216, TapY = 630;
        public const int StartColumn = 8;
        public const int SettleFrames = 20;
        public const int ShotCount = 6;
        public const int TableUpdate = 560, MenuUpdate = 570, MenuShotUpdate = 590, EndUpdate = 700;

        int enteredAt = -1, readyAt = -1, transitionAt = -1, hallAt = -1, closedAt = -1;
        bool shotTransition, menuOpened;
        readonly PlayerModeLog modeLog = new PlayerModeLog("[overlay]");

        void LateUpdate()
        {
            if (updateCount == 10)
                PlayerMapEntry.Connect();
            modeLog.Note();
            if (enteredAt < 0 && PlayerMapEntry.CanEnter(updateCount))
                Enter();
            else if (enteredAt >= 0 && readyAt < 0 && updateCount >= enteredAt + SettleFrames)
                Ready();
            else if (readyAt >= 0)
                Follow();
            if ((closedAt >= 0 && updateCount >= closedAt + 10) || updateCount >= EndUpdate)
                Application.Quit();
        }

        void Enter()
        {
            enteredAt = updateCount;
            PlayerMapEntry.LeaveLogin();
            GameController.Painter.SelectLabelSet(false);
            PlayerMapEntry.LoadMapByDay(22);
            Debug.Log("[overlay] entered map " + World.mapId + " at update " + updateCount);
        }

        void Ready()
        {
            readyAt = updateCount;
            GameController.HideMessageBox();
            int row = World.mapHeight - 2;
            PlayerMapEntry.PlacePlayer(StartColumn, row);
            MapCamera camera = MapCamera.GetInstance();
            int s = UiComponent.Unit;
            float zoom = UiComponent.Zoom;
            int column, tapRow;
            PlayerMapEntry.CellAt(TapX, TapY, out column, out tapRow);
            int code = PlayerMapEntry.CodeAt(column, tapRow);
            Debug.Log("[overlay] ready player cell " + StartColumn + " " + row + " tap cell " + column + " " + tapRow + " code " + code + " unit " + s +
                      " camera " + (int)camera.y + " top " + GameController.TopOffset + " zoom " + zoom + " screen " + Screen.width + " " + Screen.height);
        }

        void Follow()
        {
            ScreenBase current = GameController.CurrentScreen;
            PanelScreen panel = PanelScreen.Instance;
            if (transitionAt < 0 && panel != null && current == panel)
            {
                transitionAt = updateCount;
                Debug.Log("[overlay] transition at update " + updateCount + " frames " + panel.frameCount + " top " + GameController.TopOffset +
                          " hall " + OverlayScreen.IsActive + " size " + GameController.ScreenWidth + " " + GameController.FullHeight);
            }
            if (!shotTransition && panel != null && current == panel && panel.frameCount == ShotCount)
            {
                shotTransition = true;
                Application.CaptureScreenshot("overlay-0.png");
                Debug.Log("[overlay] transition shot centre " + GameController.CenterX + " " + GameController.CenterY);
            }
            if (hallAt < 0 && current is OverlayScreen)
            {
                hallAt = updateCount;
                Debug.Log("[overlay] hall at update " + updateCount + " after " + (updateCount - transitionAt) + " hall " + OverlayScreen.IsActive +
                          " menu made " + (OverlayScreen.Panel != null));
            }
            if (updateCount == TableUpdate)
                OpenTable();
            if (updateCount == MenuUpdate && hallAt >= 0 && AreaBase.Current != null)
            {
                AreaBase.Current.HandleCommand(AreaBase.MenuCommand);
                AreaMenu menu = OverlayScreen.Panel;
                menuOpened = menu != null && menu.IsOpen;
                if (menuOpened)
                {
                    string rows = "";
                    for (int i = 0; i < menu.count; i++)
                        rows += " '" + ((SoftCommand)menu.items.Get(i)).Label + "':" + ((SoftCommand)menu.items.Get(i)).Id;
                    Debug.Log("[overlay] menu box " + menu.x + " " + menu.y + " " + menu.width + " " + menu.height + " row " + menu.rowHeight + " top " +
                              GameController.TopOffset + " rows" + rows);
                }
                else
                    Debug.Log("[overlay] no menu");
            }
            if (updateCount == MenuShotUpdate && menuOpened)
                Application.CaptureScreenshot("overlay-1.png");
            if (menuOpened && closedAt < 0 && updateCount > MenuShotUpdate && OverlayScreen.Panel != null && !OverlayScreen.Panel.IsOpen)
            {
                closedAt = updateCount;
                Debug.Log("[overlay] closed at update " + updateCount + " selected " + OverlayScreen.Panel.selectedIndex);
            }
        }

        // The player alone at a five-in-a-row table, as the server's table message seats it.
        void OpenTable()
        {
            if (hallAt < 0)
            {
                Debug.Log("[overlay] no hall by update " + updateCount);
                return;
            }
            GameCharacter player = GameSettings.Player;
            ObjectList seats = new ObjectList();
            for (int i = 0; i < 2; i++)
            {
                GameCharacter seat = new GameCharacter();
                seat.id = i == 0 ? player.id : -1;
                seat.SetName(i == 0 ? "Mira" : "");
                seats.Add(seat);
            }
            FiveInRowArea area = FiveInRowArea.GetInstance();
            AreaBase.SeatCount = 2;
            area.OnMembers(3, 4, player.id, 50, seats);
            AreaBase.Current = area;
            area.Show();
            Debug.Log("[overlay] table at update " + updateCount + " current " + GameController.CurrentScreen.GetType().Name);
        }
    }
}
