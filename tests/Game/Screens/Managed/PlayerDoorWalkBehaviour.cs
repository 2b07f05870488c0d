using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour walking the player onto the door of map 26 by a scripted tap, over the
    // local game server (the peer answers the login and the data synchronisation and sets game
    // mode 9). At its 10th update it starts the connection; once mode 9 is set and the data cache
    // is complete it enters map 26 by day through World.LoadMap (standing in for the map-entry
    // message) and makes the map screen current. SettleFrames updates later it places the player
    // in the floor row above the door, StartColumn (the camera then rests on the map's left
    // edge), and logs "[door] ready player cell C R tap cell C R code K camera X Y top T unit U"
    // for the cell under the tap point (TapX, TapY window pixels). Once the tap has started a
    // walk it logs "[door] walking"; when the walk has ended it logs "[door] stopped at X Y cell
    // C R message 'TEXT'" and quits a few updates later. "[door] mode M connected B" is logged
    // whenever the game mode or the connection changes.
    public class PlayerDoorWalkBehaviour : ScriptHost
    {
        public const int TapX = 216, TapY = 610;
        public const int StartColumn = 8;
        public const int SettleFrames = 20;

        int enteredAt = -1, readyAt = -1, walkingAt = -1, stoppedAt = -1;
        readonly PlayerModeLog modeLog = new PlayerModeLog("[door]");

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
            if (stoppedAt >= 0 && updateCount >= stoppedAt + 3)
                Application.Quit();
        }

        void Enter()
        {
            enteredAt = updateCount;
            PlayerMapEntry.LeaveLogin();
            // The tile labels the map tap offers, as the variant choice selects them.
            GameController.Painter.SelectLabelSet(false);
            PlayerMapEntry.LoadMapByDay(26);
            Debug.Log("[door] entered map " + World.mapId + " at update " + updateCount);
        }

        void Ready()
        {
            readyAt = updateCount;
            GameController.HideMessageBox();
            int row = World.mapHeight - 2;
            PlayerMapEntry.PlacePlayer(StartColumn, row);
            MapCamera camera = MapCamera.GetInstance();
            int s = UiComponent.Unit;
            int column, tapRow;
            PlayerMapEntry.CellAt(TapX, TapY, out column, out tapRow);
            int code = PlayerMapEntry.CodeAt(column, tapRow);
            Debug.Log("[door] ready player cell " + StartColumn + " " + row + " tap cell " + column + " " + tapRow + " code " + code + " camera " +
                      (int)camera.x + " " + (int)camera.y + " top " + GameController.TopOffset + " unit " + s);
        }

        void Follow()
        {
            GameCharacter player = GameSettings.Player;
            if (walkingAt < 0 && player.pairMode == -5 && World.pathIndex > 0)
            {
                walkingAt = updateCount;
                Debug.Log("[door] walking");
            }
            if (walkingAt >= 0 && stoppedAt < 0 && updateCount > walkingAt + 2 && World.pathIndex == 0)
            {
                stoppedAt = updateCount;
                string message = GameController.ActiveDialog == GameController.MessageBox && GameController.MessageBox.text == GameTexts.WaitingText
                                 ? "waiting" : "none";
                Debug.Log("[door] stopped at " + player.x + " " + player.y + " cell " + player.x / World.tileSize + " " + player.y / World.tileSize +
                          " message '" + message + "'");
            }
            if (walkingAt < 0 && stoppedAt < 0 && updateCount > readyAt + 600)
            {
                Debug.Log("[door] no walk");
                stoppedAt = updateCount;
            }
        }
    }
}
