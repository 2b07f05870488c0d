using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The automatic layout's reach into the engine's window list: a window's stored rect, and
    // moving it. The layout itself comes with the rest of the immediate-mode GUI.
    public partial class GUILayoutUtility
    {
        // (0, 0, 0, 0) for a window the engine does not know.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect Internal_GetWindowRect(int windowID);

        // The window keeps the rect at its next registration.
        internal static void Internal_MoveWindow(int windowID, Rect r)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref r);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
    }
}
