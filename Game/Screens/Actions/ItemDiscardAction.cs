using Game.Foundation;
using Game.Net;
using Game.Areas;
using Game.UI;

namespace Game.Screens
{
    // The confirmed discard: -36 with the record and the holder kind, the entry leaves both
    // lists, and the screen the list came from shows it again.
    public class ItemDiscardAction : CommandAction
    {
        public readonly ObjectList items;
        public readonly int holderKind;
        public readonly int altScreen;
        public readonly DataTemplate record;
        public readonly ObjectList visibleItems;
        public readonly ItemEntry item;
        public readonly GameScreen screen;

        public ItemDiscardAction(ObjectList items, int holderKind, int altScreen, DataTemplate record, ObjectList visibleItems,
                                 ItemEntry item, GameScreen screen)
        {
            this.items = items;
            this.holderKind = holderKind;
            this.altScreen = altScreen;
            this.record = record;
            this.visibleItems = visibleItems;
            this.item = item;
            this.screen = screen;
        }

        public override void Run()
        {
            GameScreen.Games.SendCmdM36(record != null ? record.id : item.itemId, holderKind);
            // The selection indexes the shown list; a list that changed since the prompt drops
            // the entry itself.
            int selected = TextListScreen.selected;
            if (selected >= 0 && selected < visibleItems.Count() && visibleItems.Get(selected) == item)
                visibleItems.RemoveAt(selected);
            else
                visibleItems.Remove(item);
            items.Remove(item);
            if (altScreen != 0)
                GameScreenAlt.GetInstance().Refresh();
            else if (RadialMenuScreen.showListsOnReply)
                RadialMenuScreen.RefreshInventory();
            else
                screen.ShowInventory();
        }
    }
}
