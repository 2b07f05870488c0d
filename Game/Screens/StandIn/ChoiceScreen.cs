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

        public void OnCmd82(int a) { StandInValues.Call("ChoiceScreen.OnCmd82", a); }
        public void OnCmd84(int a, short b) { StandInValues.Call("ChoiceScreen.OnCmd84", a, b); }
        public void OnCmd85(int a) { StandInValues.Call("ChoiceScreen.OnCmd85", a); }
        public void OnCmd86(bool flag, string text) { StandInValues.Call("ChoiceScreen.OnCmd86", flag, text); }
        public void OnCmd87(int a, sbyte b) { StandInValues.Call("ChoiceScreen.OnCmd87", a, b); }
        public void OnCmd88(int a, sbyte b, sbyte c, int d, short e) { StandInValues.Call("ChoiceScreen.OnCmd88", a, b, c, d, e); }
        public void OnCmd91(int a, short b, short c, sbyte[][] arrays) { StandInValues.Call("ChoiceScreen.OnCmd91", a, b, c, arrays); }
    }
}
