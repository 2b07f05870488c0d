using System;
using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // An entry of the eight-entry action menu: its index and its code.
    // Declared for the menus that carry it; what it does comes with the in-game actions, and
    // until then running it fails naming the class.
    public class ActionMenuAction : IUiAction
    {
        public readonly int index;
        public readonly int code;

        public ActionMenuAction(int index, int code)
        {
            this.index = index;
            this.code = code;
        }

        public void Run()
        {
            throw new NotImplementedException("ActionMenuAction");
        }
    }
}
