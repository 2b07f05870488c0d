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
        // The alternative map's handler (ScreenAltMessageHandler).
        public void OnEnterAltMap(sbyte b, int id, short[] values, sbyte m, ObjectList markers, ObjectList characters)
        {
            // With the second-level handler that takes the next messages.
            ISubHandler handler = MessageDispatcher.GetInstance().SubHandler;
            StandInValues.Call("GameScreenAlt.OnEnterAltMap", b, id, values, m, markers, characters, "then " + (handler == null ? "none" : handler.GetType().Name));
        }
        public void OnMarkerMoved(MapMarker marker) { StandInValues.Call("GameScreenAlt.OnMarkerMoved", marker); }
        public void OnMarkerAdded(MapMarker marker) { StandInValues.Call("GameScreenAlt.OnMarkerAdded", marker); }
        public void OnCmdM67(sbyte b, sbyte d, short c, ObjectList list) { StandInValues.Call("GameScreenAlt.OnCmdM67", b, d, c, list); }
        public void OnCmdM73(sbyte[] bytes, short a) { StandInValues.Call("GameScreenAlt.OnCmdM73", bytes, a); }
        public void OnCmdM46(short a, string text) { StandInValues.Call("GameScreenAlt.OnCmdM46", a, text); }
        public void OnCmdM43(ObjectList records) { StandInValues.Call("GameScreenAlt.OnCmdM43", records); }
    }
}
