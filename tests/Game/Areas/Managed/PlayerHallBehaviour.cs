using Game.Areas;
using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour for the hall and the options in the player: at its 10th update it
    // makes the painters' shared pictures and starts the connection; at its 12th it enters the
    // hall as the game flow does (Show, ApplyFooter, the painters' hall set-up) and logs the
    // layout; it logs the update at which an item is entered. At its 60th it closes the loading
    // box and shows the options over the hall, logging the stored volume and where the volume
    // row's right arrow is; at its 80th it runs the options' close command (which stores the
    // record) and logs the volume and the record. The scripted touches and the quit are the
    // test's.
    public class PlayerHallBehaviour : ScriptHost
    {
        OverlayScreen hall;
        NoticeScreen options;
        int enteredAt = -1;
        int loggedVolume = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                GameController.Painter.LoadSharedImages();
                LoginScreen.GetInstance().FirstFieldText = "Ruth";
                GameController.StartConnection();
            }
            if (updateCount == 12)
                EnterTheHall();
            if (hall != null && enteredAt < 0 && GameScreen.HallItem >= 0)
            {
                enteredAt = updateCount;
                Debug.Log("[hall] entered item " + GameScreen.HallItem + " at update " + updateCount + " box " +
                          (GameController.ActiveDialog == OverlayScreen.HallMessageBox ? "hall" : "other"));
            }
            if (updateCount == 60)
                OpenTheOptions();
            if (options != null && options.Volume != loggedVolume)
            {
                loggedVolume = options.Volume;
                Debug.Log("[options] volume " + options.Volume + " at update " + updateCount + " pointer " + GameController.PointerX + " " +
                          GameController.PointerY + " held " + GameController.PointerHeld);
            }
            if (updateCount == 80 && options != null)
            {
                Debug.Log("[options] volume before closing " + options.Volume);
                options.HandleCommand(options.MiddleCommand);
                Debug.Log("[options] closed: stored " + PlayerPrefs.GetString(NoticeScreen.OptionsRecordKey) + " current " +
                          (GameController.CurrentScreen == hall ? "hall" : "other"));
            }
        }

        void EnterTheHall()
        {
            LoginFormExit.Leave();
            GameScreen.HallItem = -1;
            hall = OverlayScreen.GetInstance();
            hall.Show();
            OverlayScreen.ApplyFooter();
            GameController.Painter.LoadSharedImages();
            int s = UiComponent.Unit, top = GameController.TopOffset;
            Debug.Log("[hall] shown: items " + OverlayScreen.ItemCount + " grid " + hall.gridX + " " + (hall.gridY + top) + " cell " + hall.cellWidth +
                      " icon " + hall.iconSize + " title " + GameController.Font1.LineHeight() + " set " + GameController.ResourceSet + " scale " + s +
                      " max " + OverlayScreen.ScrollMax + " box " + (OverlayScreen.HallMessageBox != null ? "made" : "none") + " panel " +
                      (OverlayScreen.Panel != null ? "made" : "none"));
        }

        void OpenTheOptions()
        {
            GameController.HideMessageBox();
            options = NoticeScreen.GetInstance();
            options.Show();
            int s = UiComponent.Unit, top = GameController.TopOffset;
            int w = ListMenu.GetInstance().width;
            int x = options.panelX + w - w / 3 + 40 * s - 20 + 20 * s;
            int y = options.panelY + ListMenu.stripHeight + options.rowHeight / 2 + 2 * options.rowHeight + UiComponent.FontHeight1 / 2 + 18 * s;
            Debug.Log("[options] shown: volume " + options.Volume + " right arrow " + x + " " + (y + top) + " current " +
                      (GameController.CurrentScreen == options ? "options" : "other"));
        }
    }
}
