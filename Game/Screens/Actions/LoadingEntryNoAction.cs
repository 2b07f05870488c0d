using Game.Foundation;

namespace Game.Screens
{
    // The action of the command the loading screen is given: choosing it does nothing, the message box included.
    public class LoadingEntryNoAction : CommandAction
    {
        public override void Run()
        {
        }
    }
}
