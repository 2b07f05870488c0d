using MirelEngine;

namespace Game.Foundation
{
    // One on-screen keyboard request at a time: screens and text fields open it, the update
    // hook polls it and hands the finished text to the listener. Main thread only.
    public static class KeyboardInput
    {
        public const int ModePlain = 0;
        public const int ModeNumeric = 1;
        public const int ModeSecret = 2;

        // The open keyboard, or null.
        public static TouchScreenKeyboard Keyboard;
        // Stays stored until the next Open.
        public static ITextEntryListener Listener;

        // Plain (0) and secret (2) text open keyboard type 1, any other mode type 4; a secret
        // text is entered securely. An open keyboard is replaced without being closed.
        public static void Open(string placeholder, int mode, string text, ITextEntryListener listener)
        {
            Listener = listener;
            int type = mode == 0 || mode == ModeSecret ? 1 : 4;
            TouchScreenKeyboard.hideInput = false;
            Keyboard = TouchScreenKeyboard.Open(text, type, false, false, mode == ModeSecret, false, placeholder);
        }

        // A finished keyboard gives its text to the listener (when there is one), is emptied and
        // forgotten.
        public static void Poll()
        {
            if (Keyboard == null || !Keyboard.done)
                return;
            if (Listener != null)
                Listener.OnTextEntered(Keyboard.text);
            Keyboard.text = "";
            Keyboard = null;
        }
    }
}
