using System;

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

        // The icon entries come with the game data cache.
        public void Draw(DrawSurface surface, int x, int y, int transform, int anchor)
        {
            throw new NotImplementedException("IconRef.Draw needs GameDataCache, which is not built yet");
        }
    }
}
