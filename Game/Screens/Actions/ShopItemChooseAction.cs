using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // A record of the trader list: the box closes, the screen opens the record's buy menu and
    // the list is refreshed.
    public class ShopItemChooseAction : CommandAction
    {
        public readonly short recordId;

        public ShopItemChooseAction(short recordId)
        {
            this.recordId = recordId;
        }

        public override void Run()
        {
            GameController.HideMessageBox();
            GameScreen.GetInstance().OpenBuyMenu(recordId);
            TextListScreen.GetInstance().Refresh();
        }
    }
}
