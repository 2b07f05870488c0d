using Game.Foundation;
using Game.Net;

namespace Game.UI
{
    // How a map object's figure is drawn, by kind: -1 nothing, 0 to 1999 a region of the game
    // data cache's region table (imageId its index), 2000 and above the whole cached picture
    // imageId (requested once, drawn from the first frame after it arrived). Positions are screen
    // pixels. Main thread only.
    public class MapFigure
    {
        public const int CachedImageKind = 2000;

        public int[] states;
        public short recordId;
        public short kind;
        public short imageId;

        public MapFigure()
        {
            states = new int[2];
        }

        // Nothing in the base.
        public virtual void DrawPart(DrawSurface surface, int part, int x, int y, int transform, int anchor)
        {
        }

        // The transform is ignored here.
        public virtual void DrawTransformed(DrawSurface surface, int x, int y, int transform, int anchor)
        {
            DrawAt(surface, x, y, anchor);
        }

        public virtual void DrawAt(DrawSurface surface, int x, int y, int anchor)
        {
            DrawKind(surface, kind, imageId, x, y, anchor);
        }

        // The figure of that kind and image; a region index outside the table is the runtime's
        // index error.
        public static void DrawKind(DrawSurface surface, int kind, int imageId, int x, int y, int anchor)
        {
            if (kind == -1)
                return;
            if (kind >= CachedImageKind)
            {
                DrawCachedImage(surface, imageId, x, y, 0, anchor);
                return;
            }
            GameDataCache.Frames[imageId].DrawFromTemplate(surface, x, y, anchor);
        }

        // The whole cached picture once it has arrived; before, the cache has requested it once.
        public static void DrawCachedImage(DrawSurface surface, int id, int x, int y, int transform, int anchor)
        {
            ImageEntry entry = GameDataCache.GetInstance().GetOrRequestA(id);
            if (entry.stamp == -1 || entry.image == null)
                return;
            surface.DrawRegion(entry.image, 0, 0, entry.width, entry.height, transform, x, y, anchor);
        }
    }
}
