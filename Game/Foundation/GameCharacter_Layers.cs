using Game.Net;
using Game.UI;

namespace Game.Foundation
{
    // An action code that applies at a tick of the character's action counter.
    public class TimedAction
    {
        public short action;
        public short tick;
    }

    public partial class GameCharacter
    {
        // The layer byte of the companion records.
        public const int CompanionLayer = -1;

        // Wears the entry in place of the worn item of its layer; nothing without a record or
        // for a plain template (kind -2).
        public void ReplaceItem(CharacterItem entry)
        {
            GameDataCache cache = GameDataCache.GetInstance();
            DataTemplate record = cache.GetRecord(entry.itemId);
            if (record == null || record.kind == -2)
                return;
            CharacterItem worn = cache.FindRecordC(record.layer, items);
            if (worn != null)
                items.Remove(worn);
            AddItem(entry);
        }

        // The worn items ascending by their templates' layer (drawn back to front); items
        // without a template keep their places. An animated layer (a record whose 16-bit value
        // is -1) asks for the sort to be repeated now and then.
        public void SortItemsByLayer()
        {
            resortItems = false;
            if (items == null)
                return;
            GameDataCache cache = GameDataCache.GetInstance();
            for (int i = 0; i < items.Count() - 1; i++)
            {
                DataTemplate a = cache.GetRecord(((CharacterItem)items.Get(i)).itemId);
                if (a == null)
                    continue;
                for (int j = i + 1; j < items.Count(); j++)
                {
                    DataTemplate b = cache.GetRecord(((CharacterItem)items.Get(j)).itemId);
                    if (b == null)
                        continue;
                    if (b.valuePair[1] == -1)
                        resortItems = true;
                    if (a.layer <= b.layer)
                        continue;
                    object held = items.Get(i);
                    items.Set(items.Get(j), i);
                    items.Set(held, j);
                    a = b;
                }
            }
        }

        // The worn companion records leave the item list; the last one becomes the companion.
        public void ExtractCompanion()
        {
            if (items == null)
                return;
            GameDataCache cache = GameDataCache.GetInstance();
            int i = 0;
            while (i < items.Count())
            {
                CharacterItem entry = (CharacterItem)items.Get(i);
                DataTemplate record = cache.GetRecord(entry.itemId);
                if (record == null || record.layer != CompanionLayer)
                {
                    i++;
                    continue;
                }
                items.RemoveAt(i);
                companionId = entry.itemId;
            }
        }
    }
}
