using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The amount entered on the number keyboard for a purchase of the farm shop: a seed (kind 0,
    // priced by its crop record) or an item (kind 4, priced by its template). A whole decimal
    // number opens the two-currency purchase choice (an entry per total above 0); any other text
    // opens nothing and sends nothing.
    public class QuantityInput : ITextEntryListener
    {
        public const int SeedKind = 0;
        public const int ItemKind = 4;
        public const string NotANumberLog = "Farm purchase: the amount is not a whole number: ";
        public const string OutOfRangeLog = "Farm purchase: the amount is outside 0 to 127: ";
        public const int MaxAmount = 127;

        public readonly int kind;
        public readonly int id;

        public QuantityInput(int id, int kind)
        {
            this.id = id;
            this.kind = kind;
        }

        public void OnTextEntered(string text)
        {
            int amount;
            if (!TryReadWhole(text, out amount))
            {
                Debug.Log(NotANumberLog + (text ?? "(none)"));
                return;
            }
            // Request 62 carries the amount in one signed byte: a larger or negative amount would
            // reach the server as another number than the one priced here.
            if (amount < 0 || amount > MaxAmount)
            {
                Debug.Log(OutOfRangeLog + amount);
                return;
            }
            int priceA = 0, priceB = 0;
            if (kind == SeedKind)
            {
                MapObjectType crop = DataTables.FindB(id);
                if (crop != null)
                {
                    priceA = FarmScreen.CropPriceA(crop);
                    priceB = FarmScreen.CropPriceB(crop);
                }
            }
            else
            {
                IconRef template = FarmScreen.FindItemTemplate(id);
                if (template != null)
                {
                    priceA = template.extra1;
                    priceB = template.extra2;
                }
            }
            GameController.ShowAmountChoice(priceA * amount, priceB * amount, new BuyFirstCurrencyAction(id, amount), new BuySecondCurrencyAction(id, amount), null);
        }

        // Optional sign, then decimal digits only, within the range of an int.
        public static bool TryReadWhole(string text, out int value)
        {
            value = 0;
            if (string.IsNullOrEmpty(text))
                return false;
            int start = text[0] == '-' || text[0] == '+' ? 1 : 0;
            if (start == text.Length)
                return false;
            for (int i = start; i < text.Length; i++)
                if (text[i] < '0' || text[i] > '9')
                    return false;
            return int.TryParse(text, System.Globalization.NumberStyles.AllowLeadingSign, System.Globalization.CultureInfo.InvariantCulture, out value);
        }
    }
}
