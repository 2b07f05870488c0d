using System;
using System.Threading;

namespace Game.Foundation
{
    // A service's main-thread request slot: one request at a time from threads other than the
    // main thread, run by the service's pump on the main thread once per frame.
    //
    // A requester claims the slot with its request kind and arguments and gets a ticket; it then
    // polls every 5 ms for the result of that ticket. The pump takes the request over (state
    // Executing), runs it outside the lock and stores its result with the ticket it served, and
    // the state is Idle again. The slot stays held until that requester has taken its result or
    // given up, so a second requester can never claim it in between: it cannot clear or take a
    // result that is not its own. State, ticket, arguments and result are guarded by one lock.
    public sealed class RequestSlot
    {
        public const int Idle = 0;
        public const int Executing = 1;
        // Requesters poll every 5 ms.
        public const int PollMilliseconds = 5;

        // What a requester that gives up does to its request.
        public enum OnTimeout
        {
            // The request is withdrawn: the state is idle again and the slot free. A request the
            // pump is already running finishes, and its result is dropped.
            Withdraw,
            // The request stays posted (the pump still runs it later and drops its result); the
            // slot is free once the pump is done with it.
            LeavePosted,
        }

        // Tests: where a requester is when it calls Looking.
        internal const int LookClaim = 0;
        internal const int LookPoll = 1;

        readonly object guard = new object();
        readonly int firstKind, lastKind;
        readonly Func<int, object, object> run;
        readonly Func<Exception, object, object> failed;
        // 0 idle, 1 executing, else the posted request's kind.
        int state;
        // The request holding the slot (0: none, the slot is free when also idle), its
        // arguments, and whether its requester gave up.
        long ticket;
        object arguments;
        bool abandoned;
        // The pump stored the result of ticket; it waits for its requester.
        bool served;
        object result;
        long lastTicket;

        // Tests: called on a requester's thread before each look at the slot (LookClaim before a
        // claim's look, LookPoll before a poll's), outside the lock, so that a test can hold a
        // requester at a chosen point. Null outside tests.
        internal Action<int> Looking;

        // The pump serves the request kinds firstKind to lastKind (2 and up): run (kind,
        // arguments) performs one on the main thread and answers its result; failed (exception,
        // arguments) logs a request that threw and answers the result its requester gets then.
        public RequestSlot(int firstKind, int lastKind, Func<int, object, object> run, Func<Exception, object, object> failed)
        {
            this.firstKind = firstKind;
            this.lastKind = lastKind;
            this.run = run;
            this.failed = failed;
        }

        // The main thread is the one named ScriptHost.MainThreadName.
        public static bool OnMainThread()
        {
            return Thread.CurrentThread.Name == ScriptHost.MainThreadName;
        }

        // 0 idle, 1 executing, or the posted request's kind. A served result that its requester
        // has not taken yet leaves the state idle and the slot held.
        public int State
        {
            get { lock (guard) return state; }
        }

        // Claims the slot with kind and arguments, waiting up to waitPolls polls of 5 ms while it
        // is held (0: refused at once). The ticket, or 0 when it stayed held: pending is then the
        // arguments of the request holding it.
        public long Claim(int kind, object requestArguments, int waitPolls, out object pending)
        {
            for (int poll = 0; ; poll++)
            {
                Look(LookClaim);
                lock (guard)
                {
                    if (state == Idle && ticket == 0)
                    {
                        ticket = ++lastTicket;
                        arguments = requestArguments;
                        abandoned = false;
                        served = false;
                        result = null;
                        state = kind;
                        pending = null;
                        return ticket;
                    }
                    if (poll >= waitPolls)
                    {
                        pending = arguments;
                        return 0;
                    }
                }
                Thread.Sleep(PollMilliseconds);
            }
        }

        // Polls every 5 ms, at most polls times, for the result of the claim's ticket: true with
        // it (and the slot free for the next claim) once the pump has served it; polled is the
        // number of polls. After the last poll, false: the requester gives up as onTimeout says
        // (in the same look, so a result served by then is taken, never lost).
        public bool Await(long claim, int polls, OnTimeout onTimeout, out object taken, out int polled)
        {
            for (polled = 1; polled <= polls; polled++)
            {
                Thread.Sleep(PollMilliseconds);
                Look(LookPoll);
                lock (guard)
                {
                    if (ticket == claim && served)
                    {
                        taken = result;
                        Free();
                        return true;
                    }
                    if (ticket != claim)
                        break; // taken away by a reset (tests)
                    if (polled < polls)
                        continue;
                    if (onTimeout == OnTimeout.Withdraw)
                        Free();
                    else
                        abandoned = true;
                }
            }
            polled = Math.Min(polled, polls);
            taken = null;
            return false;
        }

        // The service's pump, on the main thread: runs a posted request of the served kinds, if
        // there is one. The state becomes Executing, run runs outside the lock, and its answer
        // is stored for the requester that posted it with the state idle again. A request that
        // throws answers what failed answers (and is logged by it), so the slot never stays
        // executing. The answer to a requester that gave up is dropped, and so is one to a
        // request withdrawn while it ran (the slot may hold a new claim by then).
        public void Pump()
        {
            int kind;
            object posted;
            long serving;
            lock (guard)
            {
                kind = state;
                if (kind < firstKind || kind > lastKind)
                    return;
                state = Executing;
                posted = arguments;
                serving = ticket;
            }
            object answer;
            try
            {
                answer = run(kind, posted);
            }
            catch (Exception failure)
            {
                answer = failed(failure, posted);
            }
            lock (guard)
            {
                if (ticket != serving)
                    return;
                if (abandoned)
                {
                    Free();
                    return;
                }
                result = answer;
                served = true;
                state = Idle;
            }
        }

        // Tests: a free, idle slot.
        internal void Reset()
        {
            lock (guard)
                Free();
        }

        // Tests: holds the slot with an executing request of those arguments, as while the pump
        // runs it, until Reset.
        internal void HoldExecuting(object requestArguments)
        {
            lock (guard)
            {
                ticket = ++lastTicket;
                arguments = requestArguments;
                abandoned = false;
                served = false;
                result = null;
                state = Executing;
            }
        }

        // Under the lock.
        void Free()
        {
            state = Idle;
            ticket = 0;
            arguments = null;
            abandoned = false;
            served = false;
            result = null;
        }

        void Look(int where)
        {
            Action<int> looking = Looking;
            if (looking != null)
                looking(where);
        }
    }
}
