using System;
using System.Collections.Generic;
using Game.Net;

namespace GameTests
{
    // Fuzz target of the byte streams (mirel-managed-fuzz ByteStreamFuzz). The input's first byte
    // is a count n of reads, the next n bytes choose them, the rest is what a message body holds.
    // The reads run until the body is used up or a strict read fails; the only failures a body
    // may cause are a strict read past the end and a negative text length. Every text read is
    // written back and read again to the same text, and the lenient reads keep the position
    // inside the body. The result names how many reads ran and how they ended.
    public static class ByteStreamFuzz
    {
        public static int Run(sbyte[] input)
        {
            int count = input.Length > 0 ? input[0] & 0xFF : 0;
            int start = Math.Min(1 + count, input.Length);
            sbyte[] body = new sbyte[input.Length - start];
            Array.Copy(input, start, body, 0, body.Length);
            ByteReader reader = new ByteReader(body);
            int done = 0;
            for (int i = 0; i < count && 1 + i < input.Length; i++)
            {
                int kind = (input[1 + i] & 0xFF) % 12;
                try
                {
                    ReadOne(reader, kind, body.Length);
                }
                catch (IndexOutOfRangeException)
                {
                    if (kind < 4 || kind == 6)
                        return Math.Min(done, 31) * 32 + kind + 1;
                    throw;
                }
                catch (FormatException)
                {
                    if (kind == 6)
                        return Math.Min(done, 31) * 32 + 16;
                    throw;
                }
                done++;
                if (reader.Available() < 0 || reader.Available() > body.Length)
                    throw new Exception("Available " + reader.Available() + " after a read of kind " + kind + " in a " + body.Length + "-byte body");
            }
            return Math.Min(done, 31) * 32;
        }

        static void ReadOne(ByteReader reader, int kind, int length)
        {
            switch (kind)
            {
            case 0: reader.ReadShort(); break;
            case 1: reader.ReadUnsignedShort(); break;
            case 2: reader.ReadInt(); break;
            case 3: reader.ReadLong(); break;
            case 4: reader.ReadByte(); break;
            case 5: reader.ReadBool(); break;
            case 6:
            {
                string text = reader.ReadString();
                ByteWriter writer = new ByteWriter();
                writer.WriteString(text);
                string again = new ByteReader(writer.ToArray()).ReadString();
                if (again != text)
                    throw new Exception("A text read back differs: " + text.Length + " against " + again.Length + " characters");
                break;
            }
            case 7: reader.Read(); break;
            case 8: reader.ReadInto(new sbyte[reader.Available() / 2 + 3]); break;
            case 9:
            {
                int before = reader.Available();
                sbyte[] target = new sbyte[before / 2 + 1];
                reader.ReadFully(target);
                int after = reader.Available();
                if (after != before && after != before - target.Length)
                    throw new Exception("ReadFully moved " + (before - after) + " bytes for a " + target.Length + "-byte array");
                break;
            }
            case 10: reader.ReadUnsignedByte(); break;
            default:
            {
                int available = reader.Available();
                if (available != length && available > length)
                    throw new Exception("Available " + available + " in a " + length + "-byte body");
                break;
            }
            }
        }

        // Bodies as the game's messages hold them: numbers, texts (one of them not UTF-8, one with a
        // negative length), and reads that run past the end.
        public static sbyte[][] Seeds()
        {
            List<sbyte[]> seeds = new List<sbyte[]>();
            ByteWriter writer = new ByteWriter();
            writer.WriteShort(7);
            writer.WriteInt(-2);
            writer.WriteString("caf\u00e9 \u4e16\u754c");
            writer.WriteBool(true);
            writer.WriteLong(1L << 40);
            writer.WriteChars("ab");
            seeds.Add(Join(new sbyte[] { 0, 2, 6, 5, 3, 6, 7, 11 }, writer.ToArray()));
            seeds.Add(Join(new sbyte[] { 3, 6, 6, 6 }, new sbyte[] { 0, 3, 65, -61, 40, -1, -1 }));
            seeds.Add(Join(new sbyte[] { 4, 8, 9, 2, 3 }, new sbyte[] { 1, 2, 3 }));
            seeds.Add(new sbyte[] { 2, 7, 4 });
            return seeds.ToArray();
        }

        static sbyte[] Join(sbyte[] reads, sbyte[] body)
        {
            reads[0] = (sbyte)(reads.Length - 1);
            sbyte[] joined = new sbyte[reads.Length + body.Length];
            Array.Copy(reads, joined, reads.Length);
            Array.Copy(body, 0, joined, reads.Length, body.Length);
            return joined;
        }
    }
}
