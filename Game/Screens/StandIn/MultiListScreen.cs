using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the multi-list screen, compared with the current screen, and its pending
    // choice, which request 71 clears. The screens issue replaces it.
    public partial class MultiListScreen : ScreenBase
    {
        // Null until GetInstance.
        public static MultiListScreen Instance;
        // The choice a dialog of the screen waits on; 0 for none.
        public static int PendingChoice;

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
