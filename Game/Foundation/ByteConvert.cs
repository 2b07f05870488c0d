using System;

namespace Game.Foundation
{
    // The game's byte arrays are signed; the engine's resources and preferences are unsigned.
    // Conversions keep the bit patterns (0x80..0xFF are -128..-1). Null gives null.
    public static class ByteConvert
    {
        public static sbyte[] ToSignedBytes(byte[] bytes)
        {
            if (bytes == null)
                return null;
            sbyte[] result = new sbyte[bytes.Length];
            Buffer.BlockCopy(bytes, 0, result, 0, bytes.Length);
            return result;
        }

        public static byte[] ToUnsignedBytes(sbyte[] bytes)
        {
            if (bytes == null)
                return null;
            byte[] result = new byte[bytes.Length];
            Buffer.BlockCopy(bytes, 0, result, 0, bytes.Length);
            return result;
        }

        // Each value sign-extended.
        public static short[] ToShorts(sbyte[] bytes)
        {
            if (bytes == null)
                return null;
            short[] result = new short[bytes.Length];
            for (int i = 0; i < bytes.Length; i++)
                result[i] = bytes[i];
            return result;
        }
    }
}
