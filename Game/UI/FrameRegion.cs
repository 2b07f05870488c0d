using Game.Foundation;
using Game.Net;

namespace Game.UI
{
    // A rectangle of a picture (unscaled pixels), held in tables by index: the data tables'
    // frame table and the game data cache's region table. imageId is the source: an index of the
    // data tables' item images or the id of an image record, by the draw form. Drawn at display
    // scale: the rectangle is multiplied by UiComponent.Unit.
    public class FrameRegion
    {
        public short id, x, y, width, height;
        public short imageId;

        // From item image imageId of the data tables.
        public void DrawFromSheet(DrawSurface surface, int px, int py, int anchor)
        {
            Draw(surface, DataTables.ItemImages[imageId], px, py, 0, anchor);
        }

        // From the picture of image record imageId; nothing while the record has no picture.
        public void DrawFromTemplate(DrawSurface surface, int px, int py, int anchor)
        {
            DrawFromTemplateTransformed(surface, px, py, 0, anchor);
        }

        public void DrawFromTemplateTransformed(DrawSurface surface, int px, int py, int transform, int anchor)
        {
            ImageRecord record = GameDataCache.GetInstance().FindImage(imageId);
            if (record == null)
                return;
            Draw(surface, record.image, px, py, transform, anchor);
        }

        void Draw(DrawSurface surface, GameImage image, int px, int py, int transform, int anchor)
        {
            if (image == null)
                return;
            int s = UiComponent.Unit;
            surface.DrawRegion(image, x * s, y * s, width * s, height * s, transform, px, py, anchor);
        }
    }
}
