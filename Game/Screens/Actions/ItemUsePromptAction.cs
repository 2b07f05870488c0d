using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // An inventory row: only for the player's own items, and not for a milestone item in mode 0,
    // the use of the mode is asked before it goes out.
    public class ItemUsePromptAction : CommandAction
    {
        public readonly int index;
        public readonly int mode;
        public readonly ItemEntry item;
        public readonly int holderId;

        public ItemUsePromptAction(int index, int mode, ItemEntry item, int holderId)
        {
            this.index = index;
            this.mode = mode;
            this.item = item;
            this.holderId = holderId;
        }

        public override void Run()
        {
            GameCharacter player = GameSettings.Player;
            if (player == null || holderId != player.id)
                return;
            DataTemplate record = GameDataCache.GetInstance().GetRecord(item.itemId);
            if (record != null && GameDataCache.IsMilestone(ActionRecords.Kind(record)) && mode == 0)
                return;
            // A mode without a prompt of its own is the runtime's index error before anything
            // is shown.
            GameController.ShowMessageWithAction(ActionTexts.ItemUsePrompts[mode], new ItemUseAction(index, item, mode));
        }
    }
}
