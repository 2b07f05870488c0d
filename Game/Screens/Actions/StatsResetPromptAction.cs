using Game.Foundation;

namespace Game.Screens
{
    // The stats row of another character: asks before the reset.
    public class StatsResetPromptAction : CommandAction
    {
        public override void Run()
        {
            GameController.ShowMessageWithAction(ActionTexts.StatsResetPrompt, new StatsResetAction());
        }
    }
}
