using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The engine's frame clock.
    public sealed class Time
    {
        // Seconds since the start of the game at this frame (the fixed time inside fixed steps).
        public static extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Wall-clock seconds since the player started.
        public static extern float realtimeSinceStartup
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
