using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour over the local game server for the icon grid picker, standing in for
    // the login form and for what makes the server open the picker: at its 10th update it closes
    // the form's keyboard and starts the connection; once the map screen is current (logged as
    // "[picker] entered map M at update N") it sends the test's request PickerRequest at update
    // AskAt, which the peer answers with the picker's cells (map message 60). The picker's layout
    // is logged when it opens ("[picker] open at update N grid X Y W cell C view Y H top T cells
    // K"), "picker-0.png" is captured ShotDelay updates later, and every change of the current
    // screen or of the open dialog after that is logged ("[picker] at update N screen S dialog D
    // text 'T'", and for a message box " box X Y W H arrows A", where its OK button lies). At
    // update QuitAt it quits.
    public class PlayerPickerBehaviour : ScriptHost
    {
        public const sbyte PickerRequest = 126;
        public const int AskAt = 300;
        public const int ShotDelay = 10;
        public const int QuitAt = 640;

        int enteredAt = -1, openAt = -1;
        string last = "";

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                GameController.StartConnection();
            }
            if (enteredAt < 0 && updateCount > 10 && GameController.IsCurrent(GameScreen.Instance) && GameSettings.Player != null &&
                World.FindCharacterById(GameSettings.Player.id) != null)
            {
                enteredAt = updateCount;
                Debug.Log("[picker] entered map " + World.mapId + " at update " + updateCount);
            }
            if (updateCount == AskAt && enteredAt >= 0)
                NetTransport.GetInstance().Send(new NetMessage(PickerRequest));
            ListOverlayScreen picker = ListOverlayScreen.Instance;
            if (openAt < 0 && picker != null && GameController.CurrentScreen == picker)
            {
                openAt = updateCount;
                ScrollView view = GameController.ScrollView;
                Debug.Log("[picker] open at update " + updateCount + " grid " + picker.gridX + " " + picker.gridY + " " + picker.gridWidth +
                          " cell " + picker.cellSize + " view " + view.originY + " " + view.viewHeight + " top " + GameController.TopOffset +
                          " cells " + picker.cells.Length);
            }
            if (openAt >= 0 && updateCount == openAt + ShotDelay)
                Application.CaptureScreenshot("picker-0.png");
            if (openAt >= 0)
            {
                UiComponent dialog = GameController.ActiveDialog;
                MessageBox box = dialog as MessageBox;
                string now = "screen " + (GameController.CurrentScreen != null ? GameController.CurrentScreen.GetType().Name : "none") +
                             " dialog " + (dialog != null ? dialog.GetType().Name : "none") + " text '" + (box != null ? box.text : "") + "'" +
                             (box != null ? " box " + box.x + " " + box.y + " " + box.width + " " + box.height + " arrows " + MessageBox.ArrowBarHeight : "");
                if (now != last)
                {
                    last = now;
                    Debug.Log("[picker] at update " + updateCount + " " + now);
                }
            }
            if (updateCount == QuitAt)
                Application.Quit();
        }
    }
}
