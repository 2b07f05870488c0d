using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // A paint row: the label and the paint's tile frame at (x + 1, y + 1); a paint value outside
    // the tile sheet draws no frame.
    public class PaintOptionCommand : SoftCommand
    {
        public readonly int paintValue;

        public PaintOptionCommand(string label, IUiAction action, int paintValue)
            : base(label, action)
        {
            this.paintValue = paintValue;
        }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            SpriteSheet sheet = World.tileSheet;
            if (sheet == null || paintValue < 0 || paintValue >= sheet.frameCount)
                return;
            sheet.DrawFrame(paintValue, x + 1, y + 1, 0, 3, surface);
        }
    }

    // A catalog row: the entry's icon over its name over its price, centred on the row.
    public class CatalogItemCommand : SoftCommand
    {
        public readonly MarkerEntry entry;
        public readonly string itemName;
        public readonly string priceText;
        public readonly int rowHeight;

        public CatalogItemCommand(string label, IUiAction action, MarkerEntry entry, string itemName, string priceText, int rowHeight)
            : base(label, action)
        {
            this.entry = entry;
            this.itemName = itemName;
            this.priceText = priceText;
            this.rowHeight = rowHeight;
        }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            int half = rowHeight / 2;
            int a = UiComponent.FontHeight1, b = UiComponent.FontHeight3;
            GameDataCache.GetInstance().DrawIconById(surface, entry.frameId, x, y + half - a - b - 5, 33);
            GameController.Font2.DrawString(surface, itemName, x, y + half - a, TextAlign.Centre);
            GameController.Font0.DrawString(surface, priceText, x, y + half - a - b, TextAlign.Centre);
        }
    }
}
