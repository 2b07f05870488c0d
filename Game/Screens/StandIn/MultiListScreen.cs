using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the multi-list screen, compared with the current screen. The screens issue replaces it.
    public class MultiListScreen : ScreenBase
    {
        // Null until GetInstance.
        public static MultiListScreen Instance;

        public static MultiListScreen GetInstance()
        {
            StandInLog.Call("MultiListScreen.GetInstance");
            if (Instance == null)
                Instance = new MultiListScreen();
            return Instance;
        }
    }
}
