using Game.Foundation;
using Game.Net;

namespace Game.UI
{
    // A figure made of the parts of its template record (a MapLabel: frame list and offsets),
    // drawn from the picture of image record templateId. The record must be a MapLabel: another
    // type is the runtime's cast error, as a region index outside the table is its index error.
    public class TemplateFigure : MapFigure
    {
        public short templateId;

        MapLabel Record()
        {
            return (MapLabel)GameDataCache.GetInstance().GetRecord(recordId);
        }

        // The record's first frame when the figure shows it, then the record's own figure.
        public override void DrawTransformed(DrawSurface surface, int x, int y, int transform, int anchor)
        {
            MapLabel record = Record();
            int first = record.iconIds[0];
            if (imageId == first)
            {
                FrameRegion region = GameDataCache.Frames[first];
                GameDataCache.GetInstance().DrawIcon(surface, templateId, region.x, region.y, region.width, region.height, x, y, transform, anchor);
            }
            DrawKind(surface, record.kind, record.picture, x, y, anchor);
        }

        // Part `part` of the record at its offsets; the mirroring facing mirrors it about x.
        public override void DrawPart(DrawSurface surface, int part, int x, int y, int transform, int anchor)
        {
            MapLabel record = Record();
            FrameRegion region = GameDataCache.Frames[record.iconIds[part]];
            int s = UiComponent.Unit;
            int dx = record.offsetsX[part];
            int px = x + dx * s;
            if (transform == MapLabel.MirroringFacing)
                px -= 2 * dx * s + region.width * s;
            int py = y + record.offsetsY[part] * s;
            GameDataCache.GetInstance().DrawIcon(surface, templateId, region.x, region.y, region.width, region.height, px, py, transform, 0);
        }
    }
}
