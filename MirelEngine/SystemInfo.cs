using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // What scripts may know about the device.
    public sealed class SystemInfo
    {
        // 32 lower-case hexadecimal digits that stay the same for the device.
        public static extern string deviceUniqueIdentifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The system's name and version.
        public static extern string operatingSystem
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
