using System.Collections;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // One of the game's resource packs: an application resource holding an index of named entries
    // and one data block, names and block scrambled with the 13-byte key of PackFormat. Read
    // whole and unscrambled when constructed, then kept: packs selected by name stay in `packs`
    // for the rest of the run. Clients select a pack (GetOrLoad), take images from it (Load,
    // SpriteSheet.Load) and end the selection (Release); the map state opens its map pack by full
    // path and makes it current itself. Main thread only; nothing is locked.
    //
    // Pack layout (numbers big-endian): entry count (1 byte, unsigned); per entry a name length
    // L (1 byte, signed), L scrambled name bytes, the entry's size (2 bytes, unsigned); then the
    // entries' bytes back to back, scrambled as one run, so an entry's key position is its offset
    // in the block.
    public class AssetCache
    {
        // Every pack selected by name, keyed by its path (the asset set's folder prefix and the
        // name), not by the bare name: each resource set has packs of its own under one name,
        // and a pack cached under the bare name would answer for the other set once the set
        // changed; never emptied.
        public static Hashtable packs = new Hashtable();
        // The pack images are taken from; null at start and after Release.
        public static AssetCache current;
        // A second pack, set only by LoadSecondary.
        public static AssetCache secondary;

        public string path;
        public sbyte[] key;
        public int keyLength;
        // The reader over the resource while the pack is read; its reader is dropped afterwards.
        public DataStream stream;
        public int count;
        public string[] names;
        public int[] offsets;
        public int[] sizes;
        // The unscrambled block; null when the index could not be read (every lookup then finds
        // nothing). Never handed out: lookups copy.
        public sbyte[] data;

        // Reads the pack at path. A resource that cannot be opened raises the open's failure
        // (nothing is kept); a damaged index or block is logged and ends the reading, keeping
        // what was read.
        public AssetCache(string path) : this(path, null)
        {
        }

        // Reads the pack from a stream already open over its bytes; with none, opens the resource
        // at path (the game's packs always come that way; the pack reader's fuzz target hands it
        // arbitrary bytes).
        protected AssetCache(string path, DataStream opened)
        {
            key = (sbyte[])PackFormat.Key.Clone();
            keyLength = key.Length;
            this.path = path;
            if (opened != null)
                stream = opened;
            else
                OpenStream();
            try
            {
                count = stream.ReadUnsignedByte();
                names = new string[count];
                offsets = new int[count];
                sizes = new int[count];
                int offset = 0;
                for (int i = 0; i < count; i++)
                {
                    // A length of 0x80 or more is negative as a signed byte: the array cannot be
                    // made, which ends the reading here.
                    sbyte[] name = new sbyte[stream.ReadByte()];
                    stream.ReadInto(name);
                    Unscramble(name);
                    char[] characters = new char[name.Length];
                    for (int k = 0; k < name.Length; k++)
                        characters[k] = (char)(short)name[k];
                    names[i] = new string(characters);
                    offsets[i] = offset;
                    // Strict, as every 16-bit read of the byte reader: a pack cut inside its
                    // index raises here (logged below, every lookup then finds nothing) instead
                    // of reading the missing sizes as 0, which would cut the block at the
                    // wrong places and answer lookups with other entries' bytes.
                    sizes[i] = stream.ReadUnsignedShort();
                    offset += sizes[i];
                }
                sbyte[] block = new sbyte[offset];
                stream.ReadInto(block);
                Unscramble(block);
                data = block;
            }
            catch (System.Exception failure)
            {
                DebugLog.LogException(failure);
            }
            Close();
        }

        // Selects the pack of that name, reading it from the asset set's folder the first time.
        // A pack that cannot be opened raises the failure and changes nothing.
        public static void GetOrLoad(string name)
        {
            string path = GameTexts.GetAssetPrefix() + name;
            AssetCache cached = (AssetCache)packs[path];
            if (cached != null)
            {
                current = cached;
                return;
            }
            AssetCache pack = new AssetCache(path);
            current = pack;
            packs[path] = pack;
        }

        // Reads the pack of that name into the secondary slot; not cached, not made current.
        public static void LoadSecondary(string name)
        {
            secondary = new AssetCache(GameTexts.GetAssetPrefix() + name);
        }

        // The image of that name from the current pack (null name: the empty text).
        public static GameImage Load(string name)
        {
            return current.GetImage(name != null ? name : "");
        }

        // Ends the selection; the pack stays cached with its data.
        public static void Release()
        {
            if (current == null)
                return;
            current.Close();
            current = null;
        }

        // The entry of name + the image suffix decoded, or null (also for an empty entry).
        public GameImage GetImage(string name)
        {
            sbyte[] bytes = FindBytes(name + PackFormat.ImageSuffix);
            if (bytes == null)
                return null;
            return GameImage.FromBytes(ByteConvert.ToUnsignedBytes(bytes));
        }

        // A copy of the first entry of that name, or null.
        public sbyte[] FindBytes(string name)
        {
            int index = IndexOf(name);
            if (index < 0)
                return null;
            sbyte[] copy = new sbyte[sizes[index]];
            System.Array.Copy(data, offsets[index], copy, 0, copy.Length);
            return copy;
        }

        public void OpenStream()
        {
            stream = DataStream.OpenResource(path);
        }

        // Drops the resource bytes; a failure is logged and ignored.
        public void Close()
        {
            try
            {
                if (stream != null)
                    stream.reader = null;
            }
            catch (System.Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // XORs the run in place from key position 0: byte i with key[i mod keyLength]. The key
        // position steps and wraps instead of a division per byte (a pack's block is one run).
        public void Unscramble(sbyte[] bytes)
        {
            int k = 0;
            for (int i = 0; i < bytes.Length; i++)
            {
                bytes[i] = (sbyte)(bytes[i] ^ key[k]);
                if (++k == keyLength)
                    k = 0;
            }
        }

        // The first entry whose name compares equal (culture-aware, as the game's lookups do),
        // -1 when none does or the block was never read.
        int IndexOf(string name)
        {
            if (data == null || names == null)
                return -1;
            for (int i = 0; i < count; i++)
                if (names[i] != null && string.Compare(names[i], name) == 0)
                    return i;
            return -1;
        }
    }
}
