using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace MirelEngine
{
    // Offsets of the four sides of a rectangle (left, right, top, bottom), held in an engine
    // record. A free-standing offset owns its record; one of a style's offsets borrows it from
    // the style, which it keeps alive.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        // The engine record; first field, read by the engine.
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;

        public RectOffset()
        {
            Init();
        }

        internal RectOffset(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        ~RectOffset()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
    }
}
