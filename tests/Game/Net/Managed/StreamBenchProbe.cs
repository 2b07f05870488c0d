using System.IO;
using System.Net;
using System.Text;
using Game.Net;

namespace GameTests
{
    // What the game-network benchmark (bench/GameNetBenchmark.cpp) runs: 10,000 mixed fields
    // (byte, short, int, long, bool, short text in turn) written with ByteWriter and read back
    // with ByteReader, against the same big-endian fields through the class library's
    // BinaryWriter and BinaryReader over memory streams, each number byte-swapped
    // (IPAddress.HostToNetworkOrder) and each text as a 16-bit length and its UTF-8 bytes.
    // Both answer a checksum of what they read.
    public static class StreamBenchProbe
    {
        public const int Fields = 10000;
        static readonly string[] Texts = { "login", "caf\u00e9", "map 12", "" };

        // The two checksums agree and the two byte images are the same: 1; else 0.
        public static int Prepare()
        {
            MemoryStream memory = new MemoryStream();
            BinaryWriter binary = new BinaryWriter(memory);
            WriteBinary(binary);
            binary.Flush();
            ByteWriter writer = new ByteWriter();
            WriteStreams(writer);
            sbyte[] ours = writer.ToArray();
            byte[] theirs = memory.ToArray();
            if (ours.Length != theirs.Length)
                return 0;
            for (int i = 0; i < ours.Length; i++)
                if ((byte)ours[i] != theirs[i])
                    return 0;
            return StreamsRoundTrip() == BinaryRoundTrip() ? 1 : 0;
        }

        public static long StreamsRoundTrip()
        {
            ByteWriter writer = new ByteWriter();
            WriteStreams(writer);
            ByteReader reader = new ByteReader(writer.ToArray());
            long sum = 0;
            for (int i = 0; i < Fields; i++)
            {
                switch (i % 6)
                {
                case 0: sum += reader.ReadByte(); break;
                case 1: sum += reader.ReadShort(); break;
                case 2: sum += reader.ReadInt(); break;
                case 3: sum += reader.ReadLong(); break;
                case 4: sum += reader.ReadBool() ? 1 : 0; break;
                case 5: sum += reader.ReadString().Length; break;
                }
            }
            return sum;
        }

        public static long BinaryRoundTrip()
        {
            MemoryStream memory = new MemoryStream(2048);
            BinaryWriter writer = new BinaryWriter(memory);
            WriteBinary(writer);
            writer.Flush();
            BinaryReader reader = new BinaryReader(new MemoryStream(memory.ToArray()));
            long sum = 0;
            for (int i = 0; i < Fields; i++)
            {
                switch (i % 6)
                {
                case 0: sum += reader.ReadSByte(); break;
                case 1: sum += IPAddress.NetworkToHostOrder(reader.ReadInt16()); break;
                case 2: sum += IPAddress.NetworkToHostOrder(reader.ReadInt32()); break;
                case 3: sum += IPAddress.NetworkToHostOrder(reader.ReadInt64()); break;
                case 4: sum += reader.ReadByte() > 0 ? 1 : 0; break;
                case 5:
                    {
                        int length = (ushort)IPAddress.NetworkToHostOrder(reader.ReadInt16());
                        sum += Encoding.UTF8.GetString(reader.ReadBytes(length)).Length;
                        break;
                    }
                }
            }
            return sum;
        }

        static void WriteStreams(ByteWriter writer)
        {
            for (int i = 0; i < Fields; i++)
            {
                switch (i % 6)
                {
                case 0: writer.WriteByte(i); break;
                case 1: writer.WriteShort((short)(i * 7)); break;
                case 2: writer.WriteInt(i * 100003); break;
                case 3: writer.WriteLong(i * 10000000019L); break;
                case 4: writer.WriteBool((i & 8) != 0); break;
                case 5: writer.WriteString(Texts[i % Texts.Length]); break;
                }
            }
        }

        static void WriteBinary(BinaryWriter writer)
        {
            for (int i = 0; i < Fields; i++)
            {
                switch (i % 6)
                {
                case 0: writer.Write((sbyte)i); break;
                case 1: writer.Write(IPAddress.HostToNetworkOrder((short)(i * 7))); break;
                case 2: writer.Write(IPAddress.HostToNetworkOrder(i * 100003)); break;
                case 3: writer.Write(IPAddress.HostToNetworkOrder(i * 10000000019L)); break;
                case 4: writer.Write((byte)((i & 8) != 0 ? 1 : 0)); break;
                case 5:
                    {
                        byte[] bytes = Encoding.UTF8.GetBytes(Texts[i % Texts.Length]);
                        writer.Write(IPAddress.HostToNetworkOrder((short)bytes.Length));
                        writer.Write(bytes);
                        break;
                    }
                }
            }
        }
    }
}
