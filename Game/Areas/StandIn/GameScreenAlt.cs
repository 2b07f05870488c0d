using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // Stand-in of the second in-game screen: its two block flags. The areas issue replaces it.
    public class GameScreenAlt : ScreenBase
    {
        // Null until GetInstance.
        public static GameScreenAlt Instance;

        public static GameScreenAlt GetInstance()
        {
            StandInLog.Call("GameScreenAlt.GetInstance");
            if (Instance == null)
                Instance = new GameScreenAlt();
            return Instance;
        }

        // While either is set the menus and the chat stay closed.
        public static bool BlockFlagA;
        public static bool BlockFlagB;

        public void OnCmdM89(bool flag, string text) { StandInValues.Call("GameScreenAlt.OnCmdM89", flag, text); }
        public void OnCmdM88() { StandInValues.Call("GameScreenAlt.OnCmdM88"); }
        public void OnCmdM87(ObjectList first, ObjectList second, int value, sbyte b) { StandInValues.Call("GameScreenAlt.OnCmdM87", first, second, value, b); }
    }
}
