namespace Game.Screens
{
    // An offer of the shop list a map tile opens: its name, its two prices, the icon it shows
    // and the 16-bit code that buys it.
    public class ShopEntry
    {
        public string name = "";
        public int[] prices = new int[2];
        public short iconIndex;
        public short code;
    }
}
