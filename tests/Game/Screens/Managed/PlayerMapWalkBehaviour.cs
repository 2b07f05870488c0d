using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour walking the player on map 26 by a scripted tap, over the local game
    // server (the peer answers the login and the data synchronisation and sets game mode 9).
    // At its 10th update it starts the connection; once mode 9 is set and the data cache is
    // complete it enters map 26 by day through World.LoadMap (standing in for the map-entry
    // message), loads the chrome's pictures and makes the map screen current. After SettleFrames more updates it places the
    // player three cells left of the cell under the tap point (TapX, TapY window pixels), facing
    // it, and logs "[walk] ready player cell C R tap cell C R camera X Y top T unit U". Once the
    // tap has started a walk it logs "[walk] walking" and, ShotDelay updates later, captures
    // "walk-0.png" with "[walk] shot marker X Y camera X Y top T". When the walk has ended it
    // logs "[walk] arrived at X Y cell C R", captures "walk-1.png" a few updates later and
    // quits. "[walk] mode M connected B" is logged whenever the game mode or the connection
    // changes, "[walk] message 'TEXT'" whenever the message box's text does.
    public class PlayerMapWalkBehaviour : ScriptHost
    {
        public const int TapX = 300, TapY = 470;
        public const int SettleFrames = 20;
        public const int ShotDelay = 4;

        int enteredAt = -1, readyAt = -1, walkingAt = -1, arrivedAt = -1, quitAt = -1;
        readonly PlayerModeLog modeLog = new PlayerModeLog("[walk]");
        string lastMessage = "";

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                // The map screen's reset after a loss reports itself in the log.
                GameScreen.Observer = (what, values) => ObservedValues.Call(what, values);
                PlayerMapEntry.Connect();
            }
            modeLog.Note();
            string message = GameController.MessageBox != null ? GameController.MessageBox.text ?? "" : "";
            if (message != lastMessage)
            {
                lastMessage = message;
                Debug.Log("[walk] message '" + message + "'");
            }
            if (enteredAt < 0 && PlayerMapEntry.CanEnter(updateCount))
                Enter();
            else if (enteredAt >= 0 && readyAt < 0 && updateCount >= enteredAt + SettleFrames)
                Ready();
            else if (readyAt >= 0)
                Follow();
            if (quitAt >= 0 && updateCount >= quitAt)
                Application.Quit();
        }

        void Enter()
        {
            enteredAt = updateCount;
            PlayerMapEntry.LeaveLogin();
            PlayerMapEntry.LoadMapByDay(26);
            Debug.Log("[walk] entered map " + World.mapId + " at update " + updateCount);
        }

        void Ready()
        {
            readyAt = updateCount;
            GameController.HideMessageBox();
            MapCamera camera = MapCamera.GetInstance();
            int s = UiComponent.Unit;
            int column, row;
            PlayerMapEntry.CellAt(TapX, TapY, out column, out row);
            PlayerMapEntry.PlacePlayer(column - 3, row);
            // The cell below the tapped one holds a bench (tile code 3), a labelled tile that the
            // tap's probe finds. No variant choice ran in this run, as on a start whose choice was
            // stored, so the label comes from the stored variant's set; at scale 2 a labelled tile
            // alone beside the floor still lets the player walk there.
            int below = (row + 1) * World.mapWidth + column;
            if (below < World.tileCodes.Length)
                World.tileCodes[below] = BenchTile;
            Debug.Log("[walk] ready player cell " + (column - 3) + " " + row + " tap cell " + column + " " + row + " camera " + (int)camera.x + " " +
                      (int)camera.y + " top " + GameController.TopOffset + " unit " + s + " code " + World.tileCodes[row * World.mapWidth + column]);
        }

        const sbyte BenchTile = 3;

        void Follow()
        {
            GameCharacter player = GameSettings.Player;
            if (walkingAt < 0 && player.pairMode == -5 && World.pathIndex > 0)
            {
                walkingAt = updateCount;
                Debug.Log("[walk] walking");
            }
            if (walkingAt >= 0 && updateCount == walkingAt + ShotDelay)
            {
                Application.CaptureScreenshot("walk-0.png");
                MapCamera camera = MapCamera.GetInstance();
                Debug.Log("[walk] shot marker " + World.tapMarker.X + " " + World.tapMarker.Y + " camera " + (int)camera.x + " " + (int)camera.y +
                          " top " + GameController.TopOffset + " drawn " + (World.tapMarkerTransform != -1 && World.pathIndex > 0) +
                          " sheet " + (World.tapMarkerSheet != null));
            }
            if (walkingAt >= 0 && arrivedAt < 0 && updateCount > walkingAt + ShotDelay && player.pairMode == 0)
            {
                arrivedAt = updateCount;
                Debug.Log("[walk] arrived at " + player.x + " " + player.y + " cell " + player.x / World.tileSize + " " + player.y / World.tileSize);
            }
            if (arrivedAt >= 0 && updateCount == arrivedAt + 3)
            {
                Application.CaptureScreenshot("walk-1.png");
                Debug.Log("[walk] shot walk-1.png");
                quitAt = updateCount + 3;
            }
        }
    }
}
