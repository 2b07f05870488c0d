using System;
using System.Runtime.InteropServices;
using System.Text;
using MirelEngine;

namespace Game.Foundation
{
    // Byte-array and time helpers. The game's byte buffers are signed bytes; conversions keep
    // the bit patterns.
    public static class ArrayUtil
    {
        // The player's tick count in milliseconds: the system clock, or under the player's fixed
        // step the stepped clock, so that timed game behaviour repeats from run to run.
        [DllImport("__Internal")]
        static extern int _playerTickCount();

        public static void Copy(Array source, int sourceIndex, Array target, int targetIndex, int length)
        {
            Array.Copy(source, sourceIndex, target, targetIndex, length);
        }

        // Inserts source[offset, offset + count) into target at position; nothing when either is
        // missing or the source has fewer bytes than asked for.
        public static void InsertBytes(sbyte[] source, int offset, ref sbyte[] target, int position, int count)
        {
            if (source == null || target == null || offset < 0 || count < 0 || position < 0 || position > target.Length)
                return;
            if ((long)offset + count > source.Length)
                return;
            sbyte[] joined = new sbyte[target.Length + count];
            Array.Copy(target, 0, joined, 0, position);
            Array.Copy(source, offset, joined, position, count);
            Array.Copy(target, position, joined, position + count, target.Length - position);
            target = joined;
        }

        // The conversions are ByteConvert's.
        public static sbyte[] ToSignedBytes(byte[] bytes)
        {
            return ByteConvert.ToSignedBytes(bytes);
        }

        public static byte[] ToUnsignedBytes(sbyte[] bytes)
        {
            return ByteConvert.ToUnsignedBytes(bytes);
        }

        public static short[] ToShorts(sbyte[] bytes)
        {
            return ByteConvert.ToShorts(bytes);
        }

        public static sbyte[] Utf8Bytes(string text)
        {
            return ByteConvert.ToSignedBytes(Encoding.UTF8.GetBytes(text));
        }

        // Milliseconds, sign-extended.
        public static long TickCount()
        {
            return _playerTickCount();
        }

        public static int CurrentHour()
        {
            return DateTime.Now.Hour;
        }

        public static void Log(object message)
        {
            Debug.Log(message);
        }
    }
}
