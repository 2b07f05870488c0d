using System.Collections;

namespace MirelEngine
{
    // Key events to editing operations, and the drawing of the edited text with its selection,
    // the input method's composition and the cursors.
    public partial class TextEditState
    {
        // Key event (compared by type, modifiers and key code) -> boxed TextEditAction; built
        // on the first key event, for the platform of that moment, and never changed after.
        static Hashtable s_KeyActions;

        // The common keys (descriptions: '#' shift, '^' control, '&' alt, '%' command before
        // a key name).
        static readonly object[] s_CommonKeys =
        {
            "left", TextEditAction.MoveLeft,
            "right", TextEditAction.MoveRight,
            "up", TextEditAction.MoveUp,
            "down", TextEditAction.MoveDown,
            "#left", TextEditAction.SelectLeft,
            "#right", TextEditAction.SelectRight,
            "#up", TextEditAction.SelectUp,
            "#down", TextEditAction.SelectDown,
            "delete", TextEditAction.Delete,
            "backspace", TextEditAction.Backspace,
            "#backspace", TextEditAction.Backspace,
        };

        // Platforms with a command key.
        static readonly object[] s_CommandKeys =
        {
            "%left", TextEditAction.MoveToDisplayedLineStart,
            "%right", TextEditAction.MoveToDisplayedLineEnd,
            "&left", TextEditAction.MoveWordLeft,
            "&right", TextEditAction.MoveWordRight,
            "&up", TextEditAction.MoveParagraphBackward,
            "&down", TextEditAction.MoveParagraphForward,
            "^left", TextEditAction.MoveToDisplayedLineStart,
            "^right", TextEditAction.MoveToDisplayedLineEnd,
            "%up", TextEditAction.MoveTextStart,
            "%down", TextEditAction.MoveTextEnd,
            "#home", TextEditAction.SelectTextStart,
            "#end", TextEditAction.SelectTextEnd,
            "#%left", TextEditAction.ExtendSelectionToDisplayedLineStart,
            "#%right", TextEditAction.ExtendSelectionToDisplayedLineEnd,
            "#^up", TextEditAction.SelectParagraphBackward,
            "#^down", TextEditAction.SelectParagraphForward,
            "#&left", TextEditAction.SelectWordLeft,
            "#&right", TextEditAction.SelectWordRight,
            "#&up", TextEditAction.SelectParagraphBackward,
            "#&down", TextEditAction.SelectParagraphForward,
            "#^left", TextEditAction.ExtendSelectionToDisplayedLineStart,
            "#^right", TextEditAction.ExtendSelectionToDisplayedLineEnd,
            "#%up", TextEditAction.SelectTextStart,
            "#%down", TextEditAction.SelectTextEnd,
            "%a", TextEditAction.SelectAll,
            "%x", TextEditAction.Cut,
            "%c", TextEditAction.Copy,
            "%v", TextEditAction.Paste,
            "^d", TextEditAction.Delete,
            "^h", TextEditAction.Backspace,
            "^b", TextEditAction.MoveLeft,
            "^f", TextEditAction.MoveRight,
            "^a", TextEditAction.MoveLineStart,
            "^e", TextEditAction.MoveLineEnd,
            "&delete", TextEditAction.DeleteWordAfter,
            "&backspace", TextEditAction.DeleteWordBefore,
            "%backspace", TextEditAction.DeleteToLineStart,
        };

        // Platforms with a control key only.
        static readonly object[] s_ControlKeys =
        {
            "home", TextEditAction.MoveToDisplayedLineStart,
            "end", TextEditAction.MoveToDisplayedLineEnd,
            "^left", TextEditAction.MoveWordLeft,
            "^right", TextEditAction.MoveWordRight,
            "^up", TextEditAction.MoveParagraphBackward,
            "^down", TextEditAction.MoveParagraphForward,
            "&left", TextEditAction.MoveToPreviousWordEnd,
            "&right", TextEditAction.MoveToNextWordStart,
            "&up", TextEditAction.MoveParagraphBackward,
            "&down", TextEditAction.MoveParagraphForward,
            "#^left", TextEditAction.SelectToPreviousWordEnd,
            "#^right", TextEditAction.SelectToNextWordStart,
            "#^up", TextEditAction.SelectParagraphBackward,
            "#^down", TextEditAction.SelectParagraphForward,
            "#home", TextEditAction.SelectToDisplayedLineStart,
            "#end", TextEditAction.SelectToDisplayedLineEnd,
            "^delete", TextEditAction.DeleteWordAfter,
            "^backspace", TextEditAction.DeleteWordBefore,
            "%backspace", TextEditAction.DeleteToLineStart,
            "^a", TextEditAction.SelectAll,
            "^x", TextEditAction.Cut,
            "^c", TextEditAction.Copy,
            "^v", TextEditAction.Paste,
            "#delete", TextEditAction.Cut,
            "^insert", TextEditAction.Copy,
            "#insert", TextEditAction.Paste,
        };

        // Runs the operation bound to the key event; caps lock never keeps a key from matching.
        // The event's modifiers are as before afterwards. False: no binding.
        public bool ApplyKeyEvent(Event evt)
        {
            BuildKeyBindings();
            int modifiers = evt.modifiers;
            evt.modifiers = modifiers & ~(int)EventModifiers.CapsLock;
            try
            {
                object bound = s_KeyActions[evt];
                if (bound == null)
                    return false;
                RunAction((TextEditAction)bound);
                return true;
            }
            finally
            {
                evt.modifiers = modifiers;
            }
        }

        // Runs one operation: the result of the deletions, cut and paste; false for the rest.
        public bool RunAction(TextEditAction operation)
        {
            switch (operation)
            {
                case TextEditAction.MoveLeft: MoveLeft(); break;
                case TextEditAction.MoveRight: MoveRight(); break;
                case TextEditAction.MoveUp: MoveUp(); break;
                case TextEditAction.MoveDown: MoveDown(); break;
                case TextEditAction.MoveLineStart: MoveLineStart(); break;
                case TextEditAction.MoveLineEnd: MoveLineEnd(); break;
                case TextEditAction.MoveTextStart: MoveTextStart(); break;
                case TextEditAction.MoveTextEnd: MoveTextEnd(); break;
                case TextEditAction.MoveToDisplayedLineStart: MoveToDisplayedLineStart(); break;
                case TextEditAction.MoveToDisplayedLineEnd: MoveToDisplayedLineEnd(); break;
                case TextEditAction.MoveWordLeft: MoveWordLeft(); break;
                case TextEditAction.MoveWordRight: MoveWordRight(); break;
                case TextEditAction.MoveParagraphForward: MoveParagraphForward(); break;
                case TextEditAction.MoveParagraphBackward: MoveParagraphBackward(); break;
                case TextEditAction.MoveToNextWordStart: MoveToNextWordStart(); break;
                case TextEditAction.MoveToPreviousWordEnd: MoveToPreviousWordEnd(); break;
                case TextEditAction.SelectLeft: SelectLeft(); break;
                case TextEditAction.SelectRight: SelectRight(); break;
                case TextEditAction.SelectUp: SelectUp(); break;
                case TextEditAction.SelectDown: SelectDown(); break;
                case TextEditAction.SelectTextStart: SelectTextStart(); break;
                case TextEditAction.SelectTextEnd: SelectTextEnd(); break;
                case TextEditAction.ExtendSelectionToDisplayedLineStart: ExtendSelectionToDisplayedLineStart(); break;
                case TextEditAction.ExtendSelectionToDisplayedLineEnd: ExtendSelectionToDisplayedLineEnd(); break;
                case TextEditAction.SelectToDisplayedLineStart: SelectToDisplayedLineStart(); break;
                case TextEditAction.SelectToDisplayedLineEnd: SelectToDisplayedLineEnd(); break;
                case TextEditAction.SelectWordLeft: SelectWordLeft(); break;
                case TextEditAction.SelectWordRight: SelectWordRight(); break;
                case TextEditAction.SelectToPreviousWordEnd: SelectToPreviousWordEnd(); break;
                case TextEditAction.SelectToNextWordStart: SelectToNextWordStart(); break;
                case TextEditAction.SelectParagraphBackward: SelectParagraphBackward(); break;
                case TextEditAction.SelectParagraphForward: SelectParagraphForward(); break;
                case TextEditAction.Delete: return Delete();
                case TextEditAction.Backspace: return Backspace();
                case TextEditAction.DeleteWordBefore: return DeleteWordBefore();
                case TextEditAction.DeleteWordAfter: return DeleteWordAfter();
                case TextEditAction.DeleteToLineStart: return DeleteToLineStart();
                case TextEditAction.Cut: return Cut();
                case TextEditAction.Copy: Copy(); break;
                case TextEditAction.Paste: return Paste();
                case TextEditAction.SelectAll: SelectAll(); break;
                case TextEditAction.SelectNone: SelectNone(); break;
                default:
                    Debug.Log("No text editing operation is bound to " + operation);
                    break;
            }
            return false;
        }

        // Binds the key description to the operation, replacing an earlier binding of an equal
        // key event. The table is built first, so that a binding made before the first key
        // event neither fails nor keeps the other bindings from being made.
        public static void BindKey(string key, TextEditAction action)
        {
            BuildKeyBindings();
            s_KeyActions[Event.FromKeyDescription(key)] = action;
        }

        static void BindKeys(Hashtable table, object[] pairs)
        {
            for (int i = 0; i < pairs.Length; i += 2)
                table[Event.FromKeyDescription((string)pairs[i])] = pairs[i + 1];
        }

        // The common keys, then the keys of the platform this player runs on.
        public static void BuildKeyBindings()
        {
            if (s_KeyActions != null)
                return;
            s_KeyActions = MakeKeyBindings((int)Application.platform);
        }

        // A fresh key table for the platform (its RuntimePlatform number): the common keys, then
        // the control-key set on platforms 2, 5 and 7 and the command-key set on every other.
        internal static Hashtable MakeKeyBindings(int platform)
        {
            Hashtable table = new Hashtable();
            BindKeys(table, s_CommonKeys);
            BindKeys(table, platform == 2 || platform == 5 || platform == 7 ? s_ControlKeys : s_CommandKeys);
            return table;
        }

        // Puts another key table in place of the one key events use and returns the one it
        // replaced (null: built again on the next key event). This player always reports a
        // command-key platform; tests run the other platform's keys through it.
        internal static Hashtable ReplaceKeyBindings(Hashtable table)
        {
            Hashtable replaced = s_KeyActions;
            s_KeyActions = table;
            return replaced;
        }

        // Draws the text shown for the editor (the composition string of the input method, when
        // there is one, in place of the selection), scrolling so that the cursor stays in view.
        // The style's offsets and the content's text are as before afterwards.
        public void DrawCursor(string newText)
        {
            string kept = text;
            string composition = Input.compositionString;
            bool composing = !string.IsNullOrEmpty(composition);
            try
            {
                text = composing ? newText.Substring(0, cursor) + composition + newText.Substring(anchor) : newText;
                graphicalCursorPos = style.GetCursorPixelPosition(new Rect(0, 0, position.width, position.height), content, cursor);
                Input.compositionCursorPos = graphicalCursorPos + new Vector2(position.x, (float)((double)position.y + style.lineHeight));
                ScrollToCursor();

                Vector2 contentOffset = style.contentOffset;
                style.contentOffset = contentOffset - scrollOffset;
                style.Internal_clipOffset = scrollOffset;
                try
                {
                    if (composing)
                        style.DrawWithTextSelection(position, content, controlID, cursor, cursor + composition.Length, true);
                    else
                        style.DrawWithTextSelection(position, content, controlID, cursor, anchor);
                    if (alternativeCursor != -1)
                        style.DrawCursor(position, content, controlID, alternativeCursor);
                }
                finally
                {
                    style.contentOffset = contentOffset;
                    style.Internal_clipOffset = new Vector2(0, 0);
                }
            }
            finally
            {
                text = kept;
            }
        }

        // Moves the scroll offset so that the graphical cursor is inside the padded rect.
        void ScrollToCursor()
        {
            RectOffset padding = style.padding;
            Rect r = padding.Remove(position);
            double width = style.CalcSize(content).x;
            double height = style.CalcHeight(content, position.width);
            double lineHeight = style.lineHeight;
            double cursorX = graphicalCursorPos.x, cursorY = graphicalCursorPos.y;
            double left = padding.left, top = padding.top, bottom = padding.bottom;

            if (width < position.width)
                scrollOffset.x = 0;
            else
            {
                if (cursorX + 1 > scrollOffset.x + (double)r.width)
                    scrollOffset.x = (float)(cursorX - r.width);
                if (cursorX < scrollOffset.x + left)
                    scrollOffset.x = (float)(cursorX - left);
            }

            if (height < r.height)
                scrollOffset.y = 0;
            else
            {
                if (cursorY + lineHeight > scrollOffset.y + (double)r.height + top)
                    scrollOffset.y = (float)(cursorY - r.height - top + lineHeight);
                if (cursorY < scrollOffset.y + top)
                    scrollOffset.y = (float)(cursorY - top);
            }

            if (scrollOffset.y > 0 && height - scrollOffset.y < r.height)
                scrollOffset.y = (float)(height - r.height - top - bottom);
            if (scrollOffset.y < 0)
                scrollOffset.y = 0;
        }
    }
}
