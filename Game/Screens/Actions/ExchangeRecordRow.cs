using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // An offered record of an exchange list: a placeholder is looked up again by its id and,
    // while it is still one, draws and describes nothing; selected, the record's name, its
    // prices when the list offers no choice (-1), its level when it is a record of its own, and
    // the balance.
    public class ExchangeRecordRow : GridRow
    {
        public readonly DataTemplate record;
        public readonly short recordId;
        public readonly int index;
        public readonly int choice;

        public ExchangeRecordRow(string label, IUiAction action, DataTemplate record, short recordId, int index, int choice)
            : base(label, action)
        {
            this.record = record;
            this.recordId = recordId;
            this.index = index;
            this.choice = choice;
        }

        DataTemplate Resolved()
        {
            if (!ActionRecords.IsPlaceholder(record))
                return record;
            DataTemplate found = GameDataCache.GetInstance().GetRecord(recordId);
            return ActionRecords.IsPlaceholder(found) ? null : found;
        }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            DataTemplate shown = Resolved();
            if (shown != null)
                ActionRecords.Draw(shown, surface, CentreX(x), CentreY(y), Centred);
        }

        public override void Update()
        {
            if (!TextListScreen.linesWanted || TextListScreen.selected != index)
                return;
            DataTemplate shown = Resolved();
            if (shown == null)
                return;
            TextListScreen.ClearLines();
            TextListScreen.AddLine(shown.name);
            if (choice == -1)
                TextListScreen.AddLine(ActionRecords.PriceLine(shown));
            if (ActionRecords.LinkId(shown) == -1)
                TextListScreen.AddLine(ActionTexts.DetailLabels[0] + ActionRecords.Level(shown));
            TextListScreen.AddLine(ActionRecords.BalanceLine());
        }
    }
}
