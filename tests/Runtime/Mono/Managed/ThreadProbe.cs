using System;
using System.Threading;

namespace MirelTests
{
    public static class ThreadProbe
    {
        // Starts a managed thread whose body throws and leaves the exception unhandled, waits for
        // it and returns true: the process must survive it.
        public static bool ThrowOnSecondaryThread()
        {
            var thread = new Thread(() => { throw new InvalidOperationException("unhandled on a secondary thread"); });
            thread.Start();
            thread.Join();
            return true;
        }
    }
}
