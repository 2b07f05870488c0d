using System;
using Game.Net;
using Game.UI;

namespace Game.Foundation
{
    // An icon the game data cache fetches from the server on demand; the data tables fill the
    // fields (the second 16-bit value is the icon's identifier).
    public class IconRef
    {
        public string text;
        public short value;
        public short iconId;
        public bool flag;
        public sbyte first;
        public sbyte second;
        public short extra1;
        public short extra2;

        public IconRef()
        {
        }

        // The whole icon at (x, y), requested from the server the first time; nothing is drawn
        // until it has arrived.
        public void Draw(DrawSurface surface, int x, int y, int transform, int anchor)
        {
            ImageEntry entry = GameDataCache.GetInstance().GetOrRequestIcon(iconId);
            if (entry.stamp == -1 || entry.image == null)
                return;
            surface.DrawRegion(entry.image, 0, 0, entry.width, entry.height, transform, x, y, anchor);
        }
    }
}
