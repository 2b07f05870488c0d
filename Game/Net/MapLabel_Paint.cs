using Game.Foundation;
using Game.UI;

namespace Game.Net
{
    // A figure template draws the icon of a figure frame: a rectangle of the frame table (its
    // image record's picture) or, for the large templates (ids from 2000), a whole picture of
    // the picture cache; placed at the frame's offsets, mirrored for the mirroring facing.
    public partial class MapLabel
    {
        public const int MirroringFacing = 2;

        public override void Paint(DrawSurface surface, int frame, int x, int y, int facing, int flag)
        {
            if (id == -1 || frame < 0 || frame >= iconIds.Length || frame >= offsetsX.Length || frame >= offsetsY.Length)
                return;
            int unit = UiComponent.Unit;
            int icon = iconIds[frame];
            int dx = offsetsX[frame] * unit;
            int py = y + offsetsY[frame] * unit;
            GameDataCache cache = GameDataCache.GetInstance();
            if (id >= GameDataCache.LargeTemplateStart)
            {
                ImageEntry entry = cache.GetOrRequestA(icon);
                if (entry.stamp == -1 || entry.image == null)
                    return;
                GameImage image = entry.image;
                int px = facing == MirroringFacing ? x - dx - image.width : x + dx;
                surface.DrawRegion(image, 0, 0, image.width, image.height, facing, px, py, flag);
                return;
            }
            FrameRegion[] frames = GameDataCache.Frames;
            if (icon < 0 || icon >= frames.Length || frames[icon] == null)
                return;
            FrameRegion rect = frames[icon];
            int left = facing == MirroringFacing ? x - dx - rect.width * unit : x + dx;
            cache.DrawIcon(surface, rect.imageId, rect.x, rect.y, rect.width, rect.height, left, py, facing, flag);
        }
    }
}
