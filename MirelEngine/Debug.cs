using System.Runtime.CompilerServices;

namespace MirelEngine
{
    public static class Debug
    {
        // Log levels of Internal_Log.
        const int LevelLog = 0;
        const int LevelWarning = 1;
        const int LevelError = 2;

        // Logged in place of a null message.
        const string NullText = "Null";

        public static void Log(object message)
        {
            Internal_Log(LevelLog, message != null ? message.ToString() : NullText, null);
        }

        public static void LogError(object message)
        {
            Internal_Log(LevelError, message != null ? message.ToString() : NullText, null);
        }

        // A null message raises the null-reference exception (nothing is logged).
        public static void LogWarning(object message)
        {
            Internal_Log(LevelWarning, message.ToString(), null);
        }

        // level: 0 log, 1 warning, anything else an error; context: the object the entry is about.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Log(int level, string message, Object context);
    }
}
