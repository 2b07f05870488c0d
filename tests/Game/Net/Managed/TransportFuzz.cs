using System;
using System.Collections.Generic;
using System.IO;
using System.Threading;
using Game.Foundation;
using Game.Net;

namespace GameTests
{
    // Fuzz target of the transport's receive path (mirel-managed-fuzz TransportFuzz): the input is
    // what a server sends on a new connection, read by the real receive loop
    // (NetTransport.ReceiveFrom) and dispatched on this thread. A reading of the frame format of
    // its own (plain frames until a -27 frame with a positive count installs the chained key; a
    // count of 0 or less, the end of the bytes or a frame cut short end the connection) says
    // which messages must come out; they must come out intact and in order, followed by exactly
    // one outcome (a lost connection when a later key frame holds no key), and the
    // received-bytes counter must count every whole frame read.
    public class TransportFuzz : NetListener
    {
        readonly List<string> items = new List<string>();

        public static int Run(sbyte[] input)
        {
            if (Thread.CurrentThread.Name == null)
                Thread.CurrentThread.Name = "FuzzMain";
            byte[] bytes = new byte[input.Length];
            Buffer.BlockCopy(input, 0, bytes, 0, input.Length);

            List<string> expected = new List<string>();
            int expectedReceived = 0;
            int keys = 0;
            bool keyedEmptyKey = Expect(bytes, expected, ref expectedReceived, ref keys);

            NetTransport transport = new NetTransport();
            TransportFuzz listener = new TransportFuzz();
            transport.SetListener(listener);
            ScriptHost.MainThreadName = "not this thread";   // the receive path queues
            transport.ReceiveFrom(new MemoryStream(bytes, false));
            ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            int queued = transport.IncomingCount;
            for (int i = 0; i < queued; i++)
                transport.ProcessQueuedMessage();
            if (transport.IncomingCount != 0 || transport.IsConnected())
                throw new Exception("Items left or still connected after the stream ended");
            if (listener.items.Count != expected.Count + 1)
                throw new Exception(listener.items.Count + " items for " + expected.Count + " messages and one outcome: " + string.Join(" | ", listener.items.ToArray()) + " EXPECTED " + string.Join(" | ", expected.ToArray()));
            for (int i = 0; i < expected.Count; i++)
                if (listener.items[i] != expected[i])
                    throw new Exception("Item " + i + " is " + listener.items[i] + ", expected " + expected[i]);
            string last = listener.items[expected.Count];
            if (last != "failed" && last != "lost")
                throw new Exception("The last item is " + last);
            if (keyedEmptyKey && last != "lost")
                throw new Exception("A later key frame without a key ended the keyed connection as " + last);
            if (transport.ReceivedBytes != expectedReceived)
                throw new Exception("Received " + transport.ReceivedBytes + " bytes counted, expected " + expectedReceived);
            return Math.Min(expected.Count, 15) * 8 + Math.Min(keys, 3) * 2 + (last == "lost" ? 1 : 0);
        }

        // True when the stream ends at a key frame without a key after a key was installed.
        static bool Expect(byte[] bytes, List<string> messages, ref int received, ref int keys)
        {
            byte[] key = null;
            int index = 0;
            int at = 0;
            while (bytes.Length - at >= 3)
            {
                byte[] header = new byte[3];
                for (int i = 0; i < 3; i++)
                    header[i] = Plain(bytes[at++], key, ref index);
                int length = (header[1] << 8) | header[2];
                if (bytes.Length - at < length)
                    return false;
                byte[] body = new byte[length];
                for (int i = 0; i < length; i++)
                    body[i] = Plain(bytes[at++], key, ref index);
                received += length + 5;
                sbyte command = (sbyte)header[0];
                if (command == -27)
                {
                    int count = length > 0 ? (sbyte)body[0] : 0;
                    if (count <= 0)
                        return key != null;
                    byte[] next = new byte[count];
                    for (int i = 0; i < count; i++)
                        next[i] = (byte)((1 + i < length ? body[1 + i] : 0) ^ (i > 0 ? next[i - 1] : 0));
                    key = next;
                    keys++;
                    continue;
                }
                messages.Add(Describe(command, body));
            }
            return false;
        }

        static byte Plain(byte value, byte[] key, ref int index)
        {
            if (key == null)
                return value;
            // Past the end of a shorter later key the position wraps; after each use it wraps at
            // the key's length at once.
            index %= key.Length;
            byte plain = (byte)(value ^ key[index]);
            index = index + 1 == key.Length ? 0 : index + 1;
            return plain;
        }

        static string Describe(sbyte command, byte[] body)
        {
            return "message " + command + " " + BitConverter.ToString(body);
        }

        public void OnMessage(NetMessage message)
        {
            ByteReader reader = message.GetReader();
            byte[] body = new byte[reader.Available()];
            for (int i = 0; i < body.Length; i++)
                body[i] = (byte)reader.ReadByte();
            items.Add(Describe(message.Command, body));
        }

        public void OnConnectFailed() { items.Add("failed"); }
        public void OnConnectionLost() { items.Add("lost"); }
        public void OnConnected() { items.Add("connected"); }

        // A plain message, a key of three bytes and two scrambled frames; a key of count 0; a
        // frame cut short; a key longer than its bytes; a key of one byte 0x11, then a later key
        // frame of count 0 under it.
        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                new sbyte[] { 5, 0, 1, 9, -27, 0, 4, 3, 0x5A, 0x3C, -0x59, 0x12 ^ 0x5A, 0x00 ^ 0x66, 0x02 ^ -0x3F, 0x5A, 0x66 },
                new sbyte[] { -27, 0, 1, 0, 7, 0, 0 },
                new sbyte[] { 7, 0, 9, 1, 2 },
                new sbyte[] { -27, 0, 2, 5, 1, 3, 0, 0 },
                new sbyte[] { -27, 0, 2, 1, 0x11, -27 ^ 0x11, 0 ^ 0x11, 1 ^ 0x11, 0 ^ 0x11 },
            };
        }
    }
}
