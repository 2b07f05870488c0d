using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // A row of the trader list's second page: a frame of the screen's item sheet; selected (its
    // index counted from the page's first row), the frame's name, its price and the balance.
    public class PricedFrameRow : GridRow
    {
        public readonly int index;
        public readonly int price;
        // The rows on the pages before.
        public readonly int pageOffset;

        public PricedFrameRow(string label, IUiAction action, int index, int price, int pageOffset)
            : base(label, action)
        {
            this.index = index;
            this.price = price;
            this.pageOffset = pageOffset;
        }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            if (GameScreen.ItemSheet != null)
                GameScreen.ItemSheet.DrawFrame(index, CentreX(x), CentreY(y), 0, Centred, surface);
        }

        public override void Update()
        {
            if (!TakeSelection(index + pageOffset))
                return;
            TextListScreen.AddLine(ActionTexts.NameLabel + ActionTexts.FrameNames[index]);
            TextListScreen.AddLine(ActionTexts.PriceLabel + price + ActionTexts.CurrencyText);
            TextListScreen.AddLine(ActionRecords.BalanceLine());
        }
    }
}
