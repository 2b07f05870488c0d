using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the main map screen: what the pause hook and the permission checks ask of it. The screens issue replaces it.
    public partial class GameScreen : ScreenBase
    {
        // Null until GetInstance.
        public static GameScreen Instance;

        public static GameScreen GetInstance()
        {
            StandInLog.Call("GameScreen.GetInstance");
            if (Instance == null)
                Instance = new GameScreen();
            return Instance;
        }

        // Clears the settings list, closes the transport and resets the overlay screen and painter.
        public void ResumeAfterPause() { StandInLog.Call("GameScreen.ResumeAfterPause"); }
    }
}
