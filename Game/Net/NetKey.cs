using System;

namespace Game.Net
{
    // A connection's chained key, immutable once made (both directions' threads read it).
    // Scrambling XORs each byte with the entry at the direction's position, which advances and
    // wraps at the key's length. For speed the entries are also kept repeated over 1 KiB plus a
    // key, and for each starting entry as 128 64-bit words, so that a 1 KiB run is XORed in place
    // eight bytes at a time: one loop per run, no wrap test per byte.
    public sealed class NetKey
    {
        const int Run = 1024;
        readonly sbyte[] entries;
        readonly byte[] repeated;
        // [starting entry][word]: the repeated entries from that entry on, as words.
        readonly long[][] words;

        public NetKey(sbyte[] chainedEntries)
        {
            if (chainedEntries == null || chainedEntries.Length == 0)
                throw new ArgumentException("A key needs at least one entry");
            entries = (sbyte[])chainedEntries.Clone();
            repeated = new byte[Run + entries.Length];
            for (int i = 0; i < repeated.Length; i++)
                repeated[i] = (byte)entries[i % entries.Length];
            words = new long[entries.Length][];
            for (int s = 0; s < entries.Length; s++)
            {
                words[s] = new long[Run / 8];
                Buffer.BlockCopy(repeated, s, words[s], 0, Run);
            }
        }

        public int Length
        {
            get { return entries.Length; }
        }

        public sbyte Entry(int i)
        {
            return entries[i];
        }

        // XORs count bytes from offset, starting at entry index; index ends at the next byte's
        // entry. An index past the end (a shorter later key) wraps first.
        public void Scramble(byte[] data, int offset, int count, ref int index)
        {
            if (offset < 0 || count < 0 || offset > data.Length - count)
                throw new ArgumentOutOfRangeException("count", "Scrambling " + count + " bytes from " + offset + " of a " + data.Length + "-byte array");
            int length = entries.Length;
            int at = index % length;
            int i = offset;
            int end = offset + count;
            while (i < end)
            {
                int run = Math.Min(Run, end - i);
                int whole = run / 8;
                if (whole > 0)
                    XorWords(data, i, words[at], whole);
                for (int j = whole * 8; j < run; j++)
                    data[i + j] ^= repeated[at + j];
                i += run;
                at = (at + run) % length;
            }
            index = at;
        }

        // data[from, from + 8 * count) ^= pattern's first count words, in place; the caller has
        // checked the range.
        static unsafe void XorWords(byte[] data, int from, long[] pattern, int count)
        {
            fixed (byte* bytes = &data[from])
            fixed (long* words = pattern)
            {
                long* target = (long*)bytes;
                for (int k = 0; k < count; k++)
                    target[k] ^= words[k];
            }
        }
    }
}
