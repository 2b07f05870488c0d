using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // One currency of the trader's buy menu: 58 with the selected object, the record and the
    // currency; nothing when no object is selected.
    public class BuyWithCurrencyAction : CommandAction
    {
        public readonly DataTemplate record;
        public readonly int currency;

        public BuyWithCurrencyAction(DataTemplate record, int currency)
        {
            this.record = record;
            this.currency = currency;
        }

        public override void Run()
        {
            GameCharacter target = GameScreen.selectedObject;
            if (target == null)
                return;
            GameScreen.Lists.SendCmd58(target.id, record.id, currency);
        }
    }
}
