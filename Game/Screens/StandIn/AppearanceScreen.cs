using Game.Foundation;

namespace Game.Screens
{
    // Stand-in of the appearance screen, where a new player chooses the look of its character
    // before play: the map screen's overview shows it while the look is not chosen. Showing it
    // makes it current; it draws and does nothing else. The appearance screen's issue replaces it.
    public class AppearanceScreen : ScreenBase
    {
        // Null until GetInstance.
        public static AppearanceScreen Instance;

        public static AppearanceScreen GetInstance()
        {
            if (Instance == null)
                Instance = new AppearanceScreen();
            return Instance;
        }
    }
}
