using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // An offer of the shop list a map tile opens: its icon (once the icon cache has it; the row
    // asks for nothing); selected, its name, its first price and the player's balance.
    public class ShopListRow : GridRow
    {
        public readonly ShopEntry entry;
        public readonly int index;

        public ShopListRow(string label, IUiAction action, ShopEntry entry, int index)
            : base(label, action)
        {
            this.entry = entry;
            this.index = index;
        }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            ImageEntry icon = GameDataCache.Icons.Get(GameDataCache.KeyText(entry.iconIndex)) as ImageEntry;
            if (icon != null && icon.image != null)
                surface.DrawImage(icon.image, CentreX(x), CentreY(y), Centred);
        }

        public override void Update()
        {
            if (!TakeSelection(index))
                return;
            TextListScreen.AddLine(entry.name);
            TextListScreen.AddLine(ActionTexts.PriceLabel + GameController.FormatNumber(entry.prices[0]) + ActionTexts.CurrencyText);
            GameCharacter player = GameSettings.Player;
            TextListScreen.AddLine(ActionTexts.ShopBalanceLabel + (player != null ? player.balanceText : ""));
        }
    }
}
