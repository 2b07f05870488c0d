using Game.Net;

namespace Game.Foundation
{
    public partial class GameCharacter
    {
        // The worn items ascending by their templates' layer (drawn back to front); items
        // without a template keep their places.
        public void SortItemsByLayer()
        {
            if (items == null)
                return;
            GameDataCache cache = GameDataCache.GetInstance();
            for (int i = 0; i < items.Count() - 1; i++)
            {
                for (int j = i + 1; j < items.Count(); j++)
                {
                    DataTemplate a = cache.GetRecord(((ItemEntry)items.Get(i)).itemId);
                    DataTemplate b = cache.GetRecord(((ItemEntry)items.Get(j)).itemId);
                    if (a == null || b == null || a.layer <= b.layer)
                        continue;
                    object held = items.Get(i);
                    items.Set(items.Get(j), i);
                    items.Set(held, j);
                }
            }
        }
    }
}
