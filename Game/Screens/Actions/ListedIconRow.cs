using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // An entry the server listed with -83, on the ring menu: its text and its icon, centred on
    // the item's point once the icon has arrived.
    public class ListedIconRow : SoftCommand
    {
        public readonly int iconId;

        public ListedIconRow(string label, IUiAction action, int iconId)
            : base(label, action)
        {
            this.iconId = iconId;
        }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            GameDataCache.GetInstance().DrawIconById(surface, iconId, x, y, DrawSurface.HCenter | DrawSurface.VCenter);
        }
    }
}
