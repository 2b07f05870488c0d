using Game.Foundation;

namespace Game.Screens
{
    // The confirmed reset: -53 with 0, then the wait.
    public class StatsResetAction : CommandAction
    {
        public override void Run()
        {
            GameScreen.Games.SendCmdM53(0);
            GameController.ShowLoading();
        }
    }
}
