using System;
using System.Collections.Generic;
using Stopwatch = System.Diagnostics.Stopwatch;
using System.IO;
using System.Threading;
using Game.Foundation;
using MirelEngine;

namespace Game.Net
{
    // The game's one connection to its server (GetInstance). Every frame, both ways, is
    // command (1 byte) | body length (2 bytes, big-endian) | body; once the server has sent its
    // key every byte is XORed with the key, each direction from its own position.
    //
    // Threads: each attempt (NetConnection) owns its connect, timeout, send and receive threads;
    // a closed one never writes, closes or reports for a newer one. Those threads never call the
    // listener: received messages and connection outcomes are items of the incoming queue,
    // which the main thread drains one item per frame (ProcessQueuedMessage), so that outcomes
    // reach the game after the messages before them.
    public class NetTransport : INetTransport
    {
        public const sbyte KeyCommand = -27;
        // A frame's length field holds 16 bits; a longer body is refused, not cut.
        public const int MaxBodyLength = 65535;
        // Time an attempt has to open its socket and receive a usable key, counted from its
        // start. Test-only switch: the game never changes it; tests shorten it.
        public static int ConnectTimeoutMilliseconds = 20000;
        // A connection that ends within this time of opening counts as a failed connect.
        internal const int LostAfterMilliseconds = 500;
        // Once a frame has begun, the time its next bytes may take to come: a server that stalls
        // inside a frame longer than this without sending a byte has lost the connection.
        // Test-only switch, as the time-out above.
        public static int StallTimeoutMilliseconds = 20000;
        // The most the incoming queue holds for the main thread, which takes one message a
        // frame: a server that sends faster for long has its connection ended as lost (with a
        // log line) instead of growing the game's memory without end. Bodies count their length
        // plus a message's own size. Test-only switches.
        public static int MaxIncomingMessages = 8192;
        public static int MaxIncomingBytes = 32 * 1024 * 1024;
        internal const int MessageOverhead = 64;

        internal enum Kind { Message, Connected, ConnectFailed, ConnectionLost }

        sealed class Incoming
        {
            public readonly Kind Kind;
            public readonly NetMessage Message;
            // The connection that queued it, and the bytes it counts in the queue's bound.
            public readonly NetConnection From;
            public readonly int Size;

            public Incoming(Kind kind, NetMessage message, NetConnection from)
            {
                Kind = kind;
                Message = message;
                From = from;
                Size = message == null || message.GetReader() == null ? 0 : MessageOverhead + message.GetReader().Available();
            }
        }

        static NetTransport instance;
        static readonly object instanceLock = new object();
        static readonly Stopwatch clock = Stopwatch.StartNew();

        // Set at start by the game behaviour; read by the main thread only.
        NetListener listener;
        readonly NetSendQueue sendQueue = new NetSendQueue();
        // Filled by the connections' threads, drained one item per frame on the main thread.
        // Its lock also guards `current`, so that only the current connection queues items and
        // its end (with its outcome) is one step.
        readonly Queue<Incoming> incoming = new Queue<Incoming>();
        // The messages in `incoming` and their sizes (Incoming.Size), guarded by its lock.
        int incomingMessages;
        long incomingBytes;
        // The attempt or connection being opened or open; null when idle.
        NetConnection current;
        // Bytes sent and received, never reset; signed 32-bit, wrapping after 2 GiB.
        int sentBytes;
        int receivedBytes;
        // "<KiB>.<tenths> KB" of the traffic so far; written by the receive thread.
        // Sent plus received bytes at the last receive (the traffic text's total), and whether
        // anything was received; the text itself is made when it is read.
        int trafficTotal;
        int trafficReceived;
        // The last text made, with its total (read and made on the painter's thread).
        sealed class TrafficCache
        {
            public readonly int Total;
            public readonly string Text;

            public TrafficCache(int total, string text)
            {
                Total = total;
                Text = text;
            }
        }
        TrafficCache trafficCache;

        public static NetTransport GetInstance()
        {
            lock (instanceLock)
            {
                if (instance == null)
                    instance = new NetTransport();
                return instance;
            }
        }

        // The game uses the shared transport; tests make their own.
        public NetTransport()
        {
        }

        internal static long Now
        {
            get { return clock.ElapsedMilliseconds; }
        }

        internal NetSendQueue SendQueue
        {
            get { return sendQueue; }
        }

        public bool IsConnected()
        {
            lock (incoming)
                return current != null;
        }

        public void SetListener(NetListener newListener)
        {
            listener = newListener;
        }

        // Does nothing while a connection is being opened or is open.
        public void Connect(string host, int port)
        {
            NetConnection attempt;
            lock (incoming)
            {
                if (current != null)
                    return;
                attempt = new NetConnection(this, host, port);
                current = attempt;
            }
            Debug.Log("Connecting to the game server");
            Debug.Log("Game server host: " + host);
            Debug.Log("Game server port: " + port);
            attempt.Start();
        }

        // Queues the message for the current or the next connection; returns at once. A body
        // longer than a frame can declare is refused with an error line.
        public void Send(NetMessage message)
        {
            if (message == null)
            {
                Debug.LogError("NetTransport.Send: no message given");
                return;
            }
            int length = message.GetBodyBytes().Length;
            if (length > MaxBodyLength)
            {
                Debug.LogError("NetTransport.Send: refused request " + message.Command + ": its body of " + length +
                               " bytes is longer than a frame can hold (" + MaxBodyLength + ")");
                return;
            }
            sendQueue.Enqueue(message);
        }

        // Ends the connection and drops every queued item (messages and outcomes); the listener
        // hears nothing of it.
        public void Disconnect()
        {
            Close();
            lock (incoming)
            {
                incoming.Clear();
                incomingMessages = 0;
                incomingBytes = 0;
            }
        }

        // Ends the connection without telling the listener.
        public void Close()
        {
            NetConnection ending;
            lock (incoming)
            {
                ending = current;
                current = null;
            }
            if (ending != null)
                ending.Shutdown();
        }

        // Main thread, once per frame: hands the oldest queued item to the listener.
        public void ProcessQueuedMessage()
        {
            if (!OnMainThread())
                return;
            Incoming item;
            lock (incoming)
            {
                if (incoming.Count == 0)
                    return;
                item = incoming.Dequeue();
                if (item.Message != null)
                {
                    incomingMessages--;
                    incomingBytes -= item.Size;
                }
            }
            NetListener target = listener;
            if (target == null)
                return;
            try
            {
                switch (item.Kind)
                {
                case Kind.Message: target.OnMessage(item.Message); break;
                case Kind.Connected: target.OnConnected(); break;
                case Kind.ConnectFailed: target.OnConnectFailed(); break;
                case Kind.ConnectionLost: target.OnConnectionLost(); break;
                }
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        public int SentBytes
        {
            get { return Volatile.Read(ref sentBytes); }
        }

        public int ReceivedBytes
        {
            get { return Volatile.Read(ref receivedBytes); }
        }

        // The traffic shown by the screens' frame painter.
        public string TrafficText
        {
            get
            {
                if (Volatile.Read(ref trafficReceived) == 0)
                    return "";
                int total = Volatile.Read(ref trafficTotal);
                TrafficCache cache = Volatile.Read(ref trafficCache);
                if (cache == null || cache.Total != total)
                    Volatile.Write(ref trafficCache, cache = new TrafficCache(total, FormatTraffic(total)));
                return cache.Text;
            }
        }

        // Items waiting for the main thread.
        public int IncomingCount
        {
            get
            {
                lock (incoming)
                    return incoming.Count;
            }
        }

        public int SendQueueCount
        {
            get { return sendQueue.Count; }
        }

        // For tests and diagnostics: waits until at least count items are queued for the main
        // thread; false after the time-out.
        public bool WaitForIncoming(int count, int milliseconds)
        {
            long deadline = Now + milliseconds;
            lock (incoming)
            {
                while (incoming.Count < count)
                {
                    long left = deadline - Now;
                    if (left <= 0)
                        return false;
                    Monitor.Wait(incoming, (int)Math.Min(left, int.MaxValue));
                }
                return true;
            }
        }

        // Runs the receive path over a stream of server bytes on this thread, as a connection
        // that has just sent its key request, until the stream ends; what it received is then
        // queued as from a socket. For the fuzz target; refused while a connection is open.
        public void ReceiveFrom(Stream serverBytes)
        {
            NetConnection reader = NetConnection.OverStream(this, serverBytes);
            lock (incoming)
            {
                if (current != null)
                    throw new InvalidOperationException("ReceiveFrom while a connection is open");
                current = reader;
            }
            reader.ReceiveLoop();
        }

        // "total / 1024" "." "(total modulo 1024) / 102" " KB", integer divisions: 2047 bytes give
        // 1.10 KB, 1126 bytes 1.1 KB.
        public static string FormatTraffic(int total)
        {
            return total / 1024 + "." + (total % 1024) / 102 + " KB";
        }

        // A frame's bytes: command, length (high byte, low byte), body; with a key each byte is
        // scrambled from entry index on. Used by the send thread (and the benchmark).
        public static byte[] EncodeFrame(sbyte command, sbyte[] body, NetKey key, ref int index)
        {
            int length = body.Length;
            byte[] frame = new byte[3 + length];
            frame[0] = (byte)command;
            frame[1] = (byte)(length >> 8);
            frame[2] = (byte)length;
            Buffer.BlockCopy(body, 0, frame, 3, length);
            if (key != null)
                key.Scramble(frame, 0, frame.Length, ref index);
            return frame;
        }

        // Whether this thread's name is the main thread's. The runtime makes a new string for
        // every read of a thread's name, so each thread keeps its answer for the main-thread
        // name it was last asked about (the receive thread asks once per message).
        [ThreadStatic] static string answeredFor;
        [ThreadStatic] static bool answer;

        static bool OnMainThread()
        {
            string mainName = ScriptHost.MainThreadName;
            if (answeredFor == null || !ReferenceEquals(answeredFor, mainName))
            {
                string name = Thread.CurrentThread.Name;
                answer = name != null && name == mainName;
                answeredFor = mainName;
            }
            return answer;
        }

        // ---- Called by the connections' threads ----

        internal void AddSent(int count)
        {
            Interlocked.Add(ref sentBytes, count);
        }

        internal void AddReceived(int count)
        {
            int received = Interlocked.Add(ref receivedBytes, count);
            Volatile.Write(ref trafficTotal, unchecked(received + Volatile.Read(ref sentBytes)));
            Volatile.Write(ref trafficReceived, 1);
        }

        // A received message: dispatched at once on the main thread, otherwise queued, and only
        // while `from` is the current connection.
        internal void OnMessageReceived(NetConnection from, NetMessage message)
        {
            if (OnMainThread())
            {
                lock (incoming)
                    if (current != from)
                        return;
                if (listener != null)
                    listener.OnMessage(message);
                return;
            }
            Queue(from, Kind.Message, message);
        }

        internal bool Queue(NetConnection from, Kind kind, NetMessage message)
        {
            Incoming item = new Incoming(kind, message, from);
            int count;
            long bytes;
            lock (incoming)
            {
                if (current != from)
                    return false;
                if (message == null || (incomingMessages < MaxIncomingMessages && incomingBytes + item.Size <= MaxIncomingBytes))
                {
                    incoming.Enqueue(item);
                    if (message != null)
                    {
                        incomingMessages++;
                        incomingBytes += item.Size;
                    }
                    Monitor.PulseAll(incoming);
                    return true;
                }
                // Over the bound: this connection's waiting messages are dropped (the game would
                // take minutes to reach its outcome through them) and it ends as lost.
                count = incomingMessages;
                bytes = incomingBytes;
                DropMessagesOf(from);
                current = null;
                incoming.Enqueue(new Incoming(Kind.ConnectionLost, null, from));
                Monitor.PulseAll(incoming);
            }
            Debug.LogError("The game server sent more than the game can take in: " + count + " messages of " + bytes +
                           " bytes were waiting (at most " + MaxIncomingMessages + " and " + MaxIncomingBytes +
                           " bytes); the connection is closed as lost");
            from.Shutdown();
            return false;
        }

        // Removes the messages that `from` queued, keeping the order of everything else. Holds
        // the queue's lock.
        void DropMessagesOf(NetConnection from)
        {
            int left = incoming.Count;
            for (int i = 0; i < left; i++)
            {
                Incoming item = incoming.Dequeue();
                if (item.Message != null && item.From == from)
                {
                    incomingMessages--;
                    incomingBytes -= item.Size;
                    continue;
                }
                incoming.Enqueue(item);
            }
        }

        // Ends `from` if it is still the current connection, queueing its outcome in the same
        // step; false (nothing done) for a connection the game or another thread already ended,
        // so an attempt reports once.
        internal bool End(NetConnection from, Kind outcome)
        {
            lock (incoming)
            {
                if (current != from)
                    return false;
                current = null;
                incoming.Enqueue(new Incoming(outcome, null, from));
                Monitor.PulseAll(incoming);
            }
            from.Shutdown();
            return true;
        }
    }
}
