using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the server-address screen: compared with the current screen, re-laid-out after a size change. The screens issue replaces it.
    public class TextInputScreen : ScreenBase
    {
        // Null until GetInstance.
        public static TextInputScreen Instance;

        public static TextInputScreen GetInstance()
        {
            StandInLog.Call("TextInputScreen.GetInstance");
            if (Instance == null)
                Instance = new TextInputScreen();
            return Instance;
        }

        public void Relayout() { StandInLog.Call("TextInputScreen.Relayout"); }

        // Slot 8; the pause hook sends command 0 after a resume without a connection.
        public override void OnCommand(int id) { StandInLog.Call("TextInputScreen.OnCommand " + id); }

        // The connect-failed notice's retry.
        public void RetryConnect() { StandInLog.Call("TextInputScreen.RetryConnect"); }
    }
}
