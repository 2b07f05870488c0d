using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // One interaction state of a style (background texture and text colour), held in an engine
    // record. A free-standing state owns its record; one of a style's states borrows it from the
    // style, which it keeps alive.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        // The engine record; first field, read by the engine.
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;

        public GUIStyleState()
        {
            Init();
        }

        internal GUIStyleState(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        ~GUIStyleState()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        public Color textColor
        {
            set { INTERNAL_set_textColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_textColor(ref Color value);
    }
}
