using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour on a test level, with a line per GUI event that reported a press or
    // a release (so that repeated reports of one frame can be counted), a line per repaint while
    // the pointer is held, and, from its first late update, the recording screen as the
    // current screen.
    public class HostProbe : ScriptHost
    {
        public static bool InstallScreen = true;
        public static int GuiEvents;
        // The level's host, which Restart starts again.
        public static HostProbe Self;

        void Awake()
        {
            Self = this;
        }

        // Every static of the game back at its start value, then the start hook run again on the
        // level's host: the game as it is after its first frame, whatever a test before left.
        public static void Restart()
        {
            GameStatics.Reset();
            if (Self != null)
                Self.Start();
            GameStatics.RunWaiting();
        }

        // What a test leaves in the game's statics (a counter, a field with an initializer, the
        // current screen, a shared list, the start flag's objects), then those after Restart:
        // "counter c timeout t screen s notices n controller same|new".
        public static string LeftThenRestarted()
        {
            GameController.FrameCounter = 77;
            Game.Net.NetTransport.ConnectTimeoutMilliseconds = 5;
            GameController.CurrentScreen = new RecordingScreen("left");
            GameController.NoticeList.Add("left");
            GameController before = ScriptHost.Controller;
            Restart();
            return "counter " + GameController.FrameCounter + " timeout " + Game.Net.NetTransport.ConnectTimeoutMilliseconds + " screen " +
                   (GameController.CurrentScreen is RecordingScreen ? "left" : "start") + " notices " + GameController.NoticeList.Count() +
                   " controller " + (ScriptHost.Controller == null ? "none" : ScriptHost.Controller == before ? "same" : "new");
        }

        public new void OnGUI()
        {
            bool pressed = GameController.PointerPressed, released = GameController.PointerReleased;
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
            base.OnGUI();
            GuiEvents++;
            if (GameController.PointerPressed)
                Debug.Log("[host] press at (" + GameController.PressX + ", " + GameController.PressY + ") update " + updateCount);
            if (GameController.PointerReleased)
                Debug.Log("[host] release at (" + GameController.PointerX + ", " + GameController.PointerY + ") update " + updateCount);
            if (GameController.PointerHeld && Event.current.type == EventType.Repaint)
                Debug.Log("[host] held at (" + GameController.PointerX + ", " + GameController.PointerY + ") update " + updateCount);
            GameController.PointerPressed |= pressed;
            GameController.PointerReleased |= released;
        }

        // The update after which a notice is added; none here.
        protected virtual int NoticeAtUpdate { get { return -1; } }

        void LateUpdate()
        {
            if (InstallScreen && !(GameController.CurrentScreen is RecordingScreen))
                GameController.CurrentScreen = new RecordingScreen("screen");
            if (updateCount == NoticeAtUpdate)
            {
                GameController.AddNotice("A notice slides in at the top");
                Debug.Log("[host] notice added at update " + updateCount);
            }
        }
    }
}
