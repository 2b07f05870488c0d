using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The buy menus of a record (the trader's and the map's), the dressed preview character and
    // the character card's second balance line.
    public partial class GameScreen
    {
        public const string SecondBalanceLabel = "Savings: ";

        static DataTemplate FindRecord(short recordId)
        {
            return GameDataCache.GetInstance().GetRecord(recordId);
        }

        // The trader's buy menu for the record: one command per currency the record is priced
        // in, each buying from the selected object. Nothing without a selection or a record.
        public void OpenBuyMenu(short recordId)
        {
            if (selectedObject == null)
                return;
            DataTemplate record = FindRecord(recordId);
            if (record == null)
                return;
            GameController.ShowAmountChoice(record.valuePair[0], record.valuePair[1],
                                            new BuyWithCurrencyAction(record, 1), new BuyWithCurrencyAction(record, 2), null);
        }

        // The map's buy menu for the record (-24 per currency). Nothing without a record.
        public void OpenRecordMenu(short recordId)
        {
            DataTemplate record = FindRecord(recordId);
            if (record == null)
                return;
            GameController.ShowAmountChoice(record.valuePair[0], record.valuePair[1],
                                            new MapBuyAction(record.id, 1), new MapBuyAction(record.id, 2), null);
        }

        // The preview character becomes the player dressed with the record: a copy of every item
        // entry, the one of the record's kind taking its id, else the record added.
        public void DressPreview(DataTemplate record)
        {
            GameCharacter preview = new GameCharacter();
            preview.facing = MapWalker.faceLead;
            preview.items = new ObjectList();
            bool matched = false;
            GameCharacter player = GameSettings.Player;
            ObjectList entries = player != null ? player.items : null;
            GameDataCache cache = GameDataCache.GetInstance();
            for (int i = 0; entries != null && i < entries.Count(); i++)
            {
                ItemEntry entry = (ItemEntry)entries.Get(i);
                ItemEntry copy = new ItemEntry();
                copy.name = entry.name;
                copy.itemId = entry.itemId;
                copy.count = entry.count;
                DataTemplate worn = cache.GetRecord(entry.itemId);
                if (record != null && worn != null && worn.layer == record.layer)
                {
                    copy.itemId = record.id;
                    matched = true;
                }
                preview.AddItem(copy);
            }
            if (!matched && record != null)
            {
                ItemEntry added = new ItemEntry();
                added.itemId = record.id;
                preview.AddItem(added);
            }
            PreviewCharacter = preview;
        }

        // The character card's line of the player's second balance.
        public string FormatSecondAmount(int amount)
        {
            return SecondBalanceLabel + GameController.FormatNumber(amount) + GameTexts.FirstUnit;
        }
    }
}
