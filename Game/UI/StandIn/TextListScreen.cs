using Game.Screens;

namespace Game.UI
{
    // Stand-in of the shared text list screen: compared with the current screen, re-measured
    // after a size change. The UI issue replaces it.
    public class TextListScreen : ScreenBase
    {
        // Null until GetInstance.
        public static TextListScreen Instance;

        public static TextListScreen GetInstance()
        {
            StandInLog.Call("TextListScreen.GetInstance");
            if (Instance == null)
                Instance = new TextListScreen();
            return Instance;
        }

        public void Relayout() { StandInLog.Call("TextListScreen.Relayout"); }
    }
}
