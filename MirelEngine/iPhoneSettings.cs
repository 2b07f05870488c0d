using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // What the device says about itself.
    public sealed class iPhoneSettings
    {
        // The device model code (0 when the model is unknown).
        public static extern int generation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
