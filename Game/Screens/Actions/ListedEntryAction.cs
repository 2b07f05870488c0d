using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // An entry the server listed with -83, on the ring menu: sent back as an entry of the
    // secondary menu (-83 with its code and the selected object, -1 when none).
    public class ListedEntryAction : CommandAction
    {
        public readonly MenuEntry entry;

        public ListedEntryAction(MenuEntry entry)
        {
            this.entry = entry;
        }

        public override void Run()
        {
            SubMenuEntryAction.Send(entry);
        }
    }
}
