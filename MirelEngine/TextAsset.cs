using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A text or block of bytes from the game's data files.
    public class TextAsset : Object
    {
        // The contents as UTF-8 text, up to the first zero byte.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // All the contents, in a new array.
        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public override string ToString()
        {
            return text;
        }
    }
}
