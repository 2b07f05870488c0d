using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Text-field cursor and selection behaviour of a skin. So far only the engine's fixed
    // cursor flash speed.
    public sealed partial class GUISettings
    {
        // Cursor flashes per second.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_GetCursorFlashSpeed();
    }
}
