using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the variant choice screen, which owns the start-up flow. The screens issue replaces it.
    public class VariantChoiceScreen : ScreenBase
    {
        // Null until GetInstance.
        public static VariantChoiceScreen Instance;

        public static VariantChoiceScreen GetInstance()
        {
            StandInLog.Call("VariantChoiceScreen.GetInstance");
            if (Instance == null)
                Instance = new VariantChoiceScreen();
            return Instance;
        }

        // The start-up flow: shows this screen when no screen is current.
        public void StartUp()
        {
            StandInLog.Call("VariantChoiceScreen.StartUp");
            if (GameController.CurrentScreen == null)
                Show();
        }
    }
}
