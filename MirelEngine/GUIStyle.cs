using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // The look of a GUI control, held in an engine record the style owns (name, eight states,
    // four rect offsets, font, text and layout settings). Script fields of this type are stored
    // through that record.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIStyle
    {
        // The engine record; first field, read by the engine.
        internal IntPtr m_Ptr;

        public GUIStyle()
        {
            Init();
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        // Run by the engine after it stored new values into the style's record.
        public void Apply()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }
}
