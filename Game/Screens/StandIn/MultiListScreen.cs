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

        // 0 until its lists are loaded.
        public static int ListsLoaded;

        public static void PrepareLists() { StandInLog.Call("MultiListScreen.PrepareLists"); }
        public void OpenFor(int id, int b) { StandInLog.Call("MultiListScreen.OpenFor " + id + " " + b); }
    }
}
