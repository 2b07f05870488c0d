namespace MirelEngine
{
    // Floating windows: a script declares each window every frame; the engine keeps the window
    // list (order, focus, dragging, the stored rect) and calls CallWindowDelegate for each window
    // to run its function inside the window's clip, with the window's own automatic layout.
    public partial class GUI
    {
        // The window forms: the current skin goes with the window (its function runs with it),
        // and the window's layout is always fixed to the window's size. Each answers the rect
        // the engine keeps: the one passed in, or where the user dragged the window.
        public static Rect Window(int id, Rect clientRect, WindowContentCallback func, string text)
        {
            return DoWindow(id, clientRect, func, GUIContent.Temp(text), skin.window, skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowContentCallback func, Texture image)
        {
            return DoWindow(id, clientRect, func, GUIContent.Temp(image), skin.window, skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowContentCallback func, GUIContent content)
        {
            return DoWindow(id, clientRect, func, content, skin.window, skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowContentCallback func, string text, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Temp(text), style, skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowContentCallback func, Texture image, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Temp(image), style, skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowContentCallback func, GUIContent title, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, title, style, skin, true);
        }

        // Called by the engine for each window it runs: the window's layout cache, its layout
        // begun on the layout event (fixed to width x height when forceRect is not 0) and run
        // after the function, which sees the window's skin; the caller's skin is back afterwards.
        internal static void CallWindowDelegate(WindowContentCallback func, int id, GUISkin windowSkin, int forceRect, float width, float height, GUIStyle style)
        {
            GUILayoutUtility.SelectLayoutCache(id, true);
            GUISkin callerSkin = skin;
            bool layout = GUILayoutUtility.IsLayoutEvent();
            if (layout)
            {
                AutoLayoutOption[] options = forceRect != 0 ? new AutoLayoutOption[] { GUILayout.Width(width), GUILayout.Height(height) } : null;
                GUILayoutUtility.BeginWindow(id, style, options);
            }
            skin = windowSkin;
            func(id);
            if (layout)
                GUILayoutUtility.Layout();
            skin = callerSkin;
        }

        // Inside a window function: the whole window drags it.
        public static void DragWindow()
        {
            DragWindow(new Rect(0, 0, 10000, 10000));
        }

        // The engine's window pass for the calling script (the skin mode and editor window are
        // not read); the caller's layout and GUI matrix are the same afterwards.
        internal static void BeginWindows(int skinMode, int editorWindowInstanceID)
        {
            GUILayoutUtility.SavedLayout layout = GUILayoutUtility.SavedLayout.Save();
            Matrix4x4 guiMatrix = matrix;
            Internal_BeginWindows();
            matrix = guiMatrix;
            layout.Restore();
        }

        // The end of the window pass; the caller's layout is the same afterwards.
        internal static void EndWindows()
        {
            GUILayoutUtility.SavedLayout layout = GUILayoutUtility.SavedLayout.Save();
            Internal_EndWindows();
            layout.Restore();
        }
    }
}
