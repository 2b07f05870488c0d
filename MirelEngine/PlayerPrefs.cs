using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Text preferences kept by the platform between runs. Every "@" of a key is read as "_".
    public sealed class PlayerPrefs
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool TrySetSetString(string key, string value);

        // Raises PreferencesException when the store refuses the key.
        public static void SetString(string key, string value)
        {
            if (!TrySetSetString(key, value))
                throw new PreferencesException("Could not store preference value");
        }

        // The stored text, or defaultValue when the key holds none (or holds a number).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetString(string key, string defaultValue);

        public static string GetString(string key)
        {
            return GetString(key, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteKey(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteAll();
    }
}
