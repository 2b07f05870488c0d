namespace Game.Screens
{
    // What the pickers opened from the main map screen send back with their choice.
    public partial class GameScreen
    {
        // The list the icon picker was opened for: the first byte of its command 50.
        public static sbyte ListContext;
        // The hall item the player entered last (OverlayScreen.EnterItem).
        public static sbyte HallItem;
        // The counter the map's element of kind 846 shows above itself.
        public static sbyte Counter;
    }
}
