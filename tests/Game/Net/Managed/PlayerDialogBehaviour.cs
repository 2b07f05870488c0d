using System.Diagnostics;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;
using Debug = MirelEngine.Debug;

namespace GameTests
{
    // The game's behaviour with a stand-in for the login form: at its 10th update it loads the
    // painter's shared pictures (as the screens will), closes the login form's on-screen
    // keyboard, types the player's name and starts the
    // connection; its 11th update handles the server's messages until the dialog panel is open
    // (at most 20 s), so that the panel opens in a known frame however fast the peer answers. It
    // logs the panel's geometry when it opens ("[dialog] open ..."), the update a touch begins,
    // the close countdown and the update the panel has gone.
    public class PlayerDialogBehaviour : ScriptHost
    {
        bool open, held;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                GameController.Painter.LoadSharedImages();
                // The on-screen keyboard the login form opened closes, as a sent login closes
                // it: the screen is laid out at its full height again, and so is the panel.
                TextField.CloseKeyboard();
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                Debug.Log("[dialog] starting the connection");
                GameController.StartConnection();
            }
            if (updateCount == 11)
                HandleMessagesUntilTheDialogOpens();
            if (GameController.PointerHeld && !held)
                Debug.Log("[dialog] touch at update " + updateCount + ": " + GameController.PointerX + " " + GameController.PointerY);
            held = GameController.PointerHeld;
            DialogPanel shown = GameController.OverlayPanel as DialogPanel;
            if (shown != null && shown.closing > 0)
                Debug.Log("[dialog] closing at update " + updateCount + ": " + shown.closing);
            bool nowOpen = GameController.OverlayPanel is DialogPanel;
            if (nowOpen && !open)
                LogGeometry((DialogPanel)GameController.OverlayPanel);
            else if (!nowOpen && open)
                Debug.Log("[dialog] closed at update " + updateCount + ", instance " + (DialogPanel.Instance == null ? "none" : "kept"));
            open = nowOpen;
        }

        static void HandleMessagesUntilTheDialogOpens()
        {
            NetTransport transport = NetTransport.GetInstance();
            Stopwatch waited = Stopwatch.StartNew();
            while (!(GameController.OverlayPanel is DialogPanel) && waited.ElapsedMilliseconds < 20000)
            {
                if (transport.IncomingCount == 0)
                    transport.WaitForIncoming(1, 1000);
                transport.ProcessQueuedMessage();
            }
        }

        // Screen positions: the panel, its close box, each text line's top left and the pictures'
        // rectangles.
        void LogGeometry(DialogPanel panel)
        {
            int u = UiComponent.Unit, title = ListMenu.stripHeight;
            int originX = panel.left + panel.margin, originY = panel.top + title - DialogPanel.ShownScroll;
            Debug.Log("[dialog] open at update " + updateCount + ": panel " + panel.left + " " + panel.top + " " + panel.width + " " + panel.height +
                      " screen " + GameController.ScreenWidth + " " + GameController.FullHeight + " close " +
                      (GameController.CenterX + panel.width / 2 - 30 * u) + " " + panel.top + " " + 30 * u + " line height " + DialogPanel.LineHeight);
            for (int i = 0; i < panel.textLines.Count(); i++)
            {
                TextElement line = (TextElement)panel.textLines.Get(i);
                Debug.Log("[dialog] line " + (originX + line.x) + " " + (originY + line.y) + " '" + line.text + "'");
            }
            for (int i = 0; i < panel.pictures.Count(); i++)
            {
                PictureEntry picture = (PictureEntry)panel.pictures.Get(i);
                int x = originX + picture.x + (picture.alignment == DialogPanel.AlignCentre ? (panel.width - 30) / 2 + 4 - picture.width / 2 : 0);
                Debug.Log("[dialog] picture " + x + " " + (originY + picture.y) + " " + picture.width + " " + picture.height);
            }
        }
    }
}
