using Game.Foundation;

namespace Game.Net
{
    // A map label's picture: its icons, each at its offset in units. Large templates (ids of
    // 2000 and above) draw a picture of the data cache's picture cache, the others a frame
    // rectangle of its frame table; the mirroring facing mirrors the offsets. The placeholder a
    // large template stands in with (id -1) draws nothing.
    public partial class MapLabel
    {
        // The facing code that mirrors a drawing.
        public const int MirroredFacing = 2;

        public void Paint(DrawSurface surface, int x, int y, int facing, int index)
        {
            if (id == -1 || index < 0 || index >= iconIds.Length)
                return;
            int unit = UiComponent.Unit;
            int iconId = iconIds[index];
            int dy = y + offsetsY[index] * unit;
            GameDataCache cache = GameDataCache.GetInstance();
            if (id >= GameDataCache.LargeTemplateStart)
            {
                LoadedImage picture = cache.GetOrRequestA(iconId);
                if (picture.stamp == -1 || picture.image == null)
                    return;
                int dx = IconX(x, offsetsX[index], picture.width, facing);
                surface.DrawRegion(picture.image, 0, 0, picture.width, picture.height, facing, dx, dy, 0);
                return;
            }
            if (iconId < 0 || iconId >= GameDataCache.Frames.Length || GameDataCache.Frames[iconId] == null)
                return;
            FrameRect icon = GameDataCache.Frames[iconId];
            int ix = IconX(x, offsetsX[index], icon.width * unit, facing);
            cache.DrawIcon(surface, icon.imageId, icon.x, icon.y, icon.width, icon.height, ix, dy, facing, 0);
        }

        // The icon's x: at the offset, or mirrored to the other side of x.
        public static int IconX(int x, int offsetX, int width, int facing)
        {
            int unit = UiComponent.Unit;
            return facing == MirroredFacing ? x - offsetX * unit - width : x + offsetX * unit;
        }
    }
}
