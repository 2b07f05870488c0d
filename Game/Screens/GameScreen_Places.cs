using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // The world map's places as the map screen meets them: the place command's request, and the
    // two answers of the client state 9 (the area list of a pending sub-area, the selected
    // place's map).
    public partial class GameScreen
    {
        // The places of the world map, by index.
        public static readonly string[] PlaceNames = { "the harbour", "the market", "the square", "the garden", "the hall", "the park", "the beach", "the tower", "the hills" };
        public const string TravelPrefix = "On the way to ";
        public const string TravelSuffix = "...";
        // The map number of each place the server enters directly (place 2 asks for the
        // overview); place 0 is map 26, the login form's map.
        public static readonly sbyte[] PlaceMaps = { 25, 1, 2, 3, 4, 5, 6 };

        // The place command: place 0 is -1 with 11, places 1 to 6 -1 with 9, place 7 -1 with 10,
        // others ask nothing; every place shows the waiting text.
        public void EnterSelectedPlace()
        {
            int place = WorldMapScreen.selectedPlace;
            if (place == 0)
                Games.SendCmdM1(11);
            else if (place >= 1 && place <= 6)
                Games.SendCmdM1(9);
            else if (place == 7)
                Games.SendCmdM1(10);
            string name = place >= 0 && place < PlaceNames.Length ? PlaceNames[place] : "";
            GameController.ShowWaitMessage(TravelPrefix + name + TravelSuffix);
        }

        // Client state 9 with a sub-area pending: the area list of the current map.
        public void ResumePendingMap()
        {
            Report("GameScreen.ResumePendingMap");
            Lists.SendCmd50(mapNumber, -1);
            pendingMap = -1;
        }

        // Client state 9 otherwise: place 2 asks for the overview (-92 with -1); any other place
        // of the table enters its map, a place past it nothing.
        public void ShowOverview()
        {
            Report("GameScreen.ShowOverview");
            int place = WorldMapScreen.selectedPlace;
            if (place == 2)
            {
                Games.SendCmdM92(-1);
                return;
            }
            if (place < 0 || place >= PlaceMaps.Length)
                return;
            // The builder of 50 shows the waiting box itself.
            Lists.SendCmd50(PlaceMaps[place], -1);
        }
    }
}
