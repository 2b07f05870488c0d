using System;
using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // A server-supplied entry of the main menu: its position, the menu mode and the entry.
    // Declared for the menus that carry it; what it does comes with the in-game actions, and
    // until then running it fails naming the class.
    public class MainMenuEntryAction : IUiAction
    {
        public readonly int position;
        public readonly int mode;
        public readonly MenuEntry entry;

        public MainMenuEntryAction(int position, int mode, MenuEntry entry)
        {
            this.position = position;
            this.mode = mode;
            this.entry = entry;
        }

        public void Run()
        {
            throw new NotImplementedException("MainMenuEntryAction");
        }
    }
}
