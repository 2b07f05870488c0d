using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // An entry of an inventory page: the item's record with its wear bar under it (the part
    // left of 100 - wear per cent, in whole tiles of the bar sheet and one end tile placed so
    // that the bar ends at the filled width); selected, kind and name, condition, the entry's
    // note, then the stock value (mode 0) or the level that applies to the record.
    public class InventoryItemRow : GridRow
    {
        public const int BarColour = 0x0C4439;

        public readonly ItemEntry item;
        public readonly int index;
        public readonly int mode;

        public InventoryItemRow(string label, IUiAction action, ItemEntry item, int index, int mode)
            : base(label, action)
        {
            this.item = item;
            this.index = index;
            this.mode = mode;
        }

        // The entry's wear, 0 .. 100 (the entry's count byte).
        int Wear { get { return item.count; } }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            int c = TextListScreen.cellSize;
            int s = UiComponent.Unit;
            DataTemplate record = GameDataCache.GetInstance().GetRecord(item.itemId);
            if (record != null)
                ActionRecords.Draw(record, surface, CentreX(x), CentreY(y), Centred);
            int tile = 6 * s;
            int barY = y + c - tile - 2;
            surface.SetColor(BarColour);
            surface.FillRect(x + 3, barY, c - 6, tile);
            int w = (c - 6) - (c - 6) * Wear / 100;
            SpriteSheet bar = TextListScreen.smallIcons;
            if (bar == null || tile <= 0)
                return;
            int whole = w / tile;
            for (int i = 0; i < whole; i++)
                bar.DrawFrame(0, x + 3 + tile * i, barY, 0, 0, surface);
            if (w > tile)
                bar.DrawFrame(0, x + 3 + w - tile, barY, 0, 0, surface);
        }

        public override void Update()
        {
            if (!TakeSelection(index))
                return;
            GameDataCache cache = GameDataCache.GetInstance();
            DataTemplate record = cache.GetRecord(item.itemId);
            if (record == null)
                return;
            TextListScreen.AddLine(ActionTexts.KindPrefix(ActionRecords.Kind(record)) + record.name);
            TextListScreen.AddLine(ActionTexts.ConditionLabel + (100 - Wear) + ActionTexts.ConditionSuffix);
            if (!string.IsNullOrEmpty(item.name))
                TextListScreen.AddLine(item.name);
            if (mode == 0)
            {
                TextListScreen.AddLine(ActionTexts.DetailLabels[2] + ActionTexts.Separator + GameScreen.StockValue(record.id));
                return;
            }
            int link = ActionRecords.LinkId(record);
            if (link == -2)
                return;
            DataTemplate levelled = link == -1 ? record : cache.GetRecord(link);
            if (levelled != null)
                TextListScreen.AddLine(ActionTexts.DetailLabels[2] + ActionTexts.Separator + ActionRecords.Level(levelled));
        }
    }
}
