using System;
using System.Threading;
using Game.Foundation;

namespace GameTests
{
    // Interleavings of two requesters of one main-thread request slot, driven through the slot's
    // Looking hook and its state instead of timing: this thread is the main thread and pumps.
    public static class SlotInterleaving
    {
        // The first requester's request is served while it is held before its next look at the
        // slot; the second requester starts then and makes its first look (claimed, refused, or
        // found the slot held and waits); only then does the first look again. Then this thread
        // pumps until both are done. afterFirstServe runs on this thread between the first serve
        // and the second requester's start.
        public static void SecondClaimsBeforeTheFirstLooks(RequestSlot slot, Action pump, ThreadStart first, ThreadStart second,
                                                           Action afterFirstServe)
        {
            Thread firstThread = new Thread(first), secondThread = new Thread(second);
            ManualResetEvent firstMayLook = new ManualResetEvent(false);
            int secondLooks = 0;
            slot.Looking = where => {
                if (Thread.CurrentThread == firstThread && where == RequestSlot.LookPoll)
                    firstMayLook.WaitOne();
                else if (Thread.CurrentThread == secondThread)
                    Interlocked.Increment(ref secondLooks);
            };
            try
            {
                firstThread.Start();
                while (slot.State == RequestSlot.Idle)
                    Thread.Yield();
                pump();
                if (afterFirstServe != null)
                    afterFirstServe();
                secondThread.Start();
                // A second look (a claim's after the slot was found held, or the first poll after
                // a claim) means the first is done; a refused requester just ends.
                while (Volatile.Read(ref secondLooks) < 2 && secondThread.IsAlive)
                    Thread.Yield();
                firstMayLook.Set();
                while (!firstThread.Join(1) | !secondThread.Join(1))
                    pump();
            }
            finally
            {
                firstMayLook.Set();
                slot.Looking = null;
            }
        }

        // Starts the thread and returns once it has looked at the slot looks times (each look
        // counted as it begins).
        public static void StartAndWaitForLooks(RequestSlot slot, Thread thread, int looks)
        {
            int seen = 0;
            slot.Looking = where => {
                if (Thread.CurrentThread == thread)
                    Interlocked.Increment(ref seen);
            };
            try
            {
                thread.Start();
                while (Volatile.Read(ref seen) < looks && thread.IsAlive)
                    Thread.Yield();
            }
            finally
            {
                slot.Looking = null;
            }
        }
    }
}
