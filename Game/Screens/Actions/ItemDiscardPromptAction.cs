using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The discard command of an inventory list: the selected entry of the list as the page
    // shows it (entries of kinds 30, 40 and 50 are not shown) is offered for discarding; a
    // selection past the shown entries, or a milestone item of a holder other than kind 1, does
    // nothing.
    public class ItemDiscardPromptAction : CommandAction
    {
        // ItemEntry each.
        public readonly ObjectList items;
        public readonly int holderKind;
        public readonly int altScreen;

        public ItemDiscardPromptAction(ObjectList items, int holderKind, int altScreen)
        {
            this.items = items;
            this.holderKind = holderKind;
            this.altScreen = altScreen;
        }

        public override void Run()
        {
            GameDataCache cache = GameDataCache.GetInstance();
            ObjectList visibleItems = new ObjectList();
            for (int i = 0; i < items.Count(); i++)
            {
                ItemEntry entry = (ItemEntry)items.Get(i);
                DataTemplate shown = cache.GetRecord(entry.itemId);
                int kind = shown != null ? ActionRecords.Kind(shown) : 0;
                if (shown == null || (kind != 30 && kind != 40 && kind != 50))
                    visibleItems.Add(entry);
            }
            int selected = TextListScreen.selected;
            if (selected < 0 || selected >= visibleItems.Count())
                return;
            ItemEntry item = (ItemEntry)visibleItems.Get(selected);
            DataTemplate record = cache.GetRecord(item.itemId);
            // The entry's record may be missing from the tables: it is then no milestone and
            // goes out with the entry's own id.
            if (record != null && GameDataCache.IsMilestone(ActionRecords.Kind(record)) && holderKind != 1)
                return;
            GameController.ShowMessageWithAction(ActionTexts.DiscardPrompt,
                new ItemDiscardAction(items, holderKind, altScreen, record, visibleItems, item, GameScreen.GetInstance()));
        }
    }
}
