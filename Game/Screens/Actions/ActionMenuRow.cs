using System;
using Game.Foundation;

namespace Game.Screens
{
    // An entry of the eight-entry action ring: no label, the code its icon shows. Declared for
    // the menu that carries it; its icon comes with the in-game actions, and until then drawing
    // it fails naming the class.
    public class ActionMenuRow : SoftCommand
    {
        public readonly int code;

        public ActionMenuRow(int code, IUiAction action)
            : base("", action)
        {
            this.code = code;
        }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            throw new NotImplementedException("ActionMenuRow");
        }
    }
}
