using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the panel screen that -35 reaches. The screens issue replaces it.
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

        public void OnCmdM35(bool flag) { StandInValues.Call("PanelScreen.OnCmdM35", flag); }
    }
}
