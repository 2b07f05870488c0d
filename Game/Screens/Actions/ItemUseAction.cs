using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // The confirmed use: mode 2 puts the item in the store (-89 with 1), mode 3 takes it out
    // (-89 with 0), every other mode wears or uses it (-48 with the mode); then the wait.
    public class ItemUseAction : CommandAction
    {
        public readonly int index;
        public readonly ItemEntry item;
        public readonly int mode;

        public ItemUseAction(int index, ItemEntry item, int mode)
        {
            this.index = index;
            this.item = item;
            this.mode = mode;
        }

        public override void Run()
        {
            if (mode == 2)
                GameScreen.Games.SendCmdM89(1, index, item.itemId);
            else if (mode == 3)
                GameScreen.Games.SendCmdM89(0, index, item.itemId);
            else
                GameScreen.Games.SendCmdM48(item.itemId, (sbyte)mode);
            GameController.ShowLoading();
        }
    }
}
