using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // A record of the trader list's first page: the record in its cell; selected, its kind and
    // name, its prices, its level and the player's balance.
    public class ShopRecordRow : GridRow
    {
        public readonly DataTemplate record;
        public readonly int index;

        public ShopRecordRow(string label, IUiAction action, DataTemplate record, int index)
            : base(label, action)
        {
            this.record = record;
            this.index = index;
        }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            ActionRecords.Draw(record, surface, CentreX(x), CentreY(y), Centred);
        }

        public override void Update()
        {
            if (!TakeSelection(index))
                return;
            TextListScreen.AddLine(ActionTexts.KindPrefix(ActionRecords.Kind(record)) + record.name);
            TextListScreen.AddLine(ActionRecords.PriceLine(record));
            TextListScreen.AddLine(ActionTexts.DetailLabels[0] + ActionRecords.Level(record));
            TextListScreen.AddLine(ActionRecords.BalanceLine());
        }
    }
}
