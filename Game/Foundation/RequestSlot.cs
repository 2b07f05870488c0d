using System.Threading;

namespace Game.Foundation
{
    // The state of a service's main-thread request slot and its lock. Another thread claims the
    // idle slot under Lock (with its arguments), sets State to the request kind and polls;
    // the service's pump, on the main thread, sets it to Executing, runs the request outside the
    // lock, stores the result and sets it to Idle. One request per service at a time.
    public class RequestSlot
    {
        public const int Idle = 0;
        public const int Executing = 1;
        // Requesters poll every 5 ms.
        public const int PollMilliseconds = 5;

        // Guards State, Result and the service's arguments.
        public readonly object Lock = new object();
        public int State;
        // What the pump made of the request.
        public object Result;

        // The main thread is the one named ScriptHost.MainThreadName.
        public static bool OnMainThread()
        {
            return Thread.CurrentThread.Name == ScriptHost.MainThreadName;
        }

        // Sleeps 5 ms and looks again, at most polls times, until the slot is idle; then result
        // is Result, taken in the same look (a next requester may claim the slot right after).
        // False when it never was idle.
        public bool AwaitIdle(int polls, out object result)
        {
            for (int poll = 0; poll < polls; poll++)
            {
                Thread.Sleep(PollMilliseconds);
                lock (Lock)
                {
                    if (State == Idle)
                    {
                        result = Result;
                        return true;
                    }
                }
            }
            result = null;
            return false;
        }
    }
}
