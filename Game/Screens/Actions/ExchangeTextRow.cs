using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // An offered text of an exchange list: its icon; selected, the text.
    public class ExchangeTextRow : GridRow
    {
        public readonly string text;
        public readonly int index;
        public readonly short iconId;

        public ExchangeTextRow(string label, IUiAction action, string text, int index, short iconId)
            : base(label, action)
        {
            this.text = text;
            this.index = index;
            this.iconId = iconId;
        }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            GameDataCache.GetInstance().DrawIconById(surface, iconId, CentreX(x), CentreY(y), Centred);
        }

        public override void Update()
        {
            if (TakeSelection(index))
                TextListScreen.AddLine(text);
        }
    }
}
