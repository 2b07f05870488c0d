using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // An entry of the eight-entry action ring: no label; its icon is the body record (id 0)
    // with the record of the item's action code over it, each at the point its first offsets
    // give below and right of (x + 2, y + 21, 20 more at scale 2).
    public class ActionMenuRow : SoftCommand
    {
        public readonly sbyte recordId;

        public ActionMenuRow(sbyte recordId, IUiAction action)
            : base("", action)
        {
            this.recordId = recordId;
        }

        public override void DrawIcon(DrawSurface surface, int x, int y)
        {
            int s = UiComponent.Unit;
            GameDataCache cache = GameDataCache.GetInstance();
            DrawPart(cache.GetRecord(0), surface, x, y, s);
            DrawPart(cache.GetRecord(recordId), surface, x, y, s);
        }

        // The record's frame adds its own first offsets (times the scale) to the point.
        static void DrawPart(DataTemplate record, DrawSurface surface, int x, int y, int s)
        {
            if (record != null)
                ActionRecords.Draw(record, surface, x + 2, y + 21 + (s - 1) * 20, 0);
        }
    }
}
