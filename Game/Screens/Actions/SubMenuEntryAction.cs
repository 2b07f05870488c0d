using System;
using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // A server-supplied entry of the secondary menu.
    // Declared for the menus that carry it; what it does comes with the in-game actions, and
    // until then running it fails naming the class.
    public class SubMenuEntryAction : IUiAction
    {
        public readonly MenuEntry entry;

        public SubMenuEntryAction(MenuEntry entry)
        {
            this.entry = entry;
        }

        public void Run()
        {
            throw new NotImplementedException("SubMenuEntryAction");
        }
    }
}
