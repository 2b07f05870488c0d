using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The immediate-mode GUI's script state and its native controls: colours, flags, depth,
    // matrix and tooltips of the engine's GUI state; the current skin; the label, button and toggle
    // that run in the engine; named controls; the windows; the GUI materials. The managed
    // controls and layout come with the rest of the immediate-mode GUI.
    public partial class GUI
    {
        // A window's content function, called with the window's ID.
        public delegate void WindowContentCallback(int id);

        // ---- Colours, flags, depth, matrix --------------------------------------------------

        // Tints everything the GUI draws.
        public static Color color
        {
            get
            {
                Color value;
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_color(ref Color value);

        // Tints the backgrounds the styles draw.
        public static Color backgroundColor
        {
            get
            {
                Color value;
                INTERNAL_get_backgroundColor(out value);
                return value;
            }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_backgroundColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_backgroundColor(ref Color value);

        // Tints the texts and images the styles draw.
        public static Color contentColor
        {
            get
            {
                Color value;
                INTERNAL_get_contentColor(out value);
                return value;
            }
            set { INTERNAL_set_contentColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_contentColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_contentColor(ref Color value);

        // Whether controls react to input; a disabled GUI still lays out and paints.
        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Set by a control whose value the user changed.
        public static extern bool changed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The script's place in the GUI's order: lower depths get events first and paint last.
        // Every OnGUI call starts at 1.
        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The GUI matrix (a matrix that cannot be inverted is refused by the engine).
        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        // ---- Skin ---------------------------------------------------------------------------

        // The skin of the forms without a style argument; set before every OnGUI call.
        static GUISkin s_Skin;

        // Inside OnGUI only. Setting no skin (or a destroyed one) installs the default skin;
        // the skin set becomes the current one.
        public static GUISkin skin
        {
            get
            {
                GUIUtility.RequireInsideOnGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.RequireInsideOnGUI();
                if (!value)
                    value = GUIUtility.GetDefaultSkin();
                s_Skin = value;
                // No default skin either: nothing to make current.
                if ((object)value != null)
                    value.MakeCurrent();
            }
        }

        // ---- Tooltips -----------------------------------------------------------------------

        // The tooltip of the control under the mouse, else the one set; "" for none.
        public static string tooltip
        {
            get
            {
                string text = Internal_GetTooltip();
                return text != null ? text : string.Empty;
            }
            set { Internal_SetTooltip(value); }
        }

        // The tooltip of the control under the mouse; null for none.
        public static string mouseTooltip
        {
            get { return Internal_GetMouseTooltip(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetTooltip();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetTooltip(string value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetMouseTooltip();

        // ---- Native controls (style: the GUIStyle's engine record) --------------------------

        internal static void DoLabel(Rect position, GUIContent content, IntPtr style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, style);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        internal static bool DoButton(Rect position, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, style);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        // The toggle's new value.
        internal static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);

        // ---- Named controls -----------------------------------------------------------------

        // Names the next control that asks for a control ID.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNextControlName(string name);

        // The name of the control with keyboard focus; "" when it has none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetNameOfFocusedControl();

        // Gives keyboard focus to the named control; an unknown name removes it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusControl(string name);

        // ---- Windows ------------------------------------------------------------------------

        // Registers the window for this event (the engine keeps weak references to the function,
        // style and skin) and answers its rect, which a move since the last call overrides.
        internal static Rect DoWindow(int id, Rect clientRect, WindowContentCallback func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowContentCallback func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout);

        // Inside a window function: the part of the window (window coordinates) that drags it.
        public static void DragWindow(Rect position)
        {
            INTERNAL_CALL_DragWindow(ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DragWindow(ref Rect position);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToFront(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToBack(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusWindow(int windowID);

        // No window has keyboard focus afterwards.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnfocusWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_BeginWindows();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_EndWindows();

        // ---- Materials, clip texture, fixed answers -----------------------------------------

        // The material textures are drawn with when they blend with what is behind them.
        internal static extern Material blendMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The material textures are copied with, without blending.
        internal static extern Material blitMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();

        // Always true: scrollbars step a page at a time.
        internal static extern bool usePageScrollbars
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();
    }
}
