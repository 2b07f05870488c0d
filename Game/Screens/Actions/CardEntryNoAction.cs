using Game.Foundation;

namespace Game.Screens
{
    // The action of the character card row: choosing it does nothing, the message box included.
    public class CardEntryNoAction : CommandAction
    {
        public override void Run()
        {
        }
    }
}
