using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The animation state machine component. For now only the name hash it identifies states by.
    public sealed class Animator : Behaviour
    {
        // CRC-32 of the name (its bytes when ASCII, else its UTF-8 bytes); 0 for null or "".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);
    }
}
