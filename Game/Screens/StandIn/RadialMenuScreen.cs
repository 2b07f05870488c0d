using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the ring menu screen, compared with the current screen. The screens issue replaces it.
    public partial class RadialMenuScreen : ScreenBase
    {
        // Null until GetInstance.
        public static RadialMenuScreen Instance;

        public static RadialMenuScreen GetInstance()
        {
            StandInLog.Call("RadialMenuScreen.GetInstance");
            if (Instance == null)
                Instance = new RadialMenuScreen();
            return Instance;
        }
    }
}
