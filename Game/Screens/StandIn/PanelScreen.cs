using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the panel screen. The screens issue replaces it.
    public partial class PanelScreen : ScreenBase
    {
        // Null until GetInstance.
        public static PanelScreen Instance;

        public static PanelScreen GetInstance()
        {
            StandInLog.Call("PanelScreen.GetInstance");
            if (Instance == null)
                Instance = new PanelScreen();
            return Instance;
        }
    }
}
