using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the shared text entry widget: what the controller's keyboard relayout and the
    // chat input panel use. Typing follows the field's key table (backspace, characters of code 32
    // and above up to the maximum length); the screens issue replaces it.
    public partial class TextField
    {
        // The focused field (the text-entry dialog's, or the one that took the focus last); null
        // until one is made.
        public static TextField Shared;

        public string Text = "";
        // The field takes its text from the on-screen keyboard.
        public bool KeyboardEntry;
        // While set the controller's Relayout does nothing.
        public bool SuspendRelayout;
        // Runs when the keyboard that reduced the layout has closed.
        public IUiAction KeyboardClosedAction;

        public string Title = "";
        public UiComponent Owner;
        // Who receives the entered text (the chat panel stores its listener here too).
        public object Listener;
        public bool Focused;
        public bool UnfocusOnOutsideTouch = true;
        public bool ShowInputLine = true;
        public int X, Y, Width, Height;
        public int CursorHold = 10;
        public int MaxLength = 40;

        public TextField()
        {
            StandInLog.Call("TextField created");
            Shared = this;
        }

        public TextField(string title, UiComponent owner, IUiAction action)
        {
            StandInLog.Call("TextField created: " + title);
            Title = title;
            Owner = owner;
            KeyboardClosedAction = action;
            Height = FrameStrip != null ? FrameStrip.frameHeight : 0;
        }

        public void SetFocus(bool focused)
        {
            Focused = focused;
            if (focused)
                Shared = this;
        }

        // Focuses the field; the on-screen keyboard comes with the real field.
        public void SetFocusShowKeyboard(bool show)
        {
            StandInLog.Call("TextField.SetFocusShowKeyboard " + show);
            SetFocus(true);
        }

        public void SetText(string text)
        {
            if (text != null)
                Text = text;
        }

        public void KeyPressed(int key)
        {
            StandInLog.Call("TextField.KeyPressed " + key);
            if (key == 8 || key == -8 || key == 204 || key == 19)
            {
                if (Text.Length > 0)
                    Text = Text.Substring(0, Text.Length - 1);
            }
            else if (key >= 32 && Text.Length < MaxLength)
            {
                Text += (char)key;
            }
        }

        public void Update() { StandInLog.Call("TextField.Update"); }

        public void Paint(DrawSurface surface) { StandInLog.Call("TextField.Paint \"" + Text + "\""); }
    }
}
