using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // The benchmark's two sides over the same 2 MB pack (Tests/Packs/Large): constructing the
    // pack (the resource opened, the index read, the block copied and unscrambled), against a
    // bare pass over the pack's bytes that copies them and XORs them with the key.
    public static class PackBenchProbe
    {
        const string Path = "Tests/Packs/Large";
        static sbyte[] packBytes;
        static sbyte[] target;

        // The pack's size in bytes, or -1 when the pack did not read whole.
        public static int Prepare()
        {
            packBytes = new DataStream(Path).reader != null ? ReadAll() : null;
            target = new sbyte[packBytes.Length];
            AssetCache pack = new AssetCache(Path);
            return pack.data != null && pack.count == 32 ? packBytes.Length : -1;
        }

        public static int Construct()
        {
            return new AssetCache(Path).count;
        }

        public static int XorAndCopy()
        {
            System.Buffer.BlockCopy(packBytes, 0, target, 0, packBytes.Length);
            sbyte[] key = PackFormat.Key;
            int k = 0;
            for (int i = 0; i < target.Length; i++)
            {
                target[i] = (sbyte)(target[i] ^ key[k]);
                if (++k == key.Length)
                    k = 0;
            }
            return target[target.Length - 1];
        }

        static sbyte[] ReadAll()
        {
            DataStream stream = new DataStream(Path);
            sbyte[] bytes = new sbyte[stream.Available()];
            stream.ReadInto(bytes);
            return bytes;
        }
    }
}
