using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // What the host's start hook left, its second call, and the on-screen keyboard requests.
    public static class HostCalls
    {
        // Started, display scale, surface, controller, instance is the level's behaviour, target
        // frame rate, running in background, GUI layout.
        public static int[] StartState()
        {
            ScriptHost host = ScriptHost.Instance;
            return new int[] {
                ScriptHost.Started ? 1 : 0, ScriptHost.DisplayScale, ScriptHost.Surface != null ? 1 : 0, ScriptHost.Controller != null ? 1 : 0,
                host is HostProbe ? 1 : 0, Application.targetFrameRate, Application.runInBackground ? 1 : 0,
                GameController.Instance == ScriptHost.Controller ? 1 : 0,
            };
        }

        public static string MainThreadName() { return ScriptHost.MainThreadName; }

        // The start hook again: whether the controller and the surface are still the same.
        public static int[] StartAgain()
        {
            GameController controller = ScriptHost.Controller;
            DrawSurface surface = ScriptHost.Surface;
            ScriptHost.Instance.Start();
            return new int[] { controller == ScriptHost.Controller ? 1 : 0, surface == ScriptHost.Surface ? 1 : 0 };
        }

        public static int KeyMapCount() { return KeyMap.Count; }

        class Listener : ITextEntryListener
        {
            public string heard = "(nothing)";
            public void OnTextEntered(string text) { heard = text; }
        }

        static Listener listener;

        public static void OpenKeyboard(int mode, bool withListener)
        {
            listener = withListener ? new Listener() : null;
            KeyboardInput.Open("Name", mode, "", listener);
        }

        // After a poll: what the listener heard, whether the keyboard is forgotten, the
        // keyboard's text as the poll left it.
        public static string[] PollKeyboard()
        {
            TouchScreenKeyboard keyboard = KeyboardInput.Keyboard;
            KeyboardInput.Poll();
            return new string[] { listener != null ? listener.heard : "(no listener)", KeyboardInput.Keyboard == null ? "forgotten" : "kept", keyboard != null ? keyboard.text : "(none)" };
        }
    }
}
