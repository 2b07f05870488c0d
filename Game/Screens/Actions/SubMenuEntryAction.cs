using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // An offered entry of the secondary menu: -83 with the entry's code for the selected
    // object (-1 when nothing is selected).
    public class SubMenuEntryAction : CommandAction
    {
        public readonly MenuEntry entry;

        public SubMenuEntryAction(MenuEntry entry)
        {
            this.entry = entry;
        }

        public override void Run()
        {
            Send(entry);
        }

        // Shared with the main menu's entries and the listed entries of -83.
        internal static void Send(MenuEntry entry)
        {
            GameScreen.Games.SendCmdM83(entry.number, ActionRecords.SelectedTarget());
        }
    }
}
