using System;
using System.Runtime.CompilerServices;

namespace MirelTests
{
    // Calls an internal call that raises, and reports what arrived in managed code.
    public static class ExceptionProbe
    {
        // Raises the exception of `kind` (see the native side) with `text` in its message.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void RaiseKind(int kind, string text);

        // "<full class name>|<message>", or "none" when nothing was raised.
        public static string CatchRaised(int kind, string text)
        {
            try
            {
                RaiseKind(kind, text);
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "|" + e.Message;
            }
        }

        public static void ThrowArgument(string text)
        {
            throw new ArgumentException(text);
        }
    }
}
