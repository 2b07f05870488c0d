using Game.Foundation;

namespace Game.Screens
{
    // One currency of the map buy menu: -24 with the record and the currency.
    public class MapBuyAction : CommandAction
    {
        public readonly short recordId;
        public readonly int currency;

        public MapBuyAction(short recordId, int currency)
        {
            this.recordId = recordId;
            this.currency = currency;
        }

        public override void Run()
        {
            GameScreen.Maps.SendCmdM24(recordId, currency);
        }
    }
}
