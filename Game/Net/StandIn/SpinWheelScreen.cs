using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // Stand-in of the spin-wheel screen: what -64 hands it. Its issue replaces it.
    public class SpinWheelScreen : ScreenBase
    {
        static SpinWheelScreen instance;

        public static SpinWheelScreen GetInstance()
        {
            if (instance == null)
                instance = new SpinWheelScreen();
            return instance;
        }

        public void OnCmdM64(int value, short amount, ObjectList slots)
        {
            StandInValues.Call("SpinWheelScreen.OnCmdM64", value, amount, slots);
        }
    }
}
