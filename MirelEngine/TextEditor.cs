using System.Globalization;

namespace MirelEngine
{
    // What a whole-unit drag selects.
    public enum DoubleClickSelectMode : byte
    {
        SelectWord = 0,
        SelectParagraph = 1,
    }

    // The class of a character for the word steps that stop where the class changes.
    public enum CharacterKind
    {
        LetterLike = 0,
        Symbol = 1,
        WhiteSpace = 3,
    }

    // The operations keys can be bound to; the numbers are fixed. The four Unbound values do
    // nothing but say so in the log.
    public enum TextEditAction
    {
        MoveLeft = 0,
        MoveRight = 1,
        MoveUp = 2,
        MoveDown = 3,
        MoveLineStart = 4,
        MoveLineEnd = 5,
        MoveTextStart = 6,
        MoveTextEnd = 7,
        Unbound8 = 8,
        Unbound9 = 9,
        MoveToDisplayedLineStart = 10,
        MoveToDisplayedLineEnd = 11,
        MoveWordLeft = 12,
        MoveWordRight = 13,
        MoveParagraphForward = 14,
        MoveParagraphBackward = 15,
        MoveToNextWordStart = 16,
        MoveToPreviousWordEnd = 17,
        SelectLeft = 18,
        SelectRight = 19,
        SelectUp = 20,
        SelectDown = 21,
        SelectTextStart = 22,
        SelectTextEnd = 23,
        Unbound24 = 24,
        Unbound25 = 25,
        ExtendSelectionToDisplayedLineStart = 26,
        ExtendSelectionToDisplayedLineEnd = 27,
        SelectToDisplayedLineStart = 28,
        SelectToDisplayedLineEnd = 29,
        SelectWordLeft = 30,
        SelectWordRight = 31,
        SelectToPreviousWordEnd = 32,
        SelectToNextWordStart = 33,
        SelectParagraphBackward = 34,
        SelectParagraphForward = 35,
        Delete = 36,
        Backspace = 37,
        DeleteWordBefore = 38,
        DeleteWordAfter = 39,
        DeleteToLineStart = 40,
        Cut = 41,
        Copy = 42,
        Paste = 43,
        SelectAll = 44,
        SelectNone = 45,
    }

    // The editing state of one text field (one per control ID, kept as its GUI state object):
    // the text, the cursor and the anchor (the fixed end of the selection), the field's rect and
    // style, focus, scrolling and a one-step undo, and every editing operation on them. Indices
    // count UTF-16 code units. The text fields put their text and geometry in before each event.
    public partial class TextEditState
    {
        public TouchScreenKeyboard keyboardOnScreen;
        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.none;
        string m_OldText;
        public int cursor;
        public int anchor;
        public int controlID;
        public Rect position;
        public bool multiline;
        // Set: RememberCursorPixelPosition keeps the stored pixel positions.
        public bool heldCursor;
        // Copy and cut do nothing for a password field.
        public bool isPasswordField;
        bool m_HasFocus;
        public Vector2 scrollOffset;
        public Vector2 graphicalCursorPos;
        public Vector2 graphicalAnchorPos;
        bool m_DragSelectsWholeUnits;
        int m_DragStart;
        DoubleClickSelectMode m_DragUnit;
        // Set by SelectCurrentWord: the next SelectLeft or SelectRight extends from the word's
        // other end.
        bool m_JustSelected;
        // Where a dragged selection would be dropped; -1 for none.
        public int alternativeCursor = -1;
        int m_OldCursor;
        int m_OldAnchor;

        const char kLineFeed = '\n';

        string text
        {
            get { return content.text; }
            set { content.text = value; }
        }

        int Min { get { return cursor < anchor ? cursor : anchor; } }
        int Max { get { return cursor > anchor ? cursor : anchor; } }

        void CollapseTo(int index)
        {
            cursor = index;
            anchor = index;
        }

        int IndexAt(Vector2 point)
        {
            return style.GetCursorStringIndex(position, content, point);
        }

        Vector2 PixelOf(int index)
        {
            return style.GetCursorPixelPosition(position, content, index);
        }

        // The first line feed at or after index, or -1.
        int NextLF(int index)
        {
            string t = text;
            for (int j = index < 0 ? 0 : index; j < t.Length; j++)
                if (t[j] == kLineFeed)
                    return j;
            return -1;
        }

        // The last line feed at or before index, or -1; an index past the end searches from the
        // last character.
        int LastLF(int index)
        {
            string t = text;
            if (index < 0)
                return -1;
            for (int j = index >= t.Length ? t.Length - 1 : index; j >= 0; j--)
                if (t[j] == kLineFeed)
                    return j;
            return -1;
        }

        // The start of the line (after its line feed) that holds index.
        int LineStart(int index)
        {
            string t = text;
            int i = index;
            while (i > 0 && t[i - 1] != kLineFeed)
                i--;
            return i;
        }

        // ---- State, focus and backup --------------------------------------------------------

        public bool hasSelection
        {
            get { return cursor != anchor; }
        }

        public string SelectedText
        {
            get
            {
                int length = text.Length;
                if (cursor > length)
                    cursor = length;
                if (anchor > length)
                    anchor = length;
                if (cursor == anchor)
                    return "";
                return text.Substring(Min, Max - Min);
            }
        }

        // Follows the GUI's keyboard control, then brings the indices into the text.
        public void ClampIndices()
        {
            int keyboardControl = GUIUtility.keyboardControl;
            if (m_HasFocus && controlID != keyboardControl)
                HandleFocusLoss();
            if (!m_HasFocus && controlID == keyboardControl)
                OnFocus();
            int length = text.Length;
            if (cursor < 0)
                cursor = 0;
            else if (cursor > length)
                cursor = length;
            if (anchor < 0)
                anchor = 0;
            else if (anchor > length)
                anchor = length;
            if (alternativeCursor > length)
                alternativeCursor = length;
        }

        public void OnFocus()
        {
            if (multiline)
                CollapseTo(0);
            else
                SelectAll();
            m_HasFocus = true;
        }

        public void HandleFocusLoss()
        {
            m_HasFocus = false;
            scrollOffset = new Vector2(0, 0);
        }

        public void ForgetCursorPixelPosition()
        {
            heldCursor = false;
            alternativeCursor = -1;
        }

        public void RememberCursorPixelPosition()
        {
            if (heldCursor)
                return;
            graphicalCursorPos = PixelOf(cursor);
            graphicalAnchorPos = PixelOf(anchor);
        }

        public void RememberForUndo()
        {
            m_OldText = text;
            m_OldCursor = cursor;
            m_OldAnchor = anchor;
        }

        public void Undo()
        {
            text = m_OldText;
            cursor = m_OldCursor;
            anchor = m_OldAnchor;
        }

        // ---- Moves (the selection collapses) ------------------------------------------------

        public void MoveLeft()
        {
            if (hasSelection)
                CollapseTo(Min);
            else
                CollapseTo(cursor > 0 ? cursor - 1 : 0);
            ForgetCursorPixelPosition();
        }

        public void MoveRight()
        {
            ForgetCursorPixelPosition();
            if (hasSelection)
            {
                CollapseTo(Max);
                return;
            }
            cursor++;
            ClampIndices();
            anchor = cursor;
        }

        public void MoveUp()
        {
            CollapseTo(Max);
            RememberCursorPixelPosition();
            graphicalCursorPos.y = (float)((double)graphicalCursorPos.y - 1);
            int index = IndexAt(graphicalCursorPos);
            CollapseTo(index);
            if (index <= 0)
                ForgetCursorPixelPosition();
        }

        public void MoveDown()
        {
            CollapseTo(Min);
            RememberCursorPixelPosition();
            graphicalCursorPos.y = LineBelow(graphicalCursorPos.y);
            int index = IndexAt(graphicalCursorPos);
            CollapseTo(index);
            if (index == text.Length)
                ForgetCursorPixelPosition();
        }

        // A height inside the line below the one at y.
        float LineBelow(float y)
        {
            return (float)((double)y + style.lineHeight + 5);
        }

        public void MoveLineStart()
        {
            CollapseTo(LineStart(Min));
        }

        public void MoveLineEnd()
        {
            string t = text;
            int i = Max;
            while (i < t.Length && t[i] != kLineFeed)
                i++;
            CollapseTo(i);
        }

        public void MoveToDisplayedLineStart()
        {
            CollapseTo(DisplayedLineStart(Min));
        }

        public void MoveToDisplayedLineEnd()
        {
            CollapseTo(DisplayedLineEnd(Max));
        }

        public void MoveTextStart()
        {
            CollapseTo(0);
        }

        public void MoveTextEnd()
        {
            CollapseTo(text.Length);
        }

        public void MoveParagraphForward()
        {
            cursor = Max;
            if (cursor < text.Length)
                CollapseTo(ParagraphEndAfter(cursor));
        }

        // The line feed after the one at or before index, or the end of the text.
        int ParagraphEndAfter(int index)
        {
            int next = NextLF(index + 1);
            return next == -1 ? text.Length : next;
        }

        public void MoveParagraphBackward()
        {
            cursor = Min;
            if (cursor > 1)
                CollapseTo(LastLF(cursor - 2) + 1);
            else
                CollapseTo(0);
        }

        public void MoveWordRight()
        {
            cursor = Max;
            CollapseTo(NextSeparator(cursor));
            ForgetCursorPixelPosition();
        }

        // Leaves the held cursor and the alternative cursor as they are.
        public void MoveWordLeft()
        {
            cursor = Min;
            CollapseTo(PreviousSeparator(cursor));
        }

        public void MoveToNextWordStart()
        {
            ForgetCursorPixelPosition();
            if (hasSelection)
                MoveRight();
            else
                CollapseTo(NextWordStart(cursor));
        }

        public void MoveToPreviousWordEnd()
        {
            ForgetCursorPixelPosition();
            if (hasSelection)
                MoveLeft();
            else
                CollapseTo(PreviousWordEnd(cursor));
        }

        // ---- Selection changes (the anchor stays unless said) -------------------------------

        public void SelectAll()
        {
            cursor = 0;
            anchor = text.Length;
            ForgetCursorPixelPosition();
        }

        public void SelectNone()
        {
            anchor = cursor;
            ForgetCursorPixelPosition();
        }

        public void SelectLeft()
        {
            if (m_JustSelected && cursor > anchor)
                SwapEnds();
            m_JustSelected = false;
            cursor = cursor > 0 ? cursor - 1 : 0;
        }

        public void SelectRight()
        {
            if (m_JustSelected && cursor < anchor)
                SwapEnds();
            m_JustSelected = false;
            int length = text.Length;
            cursor = cursor < length ? cursor + 1 : length;
        }

        void SwapEnds()
        {
            int c = cursor;
            cursor = anchor;
            anchor = c;
        }

        public void SelectUp()
        {
            RememberCursorPixelPosition();
            graphicalCursorPos.y = (float)((double)graphicalCursorPos.y - 1);
            cursor = IndexAt(graphicalCursorPos);
        }

        public void SelectDown()
        {
            RememberCursorPixelPosition();
            graphicalCursorPos.y = LineBelow(graphicalCursorPos.y);
            cursor = IndexAt(graphicalCursorPos);
        }

        public void SelectTextStart()
        {
            cursor = 0;
        }

        public void SelectTextEnd()
        {
            cursor = text.Length;
        }

        public void SelectToNextWordStart()
        {
            ForgetCursorPixelPosition();
            cursor = NextWordStart(cursor);
        }

        public void SelectToPreviousWordEnd()
        {
            ForgetCursorPixelPosition();
            cursor = PreviousWordEnd(cursor);
        }

        public void SelectWordRight()
        {
            ForgetCursorPixelPosition();
            int a = anchor;
            bool before = cursor < anchor;
            anchor = cursor;
            MoveWordRight();
            anchor = a;
            if (before && cursor > anchor)
                cursor = anchor;
        }

        public void SelectWordLeft()
        {
            ForgetCursorPixelPosition();
            int a = anchor;
            bool after = cursor > anchor;
            anchor = cursor;
            MoveWordLeft();
            anchor = a;
            if (after && cursor < anchor)
                cursor = anchor;
        }

        public void ExtendSelectionToDisplayedLineStart()
        {
            ForgetCursorPixelPosition();
            if (cursor < anchor)
            {
                cursor = DisplayedLineStart(cursor);
                return;
            }
            int c = cursor;
            cursor = DisplayedLineStart(anchor);
            anchor = c;
        }

        public void ExtendSelectionToDisplayedLineEnd()
        {
            ForgetCursorPixelPosition();
            if (cursor > anchor)
            {
                cursor = DisplayedLineEnd(cursor);
                return;
            }
            int c = cursor;
            cursor = DisplayedLineEnd(anchor);
            anchor = c;
        }

        public void SelectToDisplayedLineStart()
        {
            ForgetCursorPixelPosition();
            cursor = DisplayedLineStart(cursor);
        }

        public void SelectToDisplayedLineEnd()
        {
            ForgetCursorPixelPosition();
            cursor = DisplayedLineEnd(cursor);
        }

        public void SelectParagraphForward()
        {
            ForgetCursorPixelPosition();
            bool before = cursor < anchor;
            if (cursor < text.Length)
            {
                cursor = ParagraphEndAfter(cursor);
                if (before && cursor > anchor)
                    cursor = anchor;
            }
        }

        public void SelectParagraphBackward()
        {
            ForgetCursorPixelPosition();
            bool after = cursor > anchor;
            if (cursor > 1)
            {
                cursor = LastLF(cursor - 2) + 1;
                if (after && cursor < anchor)
                    cursor = anchor;
            }
            else
                CollapseTo(0);
        }

        // Selects the run of characters of one class around the cursor, the cursor at its end.
        public void SelectCurrentWord()
        {
            ForgetCursorPixelPosition();
            anchor = cursor;
            int length = text.Length;
            if (length == 0)
                return;
            if (cursor >= length)
                cursor = length - 1;
            if (anchor >= length)
                anchor--;
            if (cursor < anchor)
            {
                cursor = FindRunEnd(cursor, -1);
                anchor = FindRunEnd(anchor, 1);
            }
            else
            {
                cursor = FindRunEnd(cursor, 1);
                anchor = FindRunEnd(anchor, -1);
            }
            m_JustSelected = true;
        }

        public void SelectCurrentParagraph()
        {
            ForgetCursorPixelPosition();
            if (cursor < text.Length)
            {
                int next = NextLF(cursor);
                cursor = next == -1 ? text.Length : next + 1;
            }
            if (anchor != 0)
                anchor = LastLF(anchor - 1) + 1;
        }

        // ---- Editing ------------------------------------------------------------------------

        public bool DeleteSelection()
        {
            int length = text.Length;
            if (cursor > length)
                cursor = length;
            if (anchor > length)
                anchor = length;
            if (cursor == anchor)
                return false;
            int min = Min;
            text = text.Remove(min, Max - min);
            CollapseTo(min);
            ForgetCursorPixelPosition();
            return true;
        }

        public void ReplaceSelectedText(string replace)
        {
            DeleteSelection();
            text = text.Insert(cursor, replace);
            CollapseTo(cursor + replace.Length);
            ForgetCursorPixelPosition();
        }

        public void Insert(char c)
        {
            ReplaceSelectedText(c.ToString());
        }

        public bool Delete()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (cursor < text.Length)
            {
                text = text.Remove(cursor, 1);
                return true;
            }
            return false;
        }

        public bool Backspace()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (cursor > 0)
            {
                text = text.Remove(cursor - 1, 1);
                CollapseTo(cursor - 1);
                ForgetCursorPixelPosition();
                return true;
            }
            return false;
        }

        public bool DeleteWordBefore()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            return RemoveBackTo(PreviousWordEnd(cursor));
        }

        // Removes the text from start to the cursor and collapses to start; false when start is
        // the cursor.
        bool RemoveBackTo(int start)
        {
            if (start == cursor)
                return false;
            text = text.Remove(start, cursor - start);
            CollapseTo(start);
            return true;
        }

        public bool DeleteWordAfter()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int end = NextWordStart(cursor);
            if (cursor >= text.Length)
                return false;
            text = text.Remove(cursor, end - cursor);
            return true;
        }

        public bool DeleteToLineStart()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            return RemoveBackTo(LineStart(cursor));
        }

        // Moves the selected text to the alternative cursor.
        public void SelectToSecondCursor()
        {
            if (alternativeCursor == -1)
                return;
            int a = alternativeCursor;
            string moved = SelectedText;
            text = text.Insert(a, moved);
            if (a < cursor)
            {
                cursor += moved.Length;
                anchor += moved.Length;
            }
            DeleteSelection();
            CollapseTo(a);
            ForgetCursorPixelPosition();
        }

        public void Copy()
        {
            if (!hasSelection || isPasswordField)
                return;
            GUIUtility.systemCopyBuffer = text.Substring(Min, Max - Min);
        }

        public bool Cut()
        {
            if (isPasswordField)
                return false;
            Copy();
            return DeleteSelection();
        }

        public bool Paste()
        {
            string buffer = GUIUtility.systemCopyBuffer;
            if (buffer == "")
                return false;
            ReplaceSelectedText(buffer);
            return true;
        }

        public bool CanPaste()
        {
            return GUIUtility.systemCopyBuffer.Length != 0;
        }

        // ---- Mouse --------------------------------------------------------------------------

        public void MoveCursorToPoint(Vector2 cursorPosition)
        {
            anchor = IndexAt(cursorPosition + scrollOffset);
            if (!Event.current.shift)
                cursor = anchor;
            ClampIndices();
        }

        public void MoveSecondCursorToPoint(Vector2 cursorPosition)
        {
            alternativeCursor = IndexAt(cursorPosition + scrollOffset);
            ClampIndices();
        }

        public bool IsPointOverSelection(Vector2 cursorPosition)
        {
            int p = IndexAt(cursorPosition + scrollOffset);
            return p > Min && p < Max;
        }

        public void SetDragSelectsWords(bool on)
        {
            m_DragSelectsWholeUnits = on;
            m_DragStart = cursor;
        }

        public void SetDoubleClickSelectMode(DoubleClickSelectMode mode)
        {
            m_DragUnit = mode;
        }

        // A drag to the point: the cursor follows it, by whole words or paragraphs during a
        // whole-unit drag, which keeps the unit it started in selected.
        public void SelectToPoint(Vector2 cursorPosition)
        {
            int p = IndexAt(cursorPosition + scrollOffset);
            if (!m_DragSelectsWholeUnits)
            {
                cursor = p;
                return;
            }
            int length = text.Length;
            if (m_DragUnit == DoubleClickSelectMode.SelectWord)
            {
                if (p < m_DragStart)
                {
                    cursor = FindRunEnd(p, -1);
                    anchor = FindRunEnd(m_DragStart, 1);
                }
                else
                {
                    if (p >= length)
                        p = length - 1;
                    cursor = FindRunEnd(p, 1);
                    anchor = FindRunEnd(m_DragStart - 1, -1);
                }
                return;
            }
            if (p < m_DragStart)
            {
                cursor = p > 0 ? LastLF(p - 2) + 1 : 0;
                anchor = LastLF(m_DragStart);
                return;
            }
            if (p < length)
            {
                cursor = NextLF(p + 1) + 1;
                if (cursor <= 0)
                    cursor = length;
            }
            else
                cursor = length;
            anchor = LastLF(m_DragStart - 2) + 1;
        }

        // ---- Searches -----------------------------------------------------------------------

        // The first index of the wrapped line that index is on, as the style lays the text out.
        public int DisplayedLineStart(int index)
        {
            Vector2 point = PixelOf(index);
            point.x = 0;
            return IndexAt(point);
        }

        // The end of the wrapped line that index is on.
        public int DisplayedLineEnd(int index)
        {
            Vector2 point = PixelOf(index);
            point.x = (float)((double)point.x + 5000);
            return IndexAt(point);
        }

        // The end of the next word (by word characters) from index.
        public int NextSeparator(int index)
        {
            string t = text;
            int p = index;
            while (p < t.Length && !IsWordCharacter(t[p]))
                p++;
            while (p < t.Length && IsWordCharacter(t[p]))
                p++;
            return p;
        }

        // The start of the word (by word characters) before index.
        public int PreviousSeparator(int index)
        {
            string t = text;
            int p = index - 1;
            while (p > 0 && !IsWordCharacter(t[p]))
                p--;
            while (p >= 0 && IsWordCharacter(t[p]))
                p--;
            return p + 1;
        }

        // The start of the next word by character class: past the run at index and the spaces
        // after it; a tab or line feed is one step of its own.
        public int NextWordStart(int index)
        {
            string t = text;
            int length = t.Length;
            int p = index;
            if (p == length)
                return p;
            char c = t[p];
            CharacterKind kind = CharacterKindOf(c);
            if (kind != CharacterKind.WhiteSpace)
            {
                p++;
                while (p < length && CharacterKindOf(t[p]) == kind)
                    p++;
            }
            else if (c == '\t' || c == kLineFeed)
                return p + 1;
            if (p == length)
                return p;
            if (t[p] == ' ')
                while (p < length && char.IsWhiteSpace(t[p]))
                    p++;
            return p;
        }

        // The end of the previous word by character class: back over spaces, then to the start
        // of the run before them.
        public int PreviousWordEnd(int index)
        {
            string t = text;
            int p = index;
            if (p == 0)
                return 0;
            p--;
            while (p > 0 && t[p] == ' ')
                p--;
            CharacterKind kind = CharacterKindOf(t[p]);
            if (kind != CharacterKind.WhiteSpace)
                while (p > 0 && CharacterKindOf(t[p - 1]) == kind)
                    p--;
            return p;
        }

        // From index in direction +1 or -1 to the end of the run of its class: the index after
        // the run going forward, the run's first index going back.
        public int FindRunEnd(int index, int direction)
        {
            string t = text;
            int length = t.Length;
            int p = index;
            if (p >= length || p < 0)
                return p;
            CharacterKind kind = CharacterKindOf(t[p]);
            do
            {
                p += direction;
                if (p < 0)
                    return 0;
                if (p >= length)
                    return length;
            }
            while (CharacterKindOf(t[p]) == kind);
            return direction == 1 ? p : p + 1;
        }

        // Letters, decimal digits and the apostrophe.
        public static bool IsWordCharacter(char c)
        {
            switch (char.GetUnicodeCategory(c))
            {
                case UnicodeCategory.UppercaseLetter:
                case UnicodeCategory.LowercaseLetter:
                case UnicodeCategory.TitlecaseLetter:
                case UnicodeCategory.ModifierLetter:
                case UnicodeCategory.OtherLetter:
                case UnicodeCategory.DecimalDigitNumber:
                    return true;
                default:
                    return c == '\'';
            }
        }

        public static CharacterKind CharacterKindOf(char c)
        {
            if (char.IsWhiteSpace(c))
                return CharacterKind.WhiteSpace;
            return IsWordCharacter(c) ? CharacterKind.LetterLike : CharacterKind.Symbol;
        }
    }
}
