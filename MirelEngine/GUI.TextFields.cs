namespace MirelEngine
{
    // Text fields, text areas and password fields. Text is entered on the on-screen keyboard:
    // pressing a field opens it on the field's text, and every repaint takes the keyboard's text
    // as the field's value until the keyboard is done, which sets GUI.changed. One field at a
    // time follows the keyboard. Each control ID keeps a TextEditState with its text, rect,
    // style and keyboard.
    public partial class GUI
    {
        // The text control that pressed the keyboard open last; -1 before any.
        static int s_HotTextField = -1;

        // ---- Text fields --------------------------------------------------------------------

        public static string TextField(Rect position, string text)
        {
            return DoTextEntry(position, text, -1, false, skin.textField);
        }

        public static string TextField(Rect position, string text, int maxLength)
        {
            return DoTextEntry(position, text, maxLength, false, skin.textField);
        }

        public static string TextField(Rect position, string text, GUIStyle style)
        {
            return DoTextEntry(position, text, -1, false, style);
        }

        // Given both a length and a style, a text field opens a multi-line keyboard.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            return DoTextEntry(position, text, maxLength, true, style);
        }

        // ---- Text areas ---------------------------------------------------------------------

        public static string TextArea(Rect position, string text)
        {
            return DoTextEntry(position, text, -1, true, skin.textArea);
        }

        public static string TextArea(Rect position, string text, int maxLength)
        {
            return DoTextEntry(position, text, maxLength, true, skin.textArea);
        }

        public static string TextArea(Rect position, string text, GUIStyle style)
        {
            return DoTextEntry(position, text, -1, true, style);
        }

        // Given both a length and a style, a text area opens a single-line keyboard.
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            return DoTextEntry(position, text, maxLength, false, style);
        }

        public static string TextArea(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(FocusType.Keyboard, position);
            GUIContent entry = GUIContent.Temp(content.text, content.image);
            TextFieldControl(position, id, entry, false, maxLength, style, null);
            return entry.text;
        }

        // The text control of the family: its keyboard control ID, the text in the scratch
        // content, and the text after the event.
        static string DoTextEntry(Rect position, string text, int maxLength, bool multiline, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(FocusType.Keyboard, position);
            GUIContent entry = GUIContent.Temp(text);
            TextFieldControl(position, id, entry, multiline, maxLength, style, null);
            return entry.text;
        }

        // ---- Password fields ----------------------------------------------------------------

        public static string PasswordField(Rect position, string password, char maskChar)
        {
            return PasswordField(position, password, maskChar, -1, skin.textField);
        }

        public static string PasswordField(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordField(position, password, maskChar, maxLength, skin.textField);
        }

        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordField(position, password, maskChar, -1, style);
        }

        // The password typed once the keyboard is done; the password passed in until then.
        // GUI.changed afterwards: as it was before, or set by this field.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            GUIContent entry = GUIContent.Temp(MaskedPasswordText(password, maskChar));
            bool changedBefore = changed;
            changed = false;
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            TextFieldControl(position, id, entry, false, maxLength, style, password, maskChar);
            bool changedHere = changed;
            string result = changedHere ? entry.text : password;
            changed = changedHere || changedBefore;
            return result;
        }

        // What a password field shows: one mask character per character on repaint and
        // mouse-down, the password itself on other events.
        internal static string MaskedPasswordText(string password, char maskChar)
        {
            EventType type = Event.current.type;
            if (type == EventType.Repaint || type == EventType.MouseDown)
                return new string(maskChar, password.Length);
            return password;
        }

        // ---- The text control ---------------------------------------------------------------

        // One event of a text control. secureText: the text the keyboard opens on, hiding what
        // is typed (a password field); null opens it on the content's text.
        internal static void TextFieldControl(Rect position, int id, GUIContent content, bool multiline, int maxLength, GUIStyle style, string secureText)
        {
            TextFieldControl(position, id, content, multiline, maxLength, style, secureText, '\0');
        }

        // maskChar other than '\0': the text taken from the keyboard is drawn masked, so that a
        // password being typed never shows on screen; the content still gets the typed text.
        static void TextFieldControl(Rect position, int id, GUIContent content, bool multiline, int maxLength, GUIStyle style, string secureText, char maskChar)
        {
            CutToLength(content, maxLength);
            GUIUtility.RequireInsideOnGUI();

            TextEditState editor = (TextEditState)GUIUtility.GetStateObject(typeof(TextEditState), id);
            editor.content.text = content.text;
            editor.RememberForUndo();
            editor.position = position;
            editor.style = style;
            editor.multiline = multiline;
            editor.controlID = id;
            editor.ClampIndices();

            Event current = Event.current;
            switch (current.type)
            {
                case EventType.MouseDown:
                    if (!position.Contains(current.mousePosition))
                        break;
                    GUIUtility.hotControl = id;
                    if (s_HotTextField != -1 && s_HotTextField != id)
                    {
                        // Looked up, not made: whatever another control keeps under that ID
                        // stays as it is.
                        TextEditState previous = GUIUtility.FindStateObject(typeof(TextEditState), s_HotTextField) as TextEditState;
                        if (previous != null)
                            previous.keyboardOnScreen = null;
                    }
                    s_HotTextField = id;
                    if (GUIUtility.keyboardControl != id)
                        GUIUtility.keyboardControl = id;
                    bool secure = secureText != null;
                    editor.keyboardOnScreen = TouchScreenKeyboard.Open(secure ? secureText : content.text, 0, true, multiline, secure);
                    current.Use();
                    break;
                case EventType.Repaint:
                    GUIContent shown = content;
                    if (editor.keyboardOnScreen != null)
                    {
                        content.text = editor.keyboardOnScreen.text;
                        CutToLength(content, maxLength);
                        if (editor.keyboardOnScreen.done)
                        {
                            editor.keyboardOnScreen = null;
                            changed = true;
                        }
                        if (maskChar != '\0')
                            shown = new GUIContent(new string(maskChar, content.text.Length));
                    }
                    style.Draw(position, shown, id, false);
                    break;
            }
        }

        // A maximum length of 0 or more cuts a longer text to it.
        static void CutToLength(GUIContent content, int maxLength)
        {
            if (maxLength >= 0 && content.text.Length > maxLength)
                content.text = content.text.Substring(0, maxLength);
        }
    }
}
