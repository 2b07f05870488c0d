using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The device screen.
    public sealed class Screen
    {
        // The size in pixels.
        public static extern int width
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int height
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Orientation codes: 1 portrait, 2 portrait upside down, 3 and 4 landscape, 5 follow the
        // device (requests only). Setting stores a request that the platform applies at its next
        // orientation update; until then the getter reports the orientation in effect.
        public static extern int orientation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
