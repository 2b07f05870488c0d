using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // Stand-in of the overlay screen: its overlay and notice-suppress flags. The areas issue replaces it.
    public partial class OverlayScreen : ScreenBase
    {
        // Null until GetInstance.
        public static OverlayScreen Instance;

        public static OverlayScreen GetInstance()
        {
            StandInLog.Call("OverlayScreen.GetInstance");
            if (Instance == null)
                Instance = new OverlayScreen();
            return Instance;
        }

        // The overlay presentation is on (its overlayActive).
        public static bool IsActive;
        // While set, AddNotice ignores notices.
        public static bool SuppressNotices;

        // Loads the overlay's own pictures once (the painters' LoadSharedImages asks for them).
        public static void LoadImages() { StandInLog.Call("OverlayScreen.LoadImages"); }

        // Opens the overlay presentation (area command 6 when the overlay flag was clear).
        public static void Open() { StandInLog.Call("OverlayScreen.Open"); }
    }
}
