using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Assets by their path in the resources (any case).
    public sealed class Resources
    {
        // The first object at the path of the type (a game object there: its component of the
        // type); null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        // Unloads the assets nothing references any more, when the loading queue reaches it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }
    }
}
