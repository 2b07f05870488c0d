using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace GameTests
{
    // One frame's icon lookups: 1,000 GetOrRequestIcon hits over 200 filled icons, against a
    // plain integer-keyed dictionary lookup of the same entries.
    public static class IconCacheBenchProbe
    {
        const int Entries = 200;
        const int Lookups = 1000;
        static readonly Dictionary<int, ImageEntry> plain = new Dictionary<int, ImageEntry>();
        static int[] ids;

        // 1 when both find every entry (the icon cache sent nothing and made no placeholder).
        public static int Prepare()
        {
            GameDataCache.ResetForTests();
            GameDataCache.mapRequests = new MapRequests(new RecordingTransport());
            plain.Clear();
            ids = new int[Lookups];
            for (int i = 0; i < Entries; i++)
            {
                ImageEntry entry = new ImageEntry();
                GameDataCache.Icons.Put(GameDataCache.KeyText(100 + i * 7), entry);
                plain[100 + i * 7] = entry;
            }
            for (int i = 0; i < Lookups; i++)
                ids[i] = 100 + (i * 37 % Entries) * 7;
            GameDataCache cache = GameDataCache.GetInstance();
            for (int i = 0; i < Lookups; i++)
                if (cache.GetOrRequestIcon(ids[i]) != plain[ids[i]])
                    return 0;
            return GameDataCache.Icons.Count() == Entries ? 1 : 0;
        }

        public static int CacheFrame()
        {
            GameDataCache cache = GameDataCache.GetInstance();
            int stamps = 0;
            for (int i = 0; i < Lookups; i++)
                stamps += cache.GetOrRequestIcon(ids[i]).stamp;
            return stamps;
        }

        public static int PlainFrame()
        {
            int stamps = 0;
            for (int i = 0; i < Lookups; i++)
                stamps += plain[ids[i]].stamp;
            return stamps;
        }
    }
}
