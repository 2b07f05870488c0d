using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Text-field cursor and selection behaviour of a skin: the accessors the GUI reads.
    public sealed partial class GUISettings
    {
        // Seconds per cursor blink; a negative (or NaN) stored value means the platform's.
        public float cursorFlashSpeed
        {
            get
            {
                if (m_CursorFlashSpeed >= 0)
                    return m_CursorFlashSpeed;
                return Internal_GetCursorFlashSpeed();
            }
        }

        // The platform's blink period in seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_GetCursorFlashSpeed();
    }
}
