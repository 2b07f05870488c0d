using System;
using System.IO;
using Game.Foundation;
using Game.Net;

namespace GameTests
{
    // What the transport benchmark (bench/GameNetBenchmark.cpp) runs: 1 MiB of frames (1024 bodies
    // of 1021 bytes) written with the transport's frame encoder under a three-byte key and read
    // back through its real receive path (NetTransport.ReceiveFrom: headers, bodies, unscrambling,
    // messages queued), against a plain copy of the same frames into a stream and out of it into
    // one array per body. Both answer a checksum of the bodies read.
    public static class TransportBenchProbe
    {
        public const int Frames = 1024;
        const int BodyLength = 1021;
        static readonly sbyte[] KeyBytes = { 0x5A, 0x3C, -0x59 };
        static sbyte[][] bodies;
        static NetKey chained;

        public static int Prepare()
        {
            bodies = new sbyte[Frames][];
            for (int i = 0; i < Frames; i++)
            {
                bodies[i] = new sbyte[BodyLength];
                for (int j = 0; j < BodyLength; j++)
                    bodies[i][j] = (sbyte)(i * 31 + j);
            }
            sbyte[] entries = new sbyte[KeyBytes.Length];
            for (int i = 0; i < KeyBytes.Length; i++)
                entries[i] = (sbyte)(KeyBytes[i] ^ (i > 0 ? entries[i - 1] : 0));
            chained = new NetKey(entries);
            if (System.Threading.Thread.CurrentThread.Name == null)
                System.Threading.Thread.CurrentThread.Name = "BenchMain";
            ScriptHost.MainThreadName = "not the benchmark's thread";
            int scrambled = Scrambled(), plain = Plain();
            return scrambled == plain && scrambled != 0 ? 1 : 0;
        }

        // Write and read back through the transport's own code.
        public static int Scrambled()
        {
            MemoryStream wire = new MemoryStream(Frames * (BodyLength + 3) + 16);
            wire.Write(new byte[] { 0xE5, 0, 4, 3, 0x5A, 0x3C, 0xA7 }, 0, 7);
            int index = 0;
            for (int i = 0; i < Frames; i++)
            {
                byte[] frame = NetTransport.EncodeFrame(1, bodies[i], chained, ref index);
                wire.Write(frame, 0, frame.Length);
            }
            wire.Position = 0;
            NetTransport transport = new NetTransport();
            Sink sink = new Sink();
            transport.SetListener(sink);
            transport.ReceiveFrom(wire);
            string main = ScriptHost.MainThreadName;
            ScriptHost.MainThreadName = System.Threading.Thread.CurrentThread.Name;
            int count = transport.IncomingCount;
            for (int i = 0; i < count; i++)
                transport.ProcessQueuedMessage();
            ScriptHost.MainThreadName = main;
            return sink.sum;
        }

        // The same frames copied in and out unchanged.
        public static int Plain()
        {
            MemoryStream wire = new MemoryStream(Frames * (BodyLength + 3) + 16);
            byte[] frame = new byte[3 + BodyLength];
            for (int i = 0; i < Frames; i++)
            {
                frame[0] = 1;
                frame[1] = (byte)(BodyLength >> 8);
                frame[2] = (byte)(BodyLength & 0xFF);
                Buffer.BlockCopy(bodies[i], 0, frame, 3, BodyLength);
                wire.Write(frame, 0, frame.Length);
            }
            wire.Position = 0;
            int sum = 0;
            byte[] header = new byte[3];
            for (int i = 0; i < Frames; i++)
            {
                wire.Read(header, 0, 3);
                int length = (header[1] << 8) | header[2];
                byte[] body = new byte[length];
                wire.Read(body, 0, length);
                sbyte[] signed = new sbyte[length];
                Buffer.BlockCopy(body, 0, signed, 0, length);
                sum = Sink.Add(sum, signed);
            }
            return sum;
        }

        sealed class Sink : NetListener
        {
            public int sum;

            public static int Add(int sum, sbyte[] body)
            {
                return sum * 31 + body.Length + body[0] + body[body.Length - 1];
            }

            public void OnMessage(NetMessage message)
            {
                ByteReader reader = message.GetReader();
                sbyte first = reader.ReadByte();
                int length = reader.Available() + 1;
                sbyte[] rest = new sbyte[length - 1];
                reader.ReadFully(rest);
                sum = sum * 31 + length + first + rest[rest.Length - 1];
            }

            public void OnConnectFailed() { }
            public void OnConnectionLost() { }
            public void OnConnected() { }
        }
    }
}
