using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour over the local game server for the ring menu, standing in for the
    // login form only: at its 10th update it closes the form's keyboard and starts the
    // connection. The peer answers the login and the data synchronisation, sets game mode 9 and
    // answers the map request with its map entry (50) holding one more character (OtherId); the
    // game's own handling enters the map, and the character becomes the map tap's target (nothing
    // in the game lists those yet). SettleFrames after the map screen is current with the
    // character on it, it logs "[ring] shown camera X Y top T unit U zoom Z player X Y other X Y
    // at update N screen W H"
    // and captures "ring-0.png". The scripted taps do the rest: a tap on the character selects it
    // and opens the ring of the player's actions around it, logged as "[ring] opened at update N
    // anchor X Y radius R entries E selected S"; GrowFrames later it logs "[ring] grown radius
    // F" (the ring's current radius) and captures "ring-1.png". A quick tap on a button closes
    // the ring and runs the entry: "[ring] closed at update N selected S" and the game quits a
    // few updates later.
    public class PlayerRingBehaviour : ScriptHost
    {
        public const int SettleFrames = 20;
        public const int GrowFrames = 20;
        public const int OtherId = 8;

        int enteredAt = -1, shownAt = -1, openedAt = -1, closedAt = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                GameController.StartConnection();
            }
            GameCharacter other = World.FindCharacterById(OtherId);
            if (enteredAt < 0 && updateCount > 10 && GameController.IsCurrent(GameScreen.Instance) && other != null)
            {
                enteredAt = updateCount;
                Debug.Log("[ring] entered map " + World.mapId + " at update " + updateCount);
            }
            if (enteredAt >= 0 && shownAt < 0 && updateCount == enteredAt + SettleFrames)
            {
                shownAt = updateCount;
                MapCamera camera = MapCamera.GetInstance();
                GameCharacter player = GameSettings.Player;
                Debug.Log("[ring] shown camera " + (int)camera.x + " " + (int)camera.y + " top " + GameController.TopOffset + " unit " + UiComponent.Unit +
                          " zoom " + (int)(UiComponent.Zoom * 1000) + " player " + player.x + " " + player.y + " other " + other.x + " " + other.y +
                          " at update " + updateCount + " screen " + GameController.ScreenWidth + " " + GameController.FullHeight);
                Application.CaptureScreenshot("ring-0.png");
            }
            RadialMenuScreen ring = RadialMenuScreen.Instance;
            bool open = ring != null && GameController.IsCurrent(ring);
            if (shownAt >= 0 && openedAt < 0 && open)
            {
                openedAt = updateCount;
                Debug.Log("[ring] opened at update " + updateCount + " anchor " + ring.anchorX + " " + ring.anchorY + " radius " + ring.actionRingRadius +
                          " entries " + ring.items.Count() + " selected " + (GameScreen.selectedObject != null ? GameScreen.selectedObject.id : -1));
            }
            if (openedAt >= 0 && updateCount == openedAt + GrowFrames)
            {
                Debug.Log("[ring] grown radius " + (int)(ring.actionRadius * 1000) + " open " + open);
                Application.CaptureScreenshot("ring-1.png");
            }
            if (openedAt >= 0 && closedAt < 0 && !open)
            {
                closedAt = updateCount;
                Debug.Log("[ring] closed at update " + updateCount + " selected " + ring.selectedIndex);
            }
            if (closedAt >= 0 && updateCount == closedAt + 10)
                Application.Quit();
        }
    }
}
