using System.Runtime.CompilerServices;

namespace MirelEngine
{
    public static class Debug
    {
        // Log level of Internal_Log for plain entries (1 is a warning, 2 an error).
        const int LevelLog = 0;

        // Logged in place of a null message.
        const string NullText = "Null";

        public static void Log(object message)
        {
            Internal_Log(LevelLog, message != null ? message.ToString() : NullText, null);
        }

        // level: 0 log, 1 warning, anything else an error; context: the object the entry is about.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Log(int level, string message, Object context);
    }
}
