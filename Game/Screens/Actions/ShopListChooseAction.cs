using Game.Foundation;

namespace Game.Screens
{
    // An offer of the shop list: asks before buying it.
    public class ShopListChooseAction : CommandAction
    {
        public readonly ShopEntry entry;

        public ShopListChooseAction(ShopEntry entry)
        {
            this.entry = entry;
        }

        public override void Run()
        {
            GameScreen.GetInstance().ShowPromptMessage(entry);
        }
    }
}
