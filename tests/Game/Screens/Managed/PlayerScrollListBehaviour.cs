using Game.Foundation;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour over the local game server, standing in for the login form only: at
    // its 10th update it closes the form's keyboard and starts the connection. The peer answers
    // the login and the data synchronisation, then sends a list (-81). Once the scroll list
    // screen is current with no box over it, the behaviour logs "[l] shown at update N origin X Y
    // width W view H row R unit U top T count C title 'T'" and captures "list-0.png" SettleFrames
    // later; every change of the selection is "[l] selected S at update N", and SettleFrames
    // after the first one it captures "list-1.png". It quits at QuitUpdate.
    public class PlayerScrollListBehaviour : ScriptHost
    {
        public const int SettleFrames = 20;
        public const int QuitUpdate = 560;

        int shownAt = -1, firstSelectionAt = -1, lastSelected = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                GameController.StartConnection();
            }
            ScrollListScreen list = ScrollListScreen.Instance;
            bool current = list != null && GameController.IsCurrent(list);
            if (shownAt < 0 && current && GameController.ActiveDialog == null)
            {
                shownAt = updateCount;
                lastSelected = list.selected;
                ScrollView view = GameController.ScrollView;
                Debug.Log("[l] shown at update " + updateCount + " origin " + view.originX + " " + view.originY + " width " + view.viewWidth + " view " +
                          view.viewHeight + " row " + list.rowHeight + " unit " + UiComponent.Unit + " top " + GameController.TopOffset + " count " +
                          ScrollListScreen.Count + " title '" + list.title + "'");
            }
            if (shownAt >= 0 && updateCount == shownAt + SettleFrames)
                Application.CaptureScreenshot("list-0.png");
            if (shownAt >= 0 && list.selected != lastSelected)
            {
                lastSelected = list.selected;
                Debug.Log("[l] selected " + list.selected + " at update " + updateCount);
                if (firstSelectionAt < 0)
                    firstSelectionAt = updateCount;
            }
            if (firstSelectionAt >= 0 && updateCount == firstSelectionAt + SettleFrames)
                Application.CaptureScreenshot("list-1.png");
            if (updateCount == QuitUpdate)
                Application.Quit();
        }
    }
}
