using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // Stand-in of the list overlay screen, compared with the current screen. The areas issue replaces it.
    public class ListOverlayScreen : ScreenBase
    {
        // Null until GetInstance.
        public static ListOverlayScreen Instance;

        public static ListOverlayScreen GetInstance()
        {
            StandInLog.Call("ListOverlayScreen.GetInstance");
            if (Instance == null)
                Instance = new ListOverlayScreen();
            return Instance;
        }
    }
}
