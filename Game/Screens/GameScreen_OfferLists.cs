using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The in-game lists of offers: the catalogue and the preview list the map's counters open and
    // the exchange lists of -49 and -78 (the shared steps and the sale filter are in
    // GameScreen_ItemLists.cs).
    public partial class GameScreen
    {
        // The keyed entries of a category as shop offers (name, prices, icon, the id they buy).
        public void OpenCatalogue(string title, int category)
        {
            ObjectList rows = new ObjectList();
            ObjectList entries = GameDataCache.KeyedTexts;
            for (int i = 0; entries != null && i < entries.Count(); i++)
            {
                KeyedEntry keyed = (KeyedEntry)entries.Get(i);
                if (keyed.flag != category)
                    continue;
                ShopEntry entry = new ShopEntry();
                entry.name = keyed.title ?? "";
                entry.prices[0] = keyed.value[0];
                entry.prices[1] = keyed.value[1];
                entry.iconIndex = keyed.number;
                entry.code = keyed.id;
                rows.Add(new ShopListRow(ListRowLabel, new ShopListChooseAction(entry), entry, rows.Count()));
            }
            OpenListScreen(new string[] { title }, new ObjectList[] { rows }, null);
        }

        // The exchange list of -49 / -78: the texts (text mode) or the records of the ids (every
        // priced record of the kind's category without ids). An id the cache does not know
        // gives a row without a record. No rows: the box stays and nothing opens. Nothing while
        // the grid screen is current.
        public void OpenExchangeList(bool textMode, int kind, string title, short[] ids, int listId, string[] texts)
        {
            // The screen is made only when a list opens.
            if (GameController.IsCurrent(TextListScreen.Instance))
                return;
            ObjectList rows = new ObjectList();
            if (textMode)
            {
                for (int i = 0; ids != null && i < ids.Length; i++)
                    rows.Add(new ExchangeTextRow("", new ExchangeOptionAction(listId, kind, i), TextAt(texts, i) ?? "", i, ids[i]));
            }
            else
            {
                ObjectList records = new ObjectList();
                GameDataCache cache = GameDataCache.GetInstance();
                if (ids != null)
                {
                    for (int i = 0; i < ids.Length; i++)
                        records.Add(cache.GetRecord(ids[i]));
                }
                else
                {
                    DataTemplate[] all = GameDataCache.Templates;
                    for (int i = 0; i < all.Length; i++)
                        if (all[i] != null && Priced(all[i]) && ActionRecords.Category(all[i]) == kind)
                            records.Add(all[i]);
                }
                string label = kind == 99 ? ExchangeLabel : ListRowLabel;
                for (int i = 0; i < records.Count(); i++)
                {
                    DataTemplate record = (DataTemplate)records.Get(i);
                    short id = ids != null ? ids[i] : (short)-1;
                    string prompt = TextAt(texts, i) ?? "";
                    rows.Add(new ExchangeRecordRow(label, new ExchangeEntryAction(record, prompt, id, kind, listId, i), record, id, i, listId));
                }
            }
            if (rows.Count() == 0)
                return;
            OpenListScreen(new string[] { title }, new ObjectList[] { rows }, null);
            GameController.HideMessageBox();
        }

        static string TextAt(string[] texts, int i)
        {
            return texts != null && i < texts.Length ? texts[i] : null;
        }

        // The dressing list of the pending sub-area for the character: its preview wears copies
        // of its items; sub-areas 1 and 6 page hats and clothes, 2 and 7 shoes and looks, any
        // other one page of every kind. The value is not read.
        public void OpenPreviewList(GameCharacter character, int value)
        {
            if (character == null)
                return;
            GameCharacter preview = new GameCharacter();
            preview.facing = MapWalker.faceLead;
            preview.variant = character.variant;
            ObjectList worn = character.items;
            for (int i = 0; worn != null && i < worn.Count(); i++)
            {
                ItemEntry entry = (ItemEntry)worn.Get(i);
                ItemEntry copy = new ItemEntry();
                copy.name = entry.name;
                copy.itemId = entry.itemId;
                copy.count = entry.count;
                preview.AddItem(copy);
            }
            PreviewCharacter = preview;
            int subArea = pendingMap;
            int[] kinds;
            string[] titles;
            if (subArea == 1 || subArea == 6)
            {
                kinds = new int[] { 10, 20 };
                titles = new string[] { PreviewTitle10, PreviewTitle20 };
            }
            else if (subArea == 2 || subArea == 7)
            {
                kinds = new int[] { 40, 50 };
                titles = new string[] { PreviewTitle40, PreviewTitle50 };
            }
            else
            {
                kinds = null;
                titles = new string[] { PreviewTitle };
            }
            ObjectList[] pages = new ObjectList[titles.Length];
            for (int p = 0; p < pages.Length; p++)
                pages[p] = new ObjectList();
            DataTemplate[] records = GameDataCache.Templates;
            for (int i = 0; i < records.Length; i++)
            {
                DataTemplate record = records[i];
                if (record == null || !ForSale(record, character.variant) || ActionRecords.Category(record) != subArea)
                    continue;
                int page = kinds == null ? 0 : System.Array.IndexOf(kinds, ActionRecords.Kind(record));
                if (page < 0)
                    continue;
                pages[page].Add(new PreviewRecordRow(ListRowLabel, new RecordBuyMenuAction(record.id), record, pages[page].Count()));
            }
            TextListScreen list = OpenListScreen(titles, pages, null);
            TextListScreen.wideMode = true;
            list.Relayout();
            GameController.HideMessageBox();
        }
    }
}
