using System;
using System.IO;
using System.Text;
using MirelEngine;

namespace Game.Net
{
    // Big-endian writer into a growing signed-byte buffer: server request bodies and stored
    // records. Writes never fail for lack of room; a text whose 16-bit count would not hold its
    // length is refused before anything is written. Not thread-safe: one writer per message.
    public class ByteWriter
    {
        // A text's count is written in 16 bits.
        public const int MaxTextLength = 65535;

        sbyte[] buffer;
        // Bytes written so far, the index of the next one.
        int position;
        // The buffer's length.
        int capacity;

        public ByteWriter()
        {
            buffer = new sbyte[2048];
            capacity = 2048;
        }

        public int Capacity
        {
            get { return capacity; }
        }

        public void WriteByte(sbyte value)
        {
            EnsureCapacity(1);
            buffer[position++] = value;
        }

        // The low 8 bits.
        public void WriteByte(int value)
        {
            WriteByte((sbyte)value);
        }

        public void WriteByte(byte value)
        {
            WriteByte((sbyte)value);
        }

        public void WriteBytes(sbyte[] bytes)
        {
            CopyIn(bytes, bytes.Length);
        }

        public void WriteBytes(byte[] bytes)
        {
            CopyIn(bytes, bytes.Length);
        }

        public void WriteByteArray(sbyte[] bytes)
        {
            WriteBytes(bytes);
        }

        public void WriteByteArray(byte[] bytes)
        {
            WriteBytes(bytes);
        }

        public void WriteShort(short value)
        {
            WriteNumber(value, 2);
        }

        public void WriteShort(ushort value)
        {
            WriteNumber(value, 2);
        }

        public void WriteInt(int value)
        {
            WriteNumber(value, 4);
        }

        public void WriteLong(long value)
        {
            WriteNumber(value, 8);
        }

        public void WriteBool(bool value)
        {
            WriteByte(value ? (sbyte)1 : (sbyte)0);
        }

        // The count of UTF-16 code units (16 bits), then the low 8 bits of each unit. More than
        // 65535 units fail with ArgumentException and write nothing.
        public void WriteChars(string text)
        {
            int count = text.Length;
            if (count > MaxTextLength)
                throw new ArgumentException("WriteChars: a text of " + count + " characters does not fit its 16-bit count (at most " + MaxTextLength + ")");
            WriteNumber(count, 2);
            EnsureCapacity(count);
            for (int i = 0; i < count; i++)
                buffer[position++] = (sbyte)text[i];
        }

        // The UTF-8 byte count (16 bits), then the bytes. More than 65535 bytes fail with
        // ArgumentException and write nothing.
        public void WriteString(string text)
        {
            byte[] bytes = Encoding.UTF8.GetBytes(text);
            if (bytes.Length > MaxTextLength)
                throw new ArgumentException("WriteString: a text of " + bytes.Length + " UTF-8 bytes does not fit its 16-bit count (at most " + MaxTextLength + ")");
            WriteNumber(bytes.Length, 2);
            CopyIn(bytes, bytes.Length);
        }

        // A new array of the bytes written; an empty array (not null) when there are none.
        public sbyte[] ToArray()
        {
            sbyte[] result = new sbyte[position];
            Buffer.BlockCopy(buffer, 0, result, 0, position);
            return result;
        }

        // Room for n more bytes. A full buffer grows to capacity + n + 1024.
        public void EnsureCapacity(int n)
        {
            if ((long)position + n <= capacity)
                return;
            int grown = checked(capacity + n + 1024);
            sbyte[] larger = new sbyte[grown];
            Buffer.BlockCopy(buffer, 0, larger, 0, capacity);
            buffer = larger;
            capacity = grown;
        }

        public static int ToUnsigned(sbyte value)
        {
            return ByteReader.ToUnsigned(value);
        }

        public static byte[] ToUnsignedBytes(sbyte[] bytes)
        {
            return ByteReader.ToUnsignedBytes(bytes);
        }

        // Development helper, not called by the game: arguments[0] is a text file (UTF-16
        // little-endian unless a byte-order mark says otherwise), rewritten to arguments[1] as
        // UTF-8 with a byte-order mark, 8192 characters at a time.
        public static void ConvertTextFile(string[] arguments)
        {
            if (arguments == null || arguments.Length < 2)
                throw new ArgumentException("ConvertTextFile needs a source path and a target path");
            using (StreamReader source = new StreamReader(arguments[0], Encoding.Unicode, true))
            {
                StreamWriter target = new StreamWriter(arguments[1], false, new UTF8Encoding(true));
                try
                {
                    char[] block = new char[8192];
                    int count;
                    while ((count = source.Read(block, 0, block.Length)) > 0)
                        target.Write(block, 0, count);
                    target.Flush();
                    Debug.Log(target.ToString());
                }
                finally
                {
                    target.Close();
                }
            }
        }

        // Drops the buffer; the writer is not used afterwards.
        public void Close()
        {
            buffer = null;
            capacity = 0;
            position = 0;
        }

        // k bytes of value, most significant first.
        void WriteNumber(long value, int k)
        {
            EnsureCapacity(k);
            for (int s = 8 * (k - 1); s >= 0; s -= 8)
                buffer[position++] = (sbyte)(value >> s);
        }

        void CopyIn(Array bytes, int count)
        {
            EnsureCapacity(count);
            Buffer.BlockCopy(bytes, 0, buffer, position, count);
            position += count;
        }
    }
}
