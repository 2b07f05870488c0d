using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour over the local game server, standing in for the login form only: at
    // its 10th update it closes the form's keyboard and starts the connection. The peer answers
    // the login and the data synchronisation, sets game mode 9 and answers the map request with
    // its map entry; once the map screen is current it logs "[p] entered map M at update N" and,
    // SettleFrames later, asks the peer for its prompt (request PromptRequest). Five updates
    // after the prompt dialog became the open dialog it logs "[p] prompt at update N shot S box
    // X Y W H field X Y W H top T edge E lines 'L' label 'L' keyboard K screen C height H" and
    // captures "prompt-0.png".
    // From update ConfirmLogAt, with the on-screen keyboard gone, it logs "[p] confirm at update N
    // button X Y W H top T text 'T' height H" (the confirm command's slot) and, when the dialog has closed, "[p] closed at
    // update N" and quits.
    public class PlayerPromptBehaviour : ScriptHost
    {
        public const int SettleFrames = 20;
        public const sbyte PromptRequest = 125;
        // Just before the test's tap on the confirm button (its frame 500).
        public const int ConfirmLogAt = 495;

        int enteredAt = -1, askedAt = -1, promptAt = -1, confirmAt = -1, closedAt = -1;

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
                Debug.Log("[p] entered map " + World.mapId + " at update " + updateCount);
            }
            if (enteredAt >= 0 && askedAt < 0 && updateCount == enteredAt + SettleFrames)
            {
                askedAt = updateCount;
                NetTransport.GetInstance().Send(new NetMessage(PromptRequest));
            }
            TextPromptDialog dialog = GameController.TextEntryDialog;
            bool open = dialog != null && GameController.ActiveDialog == dialog;
            if (askedAt >= 0 && promptAt < 0 && open)
                promptAt = updateCount;
            // The geometry as the screenshot of the same update shows it (the keyboard's area
            // may have moved the box up since it opened).
            if (promptAt >= 0 && updateCount == promptAt + 5)
            {
                TextField f = dialog.Field;
                UiPainter painter = GameController.Painter as UiPainter;
                Debug.Log("[p] prompt at update " + promptAt + " shot " + updateCount + " box " + dialog.x + " " + dialog.y + " " + dialog.width +
                          " " + dialog.height + " field " + f.X + " " + f.Y + " " + f.Width + " " + f.Height + " top " + GameController.TopOffset +
                          " edge " + (painter != null ? painter.scale.Edge : -1) + " lines '" + string.Join(" ", dialog.lines) + "' label '" +
                          f.Title + "' keyboard " + (TextField.Keyboard != null ? 1 : 0) + " screen " + GameController.CurrentScreen.GetType().Name +
                          " height " + GameController.FullHeight);
                Application.CaptureScreenshot("prompt-0.png");
            }
            if (promptAt >= 0 && confirmAt < 0 && open && !iPhoneKeyboard.visible && updateCount >= ConfirmLogAt)
            {
                confirmAt = updateCount;
                SlotEntry slot = GameController.SlotEntries[1];
                Debug.Log("[p] confirm at update " + updateCount + " button " + slot.X + " " + slot.Y + " " + ScreenBase.softButtonWidth + " " +
                          UiComponent.CommandBarHeight + " top " + GameController.TopOffset + " text '" + dialog.GetText() + "' height " + GameController.FullHeight);
                Application.CaptureScreenshot("prompt-1.png");
            }
            if (promptAt >= 0 && closedAt < 0 && updateCount > promptAt + 5 && !open)
            {
                closedAt = updateCount;
                Debug.Log("[p] closed at update " + updateCount);
            }
            if (closedAt >= 0 && updateCount == closedAt + 10)
                Application.Quit();
        }
    }
}
