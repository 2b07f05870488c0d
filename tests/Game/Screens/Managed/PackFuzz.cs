using System;
using System.Collections.Generic;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // Fuzz target of the resource-pack reader (mirel-managed-fuzz PackFuzz): arbitrary bytes read
    // as a pack. No failure may leave the constructor; when the block was read, every entry lies
    // inside it and each name finds a copy of its first entry's bytes; with no block every lookup
    // answers null. The result names the entry count and whether the block was read.
    public static class PackFuzz
    {
        sealed class PackOverBytes : AssetCache
        {
            public PackOverBytes(sbyte[] bytes) : base("fuzz input", new DataStream(bytes))
            {
            }
        }

        public static int Run(sbyte[] input)
        {
            PackOverBytes pack = new PackOverBytes(input);
            if (pack.data == null)
            {
                for (int i = 0; i < pack.count && pack.names != null; i++)
                    if (pack.names[i] != null && pack.FindBytes(pack.names[i]) != null)
                        throw new Exception("A pack whose block was never read found entry " + i);
                return Math.Min(pack.count, 63) * 2;
            }
            int offset = 0;
            for (int i = 0; i < pack.count; i++)
            {
                if (pack.offsets[i] != offset || pack.sizes[i] < 0 || pack.sizes[i] > 65535)
                    throw new Exception("Entry " + i + " is at " + pack.offsets[i] + " with size " + pack.sizes[i] + ", expected at " + offset);
                offset += pack.sizes[i];
            }
            if (offset != pack.data.Length)
                throw new Exception("The block holds " + pack.data.Length + " bytes, the index " + offset);
            for (int i = 0; i < pack.count; i++)
            {
                sbyte[] found = pack.FindBytes(pack.names[i]);
                int first = FirstIndex(pack, pack.names[i]);
                if (found == null || found.Length != pack.sizes[first])
                    throw new Exception("The name of entry " + i + " does not find its first entry's " + pack.sizes[first] + " bytes");
                for (int k = 0; k < found.Length; k++)
                    if (found[k] != pack.data[pack.offsets[first] + k])
                        throw new Exception("Entry " + first + "'s copy differs at byte " + k);
                if (found.Length == 0)
                    continue;
                found[0] = (sbyte)~found[0];
                if (pack.FindBytes(pack.names[i])[0] == found[0])
                    throw new Exception("A lookup's copy shares the pack's bytes");
            }
            return Math.Min(pack.count, 63) * 2 + 1;
        }

        static int FirstIndex(AssetCache pack, string name)
        {
            for (int i = 0; i < pack.count; i++)
                if (string.Compare(pack.names[i], name) == 0)
                    return i;
            return -1;
        }

        // Packs in the game's format: entries of several sizes, an empty one, a repeated name, a
        // name byte past 0x7F, and a pack cut inside its block.
        public static sbyte[][] Seeds()
        {
            List<sbyte[]> seeds = new List<sbyte[]>();
            seeds.Add(Pack(new string[] { "a.png", "b", "" }, new int[] { 5, 300, 0 }));
            seeds.Add(Pack(new string[] { "same", "same", "\u00c1x" }, new int[] { 2, 3, 1 }));
            sbyte[] whole = Pack(new string[] { "one", "two" }, new int[] { 40, 40 });
            sbyte[] cut = new sbyte[whole.Length - 30];
            Array.Copy(whole, cut, cut.Length);
            seeds.Add(cut);
            seeds.Add(new sbyte[] { 0 });
            return seeds.ToArray();
        }

        // Count, then per entry a name-length byte, the scrambled name and a big-endian size, then
        // the scrambled block; the key position runs on across each name and across the block.
        static sbyte[] Pack(string[] names, int[] sizes)
        {
            List<sbyte> bytes = new List<sbyte>();
            bytes.Add((sbyte)names.Length);
            List<sbyte> block = new List<sbyte>();
            for (int i = 0; i < names.Length; i++)
            {
                bytes.Add((sbyte)names[i].Length);
                for (int k = 0; k < names[i].Length; k++)
                    bytes.Add((sbyte)(names[i][k] ^ PackFormat.Key[k % PackFormat.Key.Length]));
                bytes.Add((sbyte)(sizes[i] >> 8));
                bytes.Add((sbyte)sizes[i]);
                for (int k = 0; k < sizes[i]; k++)
                    block.Add((sbyte)(i * 31 + k));
            }
            for (int k = 0; k < block.Count; k++)
                bytes.Add((sbyte)(block[k] ^ PackFormat.Key[k % PackFormat.Key.Length]));
            return bytes.ToArray();
        }
    }
}
