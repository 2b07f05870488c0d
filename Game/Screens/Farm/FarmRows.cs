using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The farm's rows: entries of the shared popup menu, which draw their icon centred on the
    // point the menu passes (DrawIcon), and cells of the shared grid screen, which draw into
    // their cell (centred on its middle) and, while the grid wants its detail lines, fill them
    // when their own index is the selection less their page's offset. A row whose template or
    // record is missing draws nothing.
    public static class FarmRowDrawing
    {
        public const int Centred = DrawSurface.HCenter | DrawSurface.VCenter;

        // The crop's picture (its frame 7) centred on (x, y); nothing without the record or its
        // frames, or for a frame outside the frame table.
        public static void DrawCrop(MapObjectType crop, DrawSurface surface, int x, int y)
        {
            if (crop == null || crop.frames == null || crop.frames.Length <= 7)
                return;
            int frame = crop.frames[7];
            if (frame < 0 || frame >= DataTables.FrameTable.Length || DataTables.FrameTable[frame] == null)
                return;
            FrameRegion region = DataTables.FrameTable[frame];
            if (region.imageId < 0 || region.imageId >= DataTables.ItemImages.Length)
                return;
            crop.DrawFrame(surface, 7, x, y, Centred);
        }

        public static void DrawTemplate(IconRef template, DrawSurface surface, int x, int y)
        {
            if (template != null)
                template.Draw(surface, x, y, 0, Centred);
        }

        public static void DrawIcon(int iconId, DrawSurface surface, int x, int y)
        {
            if (iconId != -1)
                GameDataCache.GetInstance().DrawIconById(surface, iconId, x, y, Centred);
        }

        // The player's money (balance 1), formatted.
        public static string Money()
        {
            GameCharacter player = GameSettings.Player;
            return GameController.FormatNumber(player != null ? player.counters[1] : 0);
        }

        // Name, then the count or time framed by the fixed texts.
        public static string Framed(string name, int value, string unit)
        {
            return name + FarmTexts.countOpenText + value + unit + FarmTexts.countCloseText;
        }

        // True, with the grid's lines cleared, when the row's index is the selection less the
        // page's offset and the grid wants its lines.
        public static bool Selected(int index, int offset)
        {
            return GridRow.TakeSelection(index + offset);
        }
    }

    // ---- Popup rows ----

    // The trough's feed: the template's icon.
    public class ItemTemplateRow : SoftCommand
    {
        public readonly IconRef template;

        public ItemTemplateRow(string label, IUiAction action, IconRef template) : base(label, action) { this.template = template; }

        public override void DrawIcon(DrawSurface surface, int x, int y) { FarmRowDrawing.DrawTemplate(template, surface, x, y); }
    }

    // A seed of the seed menu: its crop above its count and name.
    public class SeedStockRow : SoftCommand
    {
        public readonly KeyedEntry entry;

        public SeedStockRow(string label, IUiAction action, KeyedEntry entry) : base(label, action) { this.entry = entry; }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            int l = UiComponent.FontHeight5, m = UiComponent.LayoutValueA, s = UiComponent.Unit;
            PopupMenu popup = GameController.PopupMenu;
            int h = popup != null ? popup.rowHeight : 0;
            FarmRowDrawing.DrawCrop(DataTables.FindB(entry.id), surface, x, y - l / 2);
            UiFont font = GameController.Font6;
            font.DrawString(surface, FarmTexts.countOpenText + entry.count + FarmTexts.countCloseText, x, y + h / 2 - m - 2 * l + 10 * (s - 1), TextAlign.Centre);
            font.DrawString(surface, entry.title ?? "", x, y + h / 2 - m - l + 10 * (s - 1), TextAlign.Centre);
        }
    }

    // The cell menu's watering entry: frame 0 of the cell-action sheet.
    public class CellWaterRow : SoftCommand
    {
        public CellWaterRow(string label, IUiAction action) : base(label, action) { }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            if (FarmScreen.cellActionSheet != null)
                FarmScreen.cellActionSheet.DrawFrame(0, x, y, 0, FarmRowDrawing.Centred, surface);
        }
    }

    // The cell menu's clearing entry: frame 1 of the cell-action sheet.
    public class CellClearRow : SoftCommand
    {
        public CellClearRow(string label, IUiAction action) : base(label, action) { }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            if (FarmScreen.cellActionSheet != null)
                FarmScreen.cellActionSheet.DrawFrame(1, x, y, 0, FarmRowDrawing.Centred, surface);
        }
    }

    // A care item of the cell menu: calls the screen back with its id (7) and the item's place
    // in the whole item list.
    public class CareItemRow : SoftCommand
    {
        public readonly IconRef template;

        public CareItemRow(string label, sbyte id, sbyte itemIndex, UiComponent screen, IconRef template)
            : base(label, id, itemIndex, screen)
        {
            this.template = template;
        }

        public override void DrawIcon(DrawSurface surface, int x, int y) { FarmRowDrawing.DrawTemplate(template, surface, x, y); }
    }

    public class AnimalFeedRow : SoftCommand
    {
        public readonly IconRef template;

        public AnimalFeedRow(string label, IUiAction action, IconRef template) : base(label, action) { this.template = template; }

        public override void DrawIcon(DrawSurface surface, int x, int y) { FarmRowDrawing.DrawTemplate(template, surface, x, y); }
    }

    public class AnimalCareRow : SoftCommand
    {
        public readonly IconRef template;

        public AnimalCareRow(string label, IUiAction action, IconRef template) : base(label, action) { this.template = template; }

        public override void DrawIcon(DrawSurface surface, int x, int y) { FarmRowDrawing.DrawTemplate(template, surface, x, y); }
    }

    // The animal menu's last entry: calls the screen back with 3; no icon.
    public class AnimalSellRow : SoftCommand
    {
        public AnimalSellRow(string label, UiComponent screen) : base(label, (sbyte)3, screen) { }
    }

    // The marking run's seed choice: the crop at the point.
    public class SeedPickRow : SoftCommand
    {
        public readonly KeyedEntry entry;

        public SeedPickRow(string label, IUiAction action, KeyedEntry entry) : base(label, action) { this.entry = entry; }

        public override void DrawIcon(DrawSurface surface, int x, int y) { FarmRowDrawing.DrawCrop(DataTables.FindB(entry.id), surface, x, y); }
    }

    public class FeedSpotRow : SoftCommand
    {
        public readonly IconRef template;

        public FeedSpotRow(string label, IUiAction action, IconRef template) : base(label, action) { this.template = template; }

        public override void DrawIcon(DrawSurface surface, int x, int y) { FarmRowDrawing.DrawTemplate(template, surface, x, y); }
    }

    // ---- Grid rows (shop, sell page, storage) ----

    // A crop record of the shop (by its place in the crop table).
    public class SeedShopRow : GridRow
    {
        public readonly int index;

        public SeedShopRow(string label, IUiAction action, int index) : base(label, action) { this.index = index; }

        MapObjectType Crop() { return index >= 0 && index < DataTables.Items.Length ? DataTables.Items[index] : null; }

        public override void Paint(DrawSurface surface, int x, int y) { FarmRowDrawing.DrawCrop(Crop(), surface, CentreX(x), CentreY(y)); }

        public override void Update()
        {
            MapObjectType crop = Crop();
            if (crop == null || !FarmRowDrawing.Selected(index, 0))
                return;
            TextListScreen.AddLine(FarmRowDrawing.Framed(crop.name, FarmScreen.CropGrowTime(crop), FarmShopTexts.timeUnitText));
            TextListScreen.AddLine(FarmShopTexts.priceLabel + GameController.FormatAmounts(FarmScreen.CropPriceA(crop), FarmScreen.CropPriceB(crop)));
            TextListScreen.AddLine(FarmShopTexts.saleValueLabel + GameController.FormatNumber(FarmScreen.CropHarvestAmount(crop) * FarmScreen.CropUnitValue(crop)) +
                                   FarmShopTexts.currencyAText);
            TextListScreen.AddLine(FarmShopTexts.moneyLabel + FarmRowDrawing.Money() + FarmShopTexts.currencyAText);
        }
    }

    // An animal kind of the shop; its page offset is the crop table's length.
    public class AnimalShopRow : GridRow
    {
        public readonly TableRecord kind;
        public readonly int index;

        public AnimalShopRow(string label, IUiAction action, TableRecord kind, int index) : base(label, action)
        {
            this.kind = kind;
            this.index = index;
        }

        public override void Paint(DrawSurface surface, int x, int y) { FarmRowDrawing.DrawIcon(FarmScreen.KindAnimalIcon(kind), surface, CentreX(x), CentreY(y)); }

        public override void Update()
        {
            if (!FarmRowDrawing.Selected(index, DataTables.Items.Length))
                return;
            TextListScreen.AddLine(FarmRowDrawing.Framed(kind.name, kind.TimeLimit, FarmShopTexts.timeUnitText));
            TextListScreen.AddLine(FarmShopTexts.priceLabel + GameController.FormatAmounts(kind.Pair[0], kind.Pair[1]));
            TextListScreen.AddLine(kind.secondText);
            TextListScreen.AddLine(FarmShopTexts.moneyLabel + FarmRowDrawing.Money());
        }
    }

    // An item template on sale.
    public class ItemShopRow : GridRow
    {
        public readonly IconRef template;
        public readonly int index;

        public ItemShopRow(string label, IUiAction action, IconRef template, int index) : base(label, action)
        {
            this.template = template;
            this.index = index;
        }

        public override void Paint(DrawSurface surface, int x, int y) { FarmRowDrawing.DrawTemplate(template, surface, CentreX(x), CentreY(y)); }

        public override void Update()
        {
            if (!FarmRowDrawing.Selected(index, 0))
                return;
            TextListScreen.AddLine(template.text);
            TextListScreen.AddLine(FarmShopTexts.priceLabel + GameController.FormatAmounts(template.extra1, template.extra2));
        }
    }

    // A produce entry of the sell page.
    public class ProduceSellRow : GridRow
    {
        public readonly KeyedEntry entry;
        public readonly int index;

        public ProduceSellRow(string label, IUiAction action, KeyedEntry entry, int index) : base(label, action)
        {
            this.entry = entry;
            this.index = index;
        }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            if (entry.id < FarmScreen.SeedIdLimit)
                FarmRowDrawing.DrawCrop(DataTables.FindB(entry.id), surface, CentreX(x), CentreY(y));
            else
            {
                TableRecord kind = DataTables.FindC(entry.id);
                if (kind != null)
                    FarmRowDrawing.DrawIcon(FarmScreen.KindProduceIcon(kind), surface, CentreX(x), CentreY(y));
            }
        }

        public override void Update()
        {
            if (!FarmRowDrawing.Selected(index, 0))
                return;
            TableRecord kind = entry.id < FarmScreen.SeedIdLimit ? null : DataTables.FindC(entry.id);
            TextListScreen.AddLine(entry.id < FarmScreen.SeedIdLimit ? entry.title : kind != null ? kind.name : "");
            TextListScreen.AddLine(FarmShopTexts.amountLabel + entry.count);
            TextListScreen.AddLine(FarmShopTexts.saleValueLabel + GameController.FormatNumber(entry.value[0] * entry.count) + FarmShopTexts.currencyAText);
            TextListScreen.AddLine(FarmShopTexts.moneyLabel + FarmRowDrawing.Money() + FarmShopTexts.currencyAText);
        }
    }

    // A goods entry of the sell page; its page offset is the produce count.
    public class GoodsSellRow : GridRow
    {
        public readonly IconRef template;
        public readonly int index;
        public readonly KeyedEntry entry;

        public GoodsSellRow(string label, IUiAction action, IconRef template, int index, KeyedEntry entry) : base(label, action)
        {
            this.template = template;
            this.index = index;
            this.entry = entry;
        }

        public override void Paint(DrawSurface surface, int x, int y) { FarmRowDrawing.DrawTemplate(template, surface, CentreX(x), CentreY(y)); }

        public override void Update()
        {
            if (!FarmRowDrawing.Selected(index, FarmScreen.produce != null ? FarmScreen.produce.Count() : 0))
                return;
            TextListScreen.AddLine(template != null ? template.text : "");
            TextListScreen.AddLine(FarmShopTexts.amountLabel + entry.count);
            TextListScreen.AddLine(FarmShopTexts.moneyLabel + FarmRowDrawing.Money() + FarmShopTexts.currencyAText);
        }
    }

    // A stored seed (the seed stock's entry at its index).
    public class SeedStorageRow : GridRow
    {
        public readonly int index;

        public SeedStorageRow(string label, IUiAction action, int index) : base(label, action) { this.index = index; }

        KeyedEntry Entry() { return FarmScreen.seeds != null && index < FarmScreen.seeds.Count() ? (KeyedEntry)FarmScreen.seeds.Get(index) : null; }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            KeyedEntry entry = Entry();
            if (entry != null)
                FarmRowDrawing.DrawCrop(DataTables.FindB(entry.id), surface, CentreX(x), CentreY(y));
        }

        public override void Update()
        {
            KeyedEntry entry = Entry();
            if (entry == null || !FarmRowDrawing.Selected(index, 0))
                return;
            TextListScreen.AddLine(entry.title);
            TextListScreen.AddLine(FarmShopTexts.amountLabel + entry.count);
        }
    }

    // A stored item (the item stock's entry at its index); its page offset is the seed count.
    // The count shown leaves out the pieces of feed lying on the ground.
    public class ItemStorageRow : GridRow
    {
        public readonly int index;

        public ItemStorageRow(string label, IUiAction action, int index) : base(label, action) { this.index = index; }

        KeyedEntry Entry() { return FarmScreen.items != null && index < FarmScreen.items.Count() ? (KeyedEntry)FarmScreen.items.Get(index) : null; }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            KeyedEntry entry = Entry();
            if (entry != null)
                FarmRowDrawing.DrawTemplate(FarmScreen.FindItemTemplate(entry.id), surface, CentreX(x), CentreY(y));
        }

        public override void Update()
        {
            KeyedEntry entry = Entry();
            if (entry == null || !FarmRowDrawing.Selected(index, FarmScreen.seeds != null ? FarmScreen.seeds.Count() : 0))
                return;
            IconRef template = FarmScreen.FindItemTemplate(entry.id);
            int count = entry.count;
            if (template != null && FarmScreen.thrownFeed != null)
            {
                int category = FarmScreen.TemplateCategory(template);
                if (category == 4 && FarmScreen.thrownFeed[1] != null)
                    count -= FarmScreen.thrownFeed[1].Count();
                else if (category == 1 && FarmScreen.thrownFeed[0] != null)
                    count -= FarmScreen.thrownFeed[0].Count();
            }
            TextListScreen.AddLine(template != null ? template.text : "");
            TextListScreen.AddLine(FarmShopTexts.amountLabel + count);
        }
    }
}
