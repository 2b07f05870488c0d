using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the world map screen: the place the player last selected on it, which the map
    // screen's place command and the overview read, and what the overview hands it (the grid,
    // its places and the place command, each call one line with its values). The world map's
    // issue replaces it.
    public class WorldMapScreen
    {
        // Index into the world map's places (GameScreen.PlaceNames); the overview sets 3.
        public static int selectedPlace;
        // Set until the map screen builds the world map the first time.
        public static bool firstOpen = true;
        // Set by the map screen before Setup: the places show their detail icons.
        public static bool detailMode;
        // The action of the world map's frame command.
        public static IUiAction frameAction;

        static WorldMapScreen instance;

        public static WorldMapScreen GetInstance()
        {
            if (instance == null)
                instance = new WorldMapScreen();
            return instance;
        }

        public void Setup(SpriteSheet tiles, sbyte[] grid, ObjectList places, int columns, int cellSize, SoftCommand placeCommand)
        {
            StandInValues.Call("WorldMapScreen.Setup", tiles != null ? "tiles" : "no tiles", grid.Length + " cells", places.Count() + " places", columns, cellSize,
                               placeCommand.Label + "/" + placeCommand.Id);
        }

        public void Open(ScreenBase from)
        {
            StandInValues.Call("WorldMapScreen.Open", from != null ? from.GetType().Name : "none");
        }
    }
}
