using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // What the player behaviours that walk on a map over the local game server share: the login
    // they start, the moment the map may be entered (game mode 9 set, the data cache complete), the
    // entry by day through World.LoadMap (standing in for the map-entry message), the player placed
    // on a cell, and the map cell under a window point.
    public static class PlayerMapEntry
    {
        // The login form's name and the connection started, as the login screen's button would.
        public static void Connect()
        {
            LoginScreen.GetInstance().FirstFieldText = "Mira";
            GameController.StartConnection();
        }

        // After the connection's update: the peer has set game mode 9 and the data has all come.
        public static bool CanEnter(int updateCount)
        {
            return updateCount > 10 && GameSettings.GameMode == 9 && GameDataCache.PendingCount == 0 && GameSettings.Player != null;
        }

        // The login form gone, the screen sized to the window and the screen chrome's pictures
        // loaded, as the loading screen does before a map.
        public static void LeaveLogin()
        {
            LoginFormExit.Leave();
            GameController.ApplyScreenSize(Screen.width, Screen.height);
            GameController.Painter.LoadScreenImages();
        }

        // Map mapId entered by day with the map screen current.
        public static void LoadMapByDay(int mapId)
        {
            World.clockHour = 12;
            World.mapId = 0;
            GameSettings.Player.onMap = 1;
            GameController.World.LoadMap(mapId, true);
            GameController.HideMessageBox();
            GameScreen.GetInstance().Show();
        }

        // The player standing still on cell (column, row).
        public static void PlacePlayer(int column, int row)
        {
            GameCharacter player = GameSettings.Player;
            player.SetPosition(column * World.tileSize + 10, row * World.tileSize + 12);
            player.busy = false;
            player.pairMode = 0;
        }

        // The map cell under window pixel (x, y) with the camera where it is now.
        public static void CellAt(int x, int y, out int column, out int row)
        {
            MapCamera camera = MapCamera.GetInstance();
            int t = World.tileSize * UiComponent.Unit;
            float zoom = UiComponent.Zoom;
            column = (int)(x / zoom + camera.x) / t;
            row = (int)(y / zoom + camera.y - GameController.TopOffset) / t;
        }

        // The tile code of a cell, -100 off the map.
        public static int CodeAt(int column, int row)
        {
            int index = row * World.mapWidth + column;
            return column >= 0 && column < World.mapWidth && index >= 0 && index < World.tileCodes.Length ? World.tileCodes[index] : -100;
        }
    }

    // Logs "TAG mode M connected B" whenever the game mode or the connection changes.
    public class PlayerModeLog
    {
        readonly string tag;
        int lastMode = -100;
        bool lastConnected;

        public PlayerModeLog(string tag) { this.tag = tag; }

        public void Note()
        {
            bool connected = NetTransport.GetInstance().IsConnected();
            if (GameSettings.GameMode != lastMode || connected != lastConnected)
            {
                lastMode = GameSettings.GameMode;
                lastConnected = connected;
                Debug.Log(tag + " mode " + lastMode + " connected " + connected);
            }
        }
    }
}
