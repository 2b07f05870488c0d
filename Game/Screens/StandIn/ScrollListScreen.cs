using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the scroll list screen: compared with the current screen, re-laid-out after a size change. The screens issue replaces it.
    public class ScrollListScreen : ScreenBase
    {
        // Null until GetInstance.
        public static ScrollListScreen Instance;

        public static ScrollListScreen GetInstance()
        {
            StandInLog.Call("ScrollListScreen.GetInstance");
            if (Instance == null)
                Instance = new ScrollListScreen();
            return Instance;
        }

        public void Relayout() { StandInLog.Call("ScrollListScreen.Relayout"); }
    }
}
