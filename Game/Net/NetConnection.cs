using System;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Threading;
using MirelEngine;

namespace Game.Net
{
    // One connection attempt and, once open, the connection: its socket, its key and its four
    // threads (connect, timeout, send, receive). Its threads act on this object only and reach
    // the transport through calls that check it is still the current connection, so nothing
    // of a closed connection writes to, closes or reports for a newer one.
    sealed class NetConnection
    {
        readonly NetTransport transport;
        readonly string host;
        readonly int port;
        // Tick count (NetTransport.Now) when the attempt started; the timeout counts from it.
        readonly long attemptStart;
        // Pause of the receive thread after each frame.
        readonly int receivePause;
        // The time-out in force when the attempt started.
        readonly int timeout = NetTransport.ConnectTimeoutMilliseconds;
        // The stall limit in force when the attempt started.
        readonly int stallTimeout = NetTransport.StallTimeoutMilliseconds;
        // Set by ReadFrame when the server stalled inside a frame.
        bool stalled;

        // Guards socket and stream against Shutdown from another thread.
        readonly object socketLock = new object();
        TcpClient socket;
        // The reader; the writer buffers a whole frame and is flushed after each one.
        Stream stream;
        Stream writer;

        // The four flags, read and written with Volatile or Interlocked. connected: being opened
        // or open; connecting: being opened; scrambling: the key is installed (written after
        // the key, read before it: the key is published with it); ended: Shutdown has run.
        int connected = 1;
        int connecting = 1;
        int timedOut;
        int scrambling;
        int ended;
        // The chained key; null until the first key frame, replaced whole by a later one.
        NetKey key;
        // Used only by the thread that writes frames (the connect thread writes only the plain
        // key request, before the send thread starts).
        int sendIndex;
        // Used only by the receive thread.
        int receiveIndex;
        readonly byte[] receiveHeader = new byte[3];
        // Tick count when the socket opened.
        long connectTime;
        // Set once the key is installed or the connection ended: releases the timeout thread.
        readonly ManualResetEvent settled = new ManualResetEvent(false);

        internal NetConnection(NetTransport transport, string host, int port)
        {
            this.transport = transport;
            this.host = host;
            this.port = port;
            attemptStart = NetTransport.Now;
            receivePause = 5;
        }

        // A connection whose socket is the given stream, open and waiting for its key.
        internal static NetConnection OverStream(NetTransport transport, Stream serverBytes)
        {
            NetConnection connection = new NetConnection(transport, "stream", 0, serverBytes);
            return connection;
        }

        NetConnection(NetTransport transport, string host, int port, Stream serverBytes)
        {
            this.transport = transport;
            this.host = host;
            this.port = port;
            attemptStart = NetTransport.Now;
            receivePause = 0;
            stream = serverBytes;
            connecting = 0;
            connectTime = attemptStart;
        }

        internal bool IsLive
        {
            get { return Volatile.Read(ref ended) == 0 && Volatile.Read(ref connected) == 1; }
        }

        internal void Start()
        {
            StartThread(ConnectThread, "NetConnect");
        }

        static void StartThread(ThreadStart body, string name)
        {
            Thread thread = new Thread(body);
            thread.IsBackground = true;
            thread.Name = name;
            thread.Start();
        }

        // ---- Connect and timeout threads ----

        void ConnectThread()
        {
            StartThread(TimeoutThread, "NetConnectTimeout");
            try
            {
                OpenSocket();
            }
            catch (Exception failure)
            {
                // The timeout reports the failure, once, at the attempt's deadline.
                if (IsLive)
                    Debug.Log("Could not connect to the game server: " + failure.Message);
                return;
            }
            if (!transport.Queue(this, NetTransport.Kind.Connected, null))
                return;
            StartThread(SendLoop, "NetSend");
            StartThread(ReceiveLoop, "NetReceive");
        }

        void OpenSocket()
        {
            TcpClient client = new TcpClient(AddressFamily.InterNetwork);
            lock (socketLock)
            {
                if (!IsLive)
                {
                    client.Close();
                    throw new ObjectDisposedException("connection", "closed before it opened");
                }
                socket = client;
            }
            client.NoDelay = true;
            client.Connect(Resolve(host), port);
            lock (socketLock)
            {
                if (!IsLive)
                    throw new ObjectDisposedException("connection", "closed while it opened");
                stream = client.GetStream();
                writer = new BufferedStream(stream, 3 + NetTransport.MaxBodyLength + 1);
            }
            connectTime = NetTransport.Now;
            Volatile.Write(ref connecting, 0);
            // Unscrambled: the three bytes E5 00 00.
            WriteFrame(new NetMessage(NetTransport.KeyCommand));
        }

        // A literal address as it is; a name through the resolver (its first IPv4 address).
        static IPAddress Resolve(string host)
        {
            IPAddress address;
            if (IPAddress.TryParse(host, out address))
                return address;
            foreach (IPAddress candidate in Dns.GetHostAddresses(host))
                if (candidate.AddressFamily == AddressFamily.InterNetwork)
                    return candidate;
            throw new SocketException((int)SocketError.HostNotFound);
        }

        // No usable key by the deadline (no connection, no key frame, or a count that installs
        // no key): the attempt ends and reports a failed connect, instead of holding every request
        // back for ever.
        void TimeoutThread()
        {
            // One millisecond more: the tick counts are whole milliseconds, so the attempt may
            // have started up to one before its count says; the deadline is never early.
            long wait = attemptStart + timeout + 1 - NetTransport.Now;
            if (wait > 0)
                settled.WaitOne((int)Math.Min(wait, int.MaxValue));
            if (Volatile.Read(ref scrambling) == 1 || !IsLive)
                return;
            Volatile.Write(ref timedOut, 1);
            bool opening = Volatile.Read(ref connecting) == 1;
            if (transport.End(this, NetTransport.Kind.ConnectFailed))
                Debug.Log(opening ? "No connection to the game server within " + timeout + " ms"
                                  : "No key from the game server within " + timeout + " ms");
        }

        // ---- Send thread ----

        void SendLoop()
        {
            NetSendQueue queue = transport.SendQueue;
            try
            {
                while (IsLive)
                {
                    if (Volatile.Read(ref scrambling) == 1)
                    {
                        NetMessage message;
                        while ((message = queue.Take(this)) != null)
                        {
                            if (WriteFrame(message) || IsLive)
                                queue.Done(message);
                            else
                            {
                                queue.PutBack(message);
                                break;
                            }
                        }
                    }
                    try
                    {
                        Thread.Sleep(10);
                    }
                    catch (Exception failure)
                    {
                        DebugLog.LogException(failure);
                    }
                }
            }
            catch (Exception failure)
            {
                Debug.Log("The game server's send loop ended: " + failure.Message);
            }
        }

        // The frame, scrambled once the key is in, written in one piece and flushed; false (the
        // frame given up, with a log line) on a failure.
        bool WriteFrame(NetMessage message)
        {
            try
            {
                sbyte[] body = message.GetBodyBytes();
                int length = body.Length;
                byte[] frame;
                if (Volatile.Read(ref scrambling) == 1)
                    frame = NetTransport.EncodeFrame(message.Command, body, Volatile.Read(ref key), ref sendIndex);
                else
                {
                    int plain = 0;
                    frame = NetTransport.EncodeFrame(message.Command, body, null, ref plain);
                }
                Stream output;
                lock (socketLock)
                    output = writer;
                if (output == null)
                    throw new ObjectDisposedException("connection", "closed");
                output.Write(frame, 0, frame.Length);
                transport.AddSent(length + 5);
                output.Flush();
                return true;
            }
            catch (Exception failure)
            {
                if (IsLive)
                    Debug.Log("A request to the game server was given up: " + failure.Message);
                return false;
            }
        }

        // ---- Receive thread ----

        internal void ReceiveLoop()
        {
            try
            {
                while (IsLive)
                {
                    NetMessage message = ReadFrame();
                    if (message == null)
                        break;
                    try
                    {
                        if (message.Command == NetTransport.KeyCommand)
                        {
                            if (!ApplyKey(message))
                                return;
                        }
                        else
                            transport.OnMessageReceived(this, message);
                    }
                    catch (Exception)
                    {
                        // A failure with one message leaves the others to come.
                    }
                    if (receivePause > 0)
                        Thread.Sleep(receivePause);
                }
            }
            catch (Exception failure)
            {
                if (IsLive)
                    Debug.Log("The game server's receive loop ended: " + failure.Message);
            }
            long elapsed = NetTransport.Now - connectTime;
            // Nothing is reported when the game (or the timeout) ended the connection itself. A
            // stall is a loss however soon it came: the server was there and stopped.
            transport.End(this, stalled || elapsed > NetTransport.LostAfterMilliseconds ? NetTransport.Kind.ConnectionLost
                                                                                        : NetTransport.Kind.ConnectFailed);
        }

        // One frame, or null when the stream ended (between frames, or inside one: that frame is
        // dropped with a log line).
        NetMessage ReadFrame()
        {
            Stream input;
            lock (socketLock)
                input = stream;
            if (input == null)
                return null;
            bool scrambled = Volatile.Read(ref scrambling) == 1;
            byte[] header = receiveHeader;
            // Between frames the server may be silent as long as it likes; once a frame has
            // begun, each further byte must come within the stall limit.
            int got = input.Read(header, 0, 3);
            if (got > 0)
                got += ReadWithinStallLimit(input, header, got, 3 - got);
            if (got < 3)
            {
                if (stalled)
                    Debug.LogError("The game server stalled inside a frame: no byte for " + stallTimeout + " ms after " + got +
                                   " of its 3 header bytes; the connection is closed as lost");
                else if (got > 0 && IsLive)
                    Debug.Log("A frame from the game server was dropped: the stream ended after " + got + " of its 3 header bytes");
                return null;
            }
            if (scrambled)
                key.Scramble(header, 0, 3, ref receiveIndex);
            int length = (header[1] << 8) | header[2];
            // The message's own signed array, filled through its unsigned view (the runtime lets
            // an sbyte[] be used as a byte[]): no second copy.
            sbyte[] signedBody = new sbyte[length];
            byte[] body = (byte[])(object)signedBody;
            got = ReadWithinStallLimit(input, body, 0, length);
            if (got < length)
            {
                if (stalled)
                    Debug.LogError("The game server stalled inside a frame: no byte for " + stallTimeout + " ms after " + got + " of the " +
                                   length + " body bytes of command " + (sbyte)header[0] + "; the connection is closed as lost");
                else if (IsLive)
                    Debug.Log("A frame from the game server was dropped: command " + (sbyte)header[0] + " declared " + length +
                              " body bytes, the stream ended after " + got);
                return null;
            }
            transport.AddReceived(length + 5);
            if (scrambled)
                key.Scramble(body, 0, length, ref receiveIndex);
            return new NetMessage((sbyte)header[0], signedBody);
        }

        // Reads count bytes from offset until they have arrived, the stream ends or (on a socket)
        // no byte comes within the stall limit, which sets `stalled`; the number read.
        int ReadWithinStallLimit(Stream input, byte[] target, int offset, int count)
        {
            Socket client;
            lock (socketLock)
                client = socket != null ? socket.Client : null;
            int got = 0;
            while (got < count)
            {
                if (client != null && !client.Poll(StallMicroseconds, SelectMode.SelectRead))
                {
                    stalled = IsLive;
                    break;
                }
                int n = input.Read(target, offset + got, count - got);
                if (n <= 0)
                    break;
                got += n;
            }
            return got;
        }

        int StallMicroseconds
        {
            get { return stallTimeout >= int.MaxValue / 1000 ? int.MaxValue : Math.Max(1, stallTimeout) * 1000; }
        }

        // A key frame: the count byte, then count bytes (missing ones read as 0), chained so that
        // each entry is the XOR of the bytes up to it. A count of 0 or less installs no key: the
        // connection ends, as a failed connect when it had no key yet, as a lost one when a later
        // key frame of a keyed connection holds no key. False when the connection ended here.
        bool ApplyKey(NetMessage message)
        {
            ByteReader reader = message.GetReader();
            int count = reader.ReadByte();
            if (count <= 0)
            {
                bool keyed = Volatile.Read(ref scrambling) == 1;
                // The line comes before the outcome is queued, so that it is in the log when the
                // game hears of it.
                if (IsLive)
                    Debug.LogError("The game server sent a key of count " + count + ": no key to scramble with, the connection is closed");
                transport.End(this, keyed ? NetTransport.Kind.ConnectionLost : NetTransport.Kind.ConnectFailed);
                return false;
            }
            sbyte[] chained = new sbyte[count];
            for (int i = 0; i < count; i++)
                chained[i] = reader.ReadByte();
            for (int i = 1; i < count; i++)
                chained[i] = (sbyte)(chained[i] ^ chained[i - 1]);
            Volatile.Write(ref key, new NetKey(chained));
            Volatile.Write(ref scrambling, 1);
            settled.Set();
            return true;
        }

        // ---- Any thread ----

        // Closes the socket (which releases the threads blocked on it); the loops end at their
        // next look at the flags. Runs once.
        internal void Shutdown()
        {
            if (Interlocked.Exchange(ref ended, 1) == 1)
                return;
            Volatile.Write(ref connected, 0);
            Volatile.Write(ref connecting, 0);
            lock (socketLock)
            {
                try
                {
                    if (socket != null && socket.Client != null && socket.Connected)
                        socket.Client.Shutdown(SocketShutdown.Both);
                }
                catch (Exception)
                {
                }
                try
                {
                    if (stream != null)
                        stream.Close();
                    if (socket != null)
                        socket.Close();
                }
                catch (Exception)
                {
                }
                stream = null;
                writer = null;
                socket = null;
            }
            settled.Set();
        }
    }
}
