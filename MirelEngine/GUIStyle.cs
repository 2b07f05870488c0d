using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // The arguments of GUIStyle.Internal_Draw, read by the engine in place.
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawArguments
    {
        public IntPtr target;
        public Rect position;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
    }

    // The arguments of GUIStyle.Internal_DrawWithTextSelection, read by the engine in place.
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr target;
        public Rect position;
        public int firstPos;
        public int lastPos;
        public Color cursorColor;
        public Color selectionColor;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
        // With keyboard focus: the range is drawn as a composition, then the selection
        // collapses to the last index.
        public int drawSelectionAsComposition;
    }

    // The look of a GUI control, held in an engine record the style owns (name, eight states,
    // four rect offsets, font, text and layout settings). Script fields of this type are stored
    // through that record. The states and offsets are handed out as pointers into the record;
    // their wrappers keep the style alive.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIStyle
    {
        // The engine record; first field, read by the engine.
        internal IntPtr m_Ptr;
        // Wrappers of the record's states (normal ... on-focused) and offsets (border, padding,
        // margin, overflow), made on first use and kept: each call answers the same object.
        GUIStyleState m_Normal;
        GUIStyleState m_Hover;
        GUIStyleState m_Active;
        GUIStyleState m_Focused;
        GUIStyleState m_OnNormal;
        GUIStyleState m_OnHover;
        GUIStyleState m_OnActive;
        GUIStyleState m_OnFocused;
        RectOffset m_Border;
        RectOffset m_Padding;
        RectOffset m_Margin;
        RectOffset m_Overflow;

        // The engine's numbering of the offsets in the record (not the field order above).
        const int kBorderIndex = 0;
        const int kMarginIndex = 1;
        const int kPaddingIndex = 2;
        const int kOverflowIndex = 3;

        // Whether text drawing shows keyboard focus.
        internal static bool showKeyboardFocus;
        static GUIStyle s_None;

        static GUIStyle()
        {
            showKeyboardFocus = true;
        }

        public GUIStyle()
        {
            Init();
        }

        // A deep copy: the new style has an engine record of its own.
        public GUIStyle(GUIStyle other)
        {
            InitCopy(other);
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        // The shared style that stands for "no style": controls compare against this object to
        // draw no background.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        // ---- States and offsets (borrowing wrappers, made once) ----------------------------

        public GUIStyleState normal { get { return State(ref m_Normal, 0); } }
        public GUIStyleState hover { get { return State(ref m_Hover, 1); } }
        public GUIStyleState active { get { return State(ref m_Active, 2); } }
        public GUIStyleState focused { get { return State(ref m_Focused, 3); } }
        public GUIStyleState onNormal { get { return State(ref m_OnNormal, 4); } }
        public GUIStyleState onHover { get { return State(ref m_OnHover, 5); } }
        public GUIStyleState onActive { get { return State(ref m_OnActive, 6); } }
        public GUIStyleState onFocused { get { return State(ref m_OnFocused, 7); } }

        public RectOffset border { get { return Offset(ref m_Border, kBorderIndex); } }
        public RectOffset margin { get { return Offset(ref m_Margin, kMarginIndex); } }
        public RectOffset padding { get { return Offset(ref m_Padding, kPaddingIndex); } }
        public RectOffset overflow { get { return Offset(ref m_Overflow, kOverflowIndex); } }

        GUIStyleState State(ref GUIStyleState cached, int index)
        {
            if (cached == null)
                cached = new GUIStyleState(this, GetStyleStatePtr(index));
            return cached;
        }

        RectOffset Offset(ref RectOffset cached, int index)
        {
            if (cached == null)
                cached = new RectOffset(this, GetRectOffsetPtr(index));
            return cached;
        }

        // The height of one line of text in the style's font, rounded to whole pixels (halves
        // to the even neighbour).
        public float lineHeight
        {
            get { return Mathf.Round(Internal_GetLineHeight(m_Ptr)); }
        }

        public override string ToString()
        {
            return "GUIStyle '" + name + "'";
        }

        // ---- Drawing ------------------------------------------------------------------------

        // The background only: the empty content.
        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_Draw(m_Ptr, position, GUIContent.none, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_Draw(m_Ptr, position, content, isHover, isActive, on, hasKeyboardFocus);
        }

        // Hover, active and keyboard focus follow the control's ID.
        public void Draw(Rect position, GUIContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            if (content == null)
            {
                Debug.LogError("GUIStyle.Draw: the content to draw is null; nothing was drawn");
                return;
            }
            Internal_Draw2(m_Ptr, position, content, controlID, on);
        }

        internal static void Internal_Draw(IntPtr target, Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = target;
            arguments.position = position;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }

        // The blinking text cursor before the character at the index; drawn on repaint only.
        public void DrawCursor(Rect position, GUIContent content, int controlID, int characterIndex)
        {
            Event current = Event.current;
            if (current == null || current.type != EventType.Repaint)
                return;
            Internal_DrawCursor(m_Ptr, position, content, characterIndex, CurrentCursorColor());
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter, int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        // The text with the range between the two indices selected (or, with keyboard focus and
        // drawSelectionAsComposition, drawn as the keyboard's composition).
        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter, int lastSelectedCharacter, bool drawSelectionAsComposition)
        {
            Color cursorColor = CurrentCursorColor();
            GUISettings settings = GUI.skin.settings;
            Event current = Event.current;
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor = cursorColor;
            arguments.selectionColor = settings.selectionColor;
            arguments.isHover = current != null && position.Contains(current.mousePosition) ? 1 : 0;
            arguments.isActive = controlID == GUIUtility.hotControl ? 1 : 0;
            arguments.on = 0;
            arguments.hasKeyboardFocus = controlID == GUIUtility.keyboardControl && showKeyboardFocus ? 1 : 0;
            arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        // The cursor colour of the current skin at this moment: the time since the last input
        // event decides the blink phase.
        static Color CurrentCursorColor()
        {
            return CursorColorAt(Time.realtimeSinceStartup, Internal_GetCursorFlashOffset(), GUI.skin.settings);
        }

        // The cursor colour at a moment (seconds since start-up) for a cursor whose blinking
        // restarted at flashOffset: shown for the first half of every flash period, always when
        // the period is 0, transparent otherwise.
        internal static Color CursorColorAt(float realtime, float flashOffset, GUISettings settings)
        {
            float period = settings.cursorFlashSpeed;
            float phase = (float)(((double)realtime - flashOffset) % period / period);
            if (period == 0 || phase < 0.5f)
                return settings.cursorColor;
            return new Color(0, 0, 0, 0);
        }

        // ---- Measuring and cursor positions -------------------------------------------------

        // The pixel position of the cursor before the character at the index.
        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 result;
            Internal_GetCursorPixelPosition(m_Ptr, position, content, cursorStringIndex, out result);
            return result;
        }

        // The character index nearest to the pixel position.
        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return Internal_GetCursorStringIndex(m_Ptr, position, content, cursorPixelPosition);
        }

        // The size the content takes in this style without wrapping.
        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 result;
            Internal_CalcSize(m_Ptr, content, out result);
            return result;
        }

        // The height the content takes in this style at the width.
        public float CalcHeight(GUIContent content, float width)
        {
            return Internal_CalcHeight(m_Ptr, content, width);
        }

        // Run by the engine after it stored new values into the style's record.
        public void Apply()
        {
        }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Kept as the font's instance ID: a font destroyed later reads as none.
        public extern Font font
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int fontSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The engine's text anchor number (0 upper left ... 8 lower right).
        public extern int alignment
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Vector2 contentOffset
        {
            get { Vector2 value; INTERNAL_get_contentOffset(out value); return value; }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        internal Vector2 Internal_clipOffset
        {
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }

        public extern float fixedWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern float fixedHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool stretchWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool stretchHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitCopy(GUIStyle other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        // A state (0 normal ... 7 on-focused) or rect offset (0 border, 1 margin, 2 padding,
        // 3 overflow) inside the record; valid while the record lives.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern IntPtr GetStyleStatePtr(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern IntPtr GetRectOffsetPtr(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_contentOffset(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_contentOffset(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern float Internal_GetLineHeight(IntPtr target);

        // The font styles without one of their own draw with; null brings the built-in one back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDefaultFont(Font font);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 ret);

        internal static int Internal_GetCursorStringIndex(IntPtr target, Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(target, ref position, content, ref cursorPixelPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, GUIContent content, ref Vector2 cursorPixelPosition);

        internal static void Internal_GetCursorPixelPosition(IntPtr target, Rect position, GUIContent content, int cursorStringIndex, out Vector2 ret)
        {
            INTERNAL_CALL_Internal_GetCursorPixelPosition(target, ref position, content, cursorStringIndex, out ret);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, GUIContent content, int cursorStringIndex, out Vector2 ret);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);

        // Hover, active and keyboard focus follow the hot and keyboard control.
        internal static void Internal_Draw2(IntPtr style, Rect position, GUIContent content, int controlID, bool on)
        {
            INTERNAL_CALL_Internal_Draw2(style, ref position, content, controlID, on);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_Draw2(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_DrawWithTextSelection(GUIContent content, ref Internal_DrawWithTextSelectionArguments arguments);

        internal static void Internal_DrawCursor(IntPtr target, Rect position, GUIContent content, int pos, Color cursorColor)
        {
            INTERNAL_CALL_Internal_DrawCursor(target, ref position, content, pos, ref cursorColor);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content, int pos, ref Color cursorColor);

        // The real time of the last mouse-down, mouse-up or key-down event.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern float Internal_GetCursorFlashOffset();
    }
}
