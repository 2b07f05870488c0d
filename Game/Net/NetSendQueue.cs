using System.Collections.Generic;

namespace Game.Net
{
    // Requests waiting to be written, oldest first. Filled on the main thread, drained by the
    // current connection's send thread; every operation holds the queue's lock for the list
    // operation only, never while a frame is written. One message at a time is out of the list
    // (taken, being written): until it is done or put back no send thread takes the next, so a
    // request that a closing connection could not write goes out first on the next one.
    public class NetSendQueue
    {
        readonly List<NetMessage> messages = new List<NetMessage>();
        NetMessage taken;

        public void Enqueue(NetMessage message)
        {
            lock (messages)
                messages.Add(message);
        }

        public int Count
        {
            get
            {
                lock (messages)
                    return messages.Count + (taken != null ? 1 : 0);
            }
        }

        // The oldest message, out of the list until Done or PutBack; null when the list is empty,
        // a message is already out, or the connection asking is closed.
        internal NetMessage Take(NetConnection asking)
        {
            lock (messages)
            {
                if (taken != null || messages.Count == 0 || !asking.IsLive)
                    return null;
                taken = messages[0];
                messages.RemoveAt(0);
                return taken;
            }
        }

        // The taken message was written (or given up after a failure on a live connection).
        internal void Done(NetMessage message)
        {
            lock (messages)
                if (taken == message)
                    taken = null;
        }

        // Drops every waiting message: the controller before a new login (requests left by an
        // attempt that never connected), tests before each case.
        internal void Clear()
        {
            lock (messages)
            {
                messages.Clear();
                taken = null;
            }
        }

        // The taken message goes back to the front: its connection closed before writing it.
        internal void PutBack(NetMessage message)
        {
            lock (messages)
            {
                if (taken != message)
                    return;
                taken = null;
                messages.Insert(0, message);
            }
        }
    }
}
