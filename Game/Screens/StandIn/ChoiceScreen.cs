using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the choice screen: what the main map's handler hands it, each call one line
    // with its values. The screens issue replaces it.
    public class ChoiceScreen : ScreenBase
    {
        // Null until GetInstance.
        public static ChoiceScreen Instance;

        public static ChoiceScreen GetInstance()
        {
            StandInLog.Call("ChoiceScreen.GetInstance");
            if (Instance == null)
                Instance = new ChoiceScreen();
            return Instance;
        }
    }
}
