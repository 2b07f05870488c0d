using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // The guard's warning's command: leaves the visited field and closes the box.
    public class GuardWarningAction : IUiAction
    {
        public void Run()
        {
            FarmScreen.GetInstance().CancelPendingVisits();
            GameController.HideMessageBox();
        }
    }
}
