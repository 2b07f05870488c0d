using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // A record of the preview list a map tile opens: the record, untransformed, in its cell;
    // selected, the preview character is dressed with it, then the record's name, prices and
    // origin and the preview character's level.
    public class PreviewRecordRow : GridRow
    {
        public readonly DataTemplate record;
        public readonly int index;

        public PreviewRecordRow(string label, IUiAction action, DataTemplate record, int index)
            : base(label, action)
        {
            this.record = record;
            this.index = index;
        }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            ActionRecords.Draw(record, surface, CentreX(x), CentreY(y), 0, Centred);
        }

        public override void Update()
        {
            if (!TakeSelection(index))
                return;
            GameScreen.GetInstance().DressPreview(record);
            DataTemplate named = GameDataCache.GetInstance().GetRecord(record.id);
            TextListScreen.AddLine(named != null ? named.name : record.name);
            TextListScreen.AddLine(ActionRecords.PriceLine(record));
            TextListScreen.AddLine(ActionTexts.OriginLabel + GameScreen.StockValue(record.id));
            GameCharacter preview = GameScreen.PreviewCharacter;
            TextListScreen.AddLine(ActionTexts.DetailLabels[0] + (preview != null ? preview.level : 0));
        }
    }
}
