using Game.Foundation;

namespace Game.Screens
{
    // Stand-in of the world map screen: the place the player last selected on it, which the map
    // screen's place command and the overview read. The world map's issue replaces it.
    public class WorldMapScreen
    {
        // Index into the world map's places (GameScreen.PlaceNames); the overview sets 3.
        public static int selectedPlace;
    }
}
