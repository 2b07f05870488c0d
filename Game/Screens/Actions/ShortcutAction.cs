using System;
using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // One of the four codes of the shortcut menu.
    // Declared for the menus that carry it; what it does comes with the in-game actions, and
    // until then running it fails naming the class.
    public class ShortcutAction : IUiAction
    {
        public readonly int code;

        public ShortcutAction(int code)
        {
            this.code = code;
        }

        public void Run()
        {
            throw new NotImplementedException("ShortcutAction");
        }
    }
}
