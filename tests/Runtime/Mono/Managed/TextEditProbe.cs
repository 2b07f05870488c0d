using System;
using System.Collections;
using MirelEngine;

namespace MirelTests
{
    // The text editor and the text fields called from compiled managed code. Editor operations
    // answer the editor afterwards as "text|cursor|anchor|result" (result 1 or 0); text-field
    // calls run one event each, as an OnGUI script calls them.
    public static class TextEditProbe
    {
        // An editor of the text, not the keyboard control (so that no focus change selects
        // anything), over the style (null: the default) in a 300 x 100 rect at the origin.
        static TextEditState Editor(string text, int cursor, int anchor, GUIStyle style)
        {
            TextEditState editor = new TextEditState();
            editor.content.text = text;
            editor.cursor = cursor;
            editor.anchor = anchor;
            editor.controlID = -77;
            editor.position = new Rect(0, 0, 300, 100);
            if (style != null)
                editor.style = style;
            return editor;
        }

        static string Describe(TextEditState editor, bool result)
        {
            return editor.content.text + "|" + editor.cursor + "|" + editor.anchor + "|" + (result ? 1 : 0);
        }

        // One operation by its number.
        public static string Action(string text, int cursor, int anchor, int action, GUIStyle style)
        {
            TextEditState editor = Editor(text, cursor, anchor, style);
            bool result = editor.RunAction((TextEditAction)action);
            return Describe(editor, result);
        }

        // The operations no key is bound to, by name.
        public static string Operation(string text, int cursor, int anchor, string name, GUIStyle style)
        {
            TextEditState editor = Editor(text, cursor, anchor, style);
            bool result = false;
            switch (name)
            {
                case "SelectCurrentWord": editor.SelectCurrentWord(); break;
                case "SelectCurrentWordThenLeft": editor.SelectCurrentWord(); editor.SelectLeft(); break;
                case "SelectCurrentWordThenRight": editor.SelectCurrentWord(); editor.SelectRight(); break;
                case "SelectCurrentParagraph": editor.SelectCurrentParagraph(); break;
                case "InsertX": editor.Insert('X'); break;
                case "ReplaceWithXY": editor.ReplaceSelectedText("XY"); break;
                case "DeleteSelection": result = editor.DeleteSelection(); break;
                case "SelectedText": return editor.SelectedText + "|" + editor.cursor + "|" + editor.anchor;
                case "DeleteThenUndo":
                    editor.RememberForUndo();
                    editor.Delete();
                    editor.cursor = 0;
                    editor.anchor = 0;
                    editor.Undo();
                    break;
                case "CanPaste": result = editor.CanPaste(); break;
                case "PasswordCopy": editor.isPasswordField = true; editor.Copy(); break;
                case "PasswordCut": editor.isPasswordField = true; result = editor.Cut(); break;
                case "SecondCursorAt5": editor.alternativeCursor = 5; editor.SelectToSecondCursor(); break;
                default: throw new ArgumentException(name);
            }
            return Describe(editor, result);
        }

        // A search of the editor from index: the name of the method; FindRunEnd as
        // "FindRunEnd+" and "FindRunEnd-".
        public static int Search(string text, string name, int index)
        {
            TextEditState editor = Editor(text, 0, 0, null);
            switch (name)
            {
                case "NextSeparator": return editor.NextSeparator(index);
                case "PreviousSeparator": return editor.PreviousSeparator(index);
                case "NextWordStart": return editor.NextWordStart(index);
                case "PreviousWordEnd": return editor.PreviousWordEnd(index);
                case "FindRunEnd+": return editor.FindRunEnd(index, 1);
                case "FindRunEnd-": return editor.FindRunEnd(index, -1);
                default: throw new ArgumentException(name);
            }
        }

        // "word kind" of the character: 1 or 0 for IsWordCharacter, then CharacterKindOf.
        public static string Classify(char c)
        {
            return (TextEditState.IsWordCharacter(c) ? "1" : "0") + " " + (int)TextEditState.CharacterKindOf(c);
        }

        public static void SetCopyBuffer(string text)
        {
            GUIUtility.systemCopyBuffer = text;
        }

        public static string CopyBuffer()
        {
            return GUIUtility.systemCopyBuffer;
        }

        // Focus following the keyboard control: the editor of control ID 5 (multi-line or not)
        // with the keyboard control on it, then moved away; cursor, anchor and scroll x after
        // each ClampIndices.
        public static string Focus(bool multiline)
        {
            TextEditState editor = Editor("hello", 2, 2, null);
            editor.controlID = 5;
            editor.multiline = multiline;
            editor.scrollOffset = new Vector2(7, 0);
            int before = GUIUtility.keyboardControl;
            GUIUtility.keyboardControl = 5;
            editor.ClampIndices();
            string focused = editor.cursor + "," + editor.anchor + "," + editor.scrollOffset.x;
            editor.scrollOffset = new Vector2(9, 0);
            editor.cursor = 1;
            editor.anchor = 1;
            editor.ClampIndices();
            string still = editor.cursor + "," + editor.anchor + "," + editor.scrollOffset.x;
            GUIUtility.keyboardControl = before == 5 ? 0 : before;
            editor.ClampIndices();
            string lost = editor.cursor + "," + editor.anchor + "," + editor.scrollOffset.x;
            return focused + " " + still + " " + lost;
        }

        // Indices out of the text come back inside it; the alternative cursor only from above.
        public static string Clamp(int cursor, int anchor, int alternative)
        {
            TextEditState editor = Editor("abc", cursor, anchor, null);
            editor.alternativeCursor = alternative;
            editor.ClampIndices();
            return editor.cursor + "," + editor.anchor + "," + editor.alternativeCursor;
        }

        // The mouse: the point (x, y) with the scroll offset (sx, 0) by name.
        public static string Mouse(string text, int cursor, int anchor, string name, float x, float y, float sx, GUIStyle style)
        {
            TextEditState editor = Editor(text, cursor, anchor, style);
            editor.scrollOffset = new Vector2(sx, 0);
            Vector2 point = new Vector2(x, y);
            bool result = false;
            switch (name)
            {
                case "MoveCursorToPoint": editor.MoveCursorToPoint(point); break;
                case "IsPointOverSelection": result = editor.IsPointOverSelection(point); break;
                case "MoveSecondCursorToPoint":
                    editor.MoveSecondCursorToPoint(point);
                    return Describe(editor, false) + "|" + editor.alternativeCursor;
                case "SelectToPoint": editor.SelectToPoint(point); break;
                case "DragWords":
                    editor.SetDoubleClickSelectMode(DoubleClickSelectMode.SelectWord);
                    editor.SetDragSelectsWords(true);
                    editor.SelectToPoint(point);
                    break;
                case "DragParagraphs":
                    editor.SetDoubleClickSelectMode(DoubleClickSelectMode.SelectParagraph);
                    editor.SetDragSelectsWords(true);
                    editor.SelectToPoint(point);
                    break;
                default: throw new ArgumentException(name);
            }
            return Describe(editor, result);
        }

        // MoveWordRight and MoveWordLeft with an alternative cursor at 1: what is left of it.
        public static int AlternativeAfter(string name)
        {
            TextEditState editor = Editor("foo bar", 2, 2, null);
            editor.alternativeCursor = 1;
            if (name == "MoveWordRight")
                editor.MoveWordRight();
            else
                editor.MoveWordLeft();
            return editor.alternativeCursor;
        }

        // A key event of the description (with caps lock when asked) through ApplyKeyEvent:
        // "handled|text|cursor|anchor|modifiers after".
        public static string Key(string text, int cursor, int anchor, string key, bool capsLock)
        {
            TextEditState editor = Editor(text, cursor, anchor, null);
            Event evt = Event.FromKeyDescription(key);
            if (capsLock)
                evt.modifiers |= (int)EventModifiers.CapsLock;
            int before = evt.modifiers;
            bool handled = editor.ApplyKeyEvent(evt);
            return (handled ? 1 : 0) + "|" + editor.content.text + "|" + editor.cursor + "|" + editor.anchor + "|" + (evt.modifiers == before ? "kept" : "changed");
        }

        // Key through the key table of another platform (its RuntimePlatform number), put in
        // place for this one event, on an editor measuring with the style (the displayed-line
        // keys need one with a font); the player's own table comes back after.
        public static string KeyOnPlatform(string text, int cursor, int anchor, string key, bool capsLock, int platform, GUIStyle style)
        {
            Hashtable own = TextEditState.ReplaceKeyBindings(TextEditState.MakeKeyBindings(platform));
            try
            {
                TextEditState editor = Editor(text, cursor, anchor, style);
                Event evt = Event.FromKeyDescription(key);
                if (capsLock)
                    evt.modifiers |= (int)EventModifiers.CapsLock;
                int before = evt.modifiers;
                bool handled = editor.ApplyKeyEvent(evt);
                return (handled ? 1 : 0) + "|" + editor.content.text + "|" + editor.cursor + "|" + editor.anchor + "|" + (evt.modifiers == before ? "kept" : "changed");
            }
            finally
            {
                TextEditState.ReplaceKeyBindings(own);
            }
        }

        // How many key events the platform's table binds.
        public static int KeyBindingCount(int platform)
        {
            return TextEditState.MakeKeyBindings(platform).Count;
        }

        public static void BindKey(string key, int action)
        {
            TextEditState.BindKey(key, (TextEditAction)action);
        }

        // DrawCursor of the editor's own text with the cursor and anchor at the indices, the
        // rect (x, y, width, height) and the scroll x before: "text after|scroll x|graphical
        // cursor x".
        public static string Draw(string text, int cursor, int anchor, float[] rect, float scrollX, GUIStyle style)
        {
            TextEditState editor = Editor(text, cursor, anchor, style);
            editor.position = GUIBindingsProbe.R(rect);
            editor.scrollOffset = new Vector2(scrollX, 0);
            GUI.skin = new GUISkin();
            int focusBefore = GUIUtility.keyboardControl;
            GUIUtility.keyboardControl = editor.controlID;
            editor.DrawCursor(text);
            GUIUtility.keyboardControl = focusBefore;
            return editor.content.text + "|" + editor.scrollOffset.x + "|" + editor.graphicalCursorPos.x;
        }

        // ---- Text fields ------------------------------------------------------------------------

        static GUISkin s_Skin;
        static bool s_Changed;

        // The skin of the calls below: its text-field and text-area styles.
        public static void UseSkin(GUIStyle textField, GUIStyle textArea)
        {
            s_Skin = new GUISkin();
            s_Skin.m_TextField = textField;
            s_Skin.m_TextArea = textArea;
        }

        // GUI.changed as the last call left it.
        public static bool Changed()
        {
            return s_Changed;
        }

        // One text control of the kind: "field" TextField(Rect,string,int), "area"
        // TextArea(Rect,string,int), "fieldStyled" TextField(Rect,string,int,GUIStyle) and
        // "areaStyled" TextArea(Rect,string,int,GUIStyle) with the skin's style.
        public static string Text(string kind, float[] position, string text, int maxLength)
        {
            GUI.skin = s_Skin;
            GUI.changed = false;
            Rect r = GUIBindingsProbe.R(position);
            string result;
            switch (kind)
            {
                case "field": result = GUI.TextField(r, text, maxLength); break;
                case "area": result = GUI.TextArea(r, text, maxLength); break;
                case "fieldStyled": result = GUI.TextField(r, text, maxLength, s_Skin.textField); break;
                case "areaStyled": result = GUI.TextArea(r, text, maxLength, s_Skin.textArea); break;
                default: throw new ArgumentException(kind);
            }
            s_Changed = GUI.changed;
            return result;
        }

        // Two text fields side by side, as a script keeps their values: texts[0] and texts[1]
        // in, their results back in place.
        public static void TwoFields(float[] first, float[] second, string[] texts)
        {
            GUI.skin = s_Skin;
            texts[0] = GUI.TextField(GUIBindingsProbe.R(first), texts[0]);
            texts[1] = GUI.TextField(GUIBindingsProbe.R(second), texts[1]);
        }

        // A password field with '*' and GUI.changed set to changedBefore first.
        public static string Password(float[] position, string password, bool changedBefore)
        {
            GUI.skin = s_Skin;
            GUI.changed = changedBefore;
            string result = GUI.PasswordField(GUIBindingsProbe.R(position), password, '*');
            s_Changed = GUI.changed;
            return result;
        }

        // The first of the two fields is pressed, then its control ID's state object is taken
        // over by another kind of control; pressing the second field leaves that object alone.
        // True when the other control's object is still there.
        public static bool OtherStateAfterTakeOver(float[] first, float[] second, int firstID)
        {
            object other = GUIUtility.GetStateObject(typeof(System.Text.StringBuilder), firstID);
            GUI.skin = s_Skin;
            GUIUtility.GetControlID(FocusType.Keyboard, GUIBindingsProbe.R(first));
            GUI.TextField(GUIBindingsProbe.R(second), "b");
            return GUIUtility.FindStateObject(typeof(System.Text.StringBuilder), firstID) == other;
        }

        public static string Masked(string password)
        {
            return GUI.MaskedPasswordText(password, '#');
        }
    }
}
