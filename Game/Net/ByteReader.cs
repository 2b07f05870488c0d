using System;
using System.IO;
using System.Text;
using Game.Foundation;
using MirelEngine;

namespace Game.Net
{
    // Big-endian reader over a signed-byte array: server message bodies, stored records and the
    // game's byte tables. Single-byte reads are lenient (0 past the end, the position held at the
    // end); 16, 32 and 64-bit numbers and string lengths are strict (a missing byte fails the
    // read with IndexOutOfRangeException). Not thread-safe: one reader per message.
    public class ByteReader
    {
        // The array the reader was made over (not copied); null for none (read as empty).
        sbyte[] buffer;
        // Index of the next byte. Lenient reads keep it at or below the length; a strict read
        // that fails has moved it one past the length (it advances for the missing byte too).
        int position;

        public ByteReader()
        {
        }

        public ByteReader(sbyte[] bytes)
        {
            buffer = bytes;
        }

        // Over a copy of the bytes of the text asset of that name among the game's resources.
        // A missing resource, or one that is not a text asset, fails with FileNotFoundException.
        public static ByteReader CreateFromResource(string name)
        {
            TextAsset asset = Resources.Load(name, typeof(TextAsset)) as TextAsset;
            if (asset == null)
                throw new FileNotFoundException("No text asset named \"" + name + "\" among the game's resources", name);
            byte[] bytes = asset.bytes;
            return new ByteReader(ByteConvert.ToSignedBytes(bytes ?? new byte[0]));
        }

        int Length
        {
            get { return buffer == null ? 0 : buffer.Length; }
        }

        // The bytes not read yet.
        public int Remaining { get { return Length - position; } }

        // Lenient: the next byte, or 0 at the end.
        public sbyte ReadByte()
        {
            if (position < Length)
                return buffer[position++];
            position = Length;
            return 0;
        }

        public int ReadUnsignedByte()
        {
            return ReadByte() & 0xFF;
        }

        // True for 1..127; bytes 0x80..0xFF read as false.
        public bool ReadBool()
        {
            return ReadByte() > 0;
        }

        // -1 when no byte remains, else the signed byte (so 0xFF also gives -1).
        public int Read()
        {
            if (position >= Length)
                return -1;
            return ReadByte();
        }

        public short ReadShort()
        {
            return (short)ReadStrict(2);
        }

        // 0..65535.
        public int ReadUnsignedShort()
        {
            return (int)ReadStrict(2);
        }

        public int ReadInt()
        {
            return (int)ReadStrict(4);
        }

        public long ReadLong()
        {
            return ReadStrict(8);
        }

        // A 16-bit length n (strict; negative fails with FormatException), then n lenient bytes
        // (0 past the end) decoded as UTF-8. Invalid UTF-8 decodes to U+FFFD replacements; the
        // position advances by n (held at the end).
        public string ReadString()
        {
            int n = ReadShort();
            if (n < 0)
                throw new FormatException("Negative string length " + n + " before position " + position);
            if (n == 0)
                return "";
            byte[] bytes = new byte[n];
            int present = Math.Min(n, Math.Max(Length - position, 0));
            if (present > 0)
                Buffer.BlockCopy(buffer, position, bytes, 0, present);
            Skip(n);
            return Encoding.UTF8.GetString(bytes);
        }

        // Fills every element with lenient reads (0 past the end); the array's length, 0 for none.
        public int ReadInto(sbyte[] target)
        {
            if (target == null)
                return 0;
            int present = Math.Min(target.Length, Math.Max(Length - position, 0));
            if (present > 0)
                Buffer.BlockCopy(buffer, position, target, 0, present);
            Array.Clear(target, present, target.Length - present);
            Skip(target.Length);
            return target.Length;
        }

        // Fills the array only when that many bytes remain; otherwise reads nothing.
        public void ReadFully(sbyte[] target)
        {
            if (target == null || (long)target.Length + position > Length)
                return;
            Buffer.BlockCopy(buffer, position, target, 0, target.Length);
            position += target.Length;
        }

        public int Available()
        {
            return Length - position;
        }

        public static int ToUnsigned(sbyte value)
        {
            return value & 0xFF;
        }

        public static byte[] ToUnsignedBytes(sbyte[] bytes)
        {
            return ByteConvert.ToUnsignedBytes(bytes);
        }

        // Drops the buffer: afterwards the reader reads as empty.
        public void Close()
        {
            buffer = null;
        }

        // The position after n > 0 lenient reads: n further, or the end.
        void Skip(int n)
        {
            if (n > 0)
                position = (int)Math.Min((long)position + n, Length);
        }

        // k bytes, most significant first. Past the end the position still advances for the
        // missing byte, then the read fails.
        long ReadStrict(int k)
        {
            long value = 0;
            if (position >= 0 && position <= Length - k)
            {
                for (int i = 0; i < k; i++)
                    value = (value << 8) | (byte)buffer[position + i];
                position += k;
                return value;
            }
            for (int i = 0; i < k; i++)
            {
                int at = position++;
                if (at < 0 || at >= Length)
                    throw new IndexOutOfRangeException("A " + k + "-byte read needs byte " + at + " of a " + Length + "-byte buffer");
                value = (value << 8) | (byte)buffer[at];
            }
            return value;
        }
    }
}
