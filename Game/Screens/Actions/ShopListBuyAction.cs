using Game.Foundation;

namespace Game.Screens
{
    // The confirmed purchase of a shop offer: -38 with its code, then the wait.
    public class ShopListBuyAction : CommandAction
    {
        public readonly ShopEntry entry;

        public ShopListBuyAction(ShopEntry entry)
        {
            this.entry = entry;
        }

        public override void Run()
        {
            GameScreen.Lists.SendCmdM38(entry.code);
            GameController.ShowLoading();
        }
    }
}
