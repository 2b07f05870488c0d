using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The purchase of an amount in one currency (request 62: the id, the amount and the currency
    // number), the amount entry closed: the two currency entries of the amount menu.
    public abstract class AmountBuyAction : CommandAction
    {
        public readonly int id;
        public readonly int amount;
        public readonly int currency;

        protected AmountBuyAction(int id, int amount, int currency)
        {
            this.id = id;
            this.amount = amount;
            this.currency = currency;
        }

        public override void Run()
        {
            ItemRequests.GetInstance().SendCmd62((short)id, (sbyte)amount, currency);
            TextListScreen.popupOpen = false;
        }
    }
}
