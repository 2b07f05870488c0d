using Game.Foundation;

namespace Game.Screens
{
    // The action of the player's own stats row: choosing it does nothing, the message box included.
    public class StatsEntryNoAction : CommandAction
    {
        public override void Run()
        {
        }
    }
}
