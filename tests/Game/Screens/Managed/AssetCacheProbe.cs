using System.Threading;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // The game's resource packs read in the player's engine from the test packs of the Data
    // folder (tools/databuilder/GameTestPacks.h), each constructed by its full path.
    public static class AssetCacheProbe
    {
        static void OnMainThread()
        {
            if (ScriptHost.MainThreadName == null)
                ScriptHost.MainThreadName = Thread.CurrentThread.Name;
        }

        // What constructing the pack raised ("" for nothing), then its count and names.
        public static string[] Open(string path)
        {
            OnMainThread();
            try
            {
                AssetCache pack = new AssetCache(path);
                string[] result = new string[1 + pack.count];
                result[0] = "";
                for (int i = 0; i < pack.count; i++)
                    result[1 + i] = pack.names[i] == null ? "<null>" : pack.names[i];
                return result;
            }
            catch (System.Exception failure)
            {
                return new string[] { failure.GetType().Name + ": " + failure.Message };
            }
        }

        // FindBytes of the pack at path for name (null: none).
        public static sbyte[] Find(string path, string name)
        {
            OnMainThread();
            return new AssetCache(path).FindBytes(name);
        }

        // Per name: 1 when FindBytes answered, then 1 when GetImage answered, its width and height.
        public static int[] Lookups(string path, string name)
        {
            OnMainThread();
            AssetCache pack = new AssetCache(path);
            GameImage image = pack.GetImage(name);
            return new int[] { pack.FindBytes(name) != null ? 1 : 0, image != null ? 1 : 0, image != null ? image.width : -1,
                               image != null ? image.height : -1 };
        }

        // Two lookups of the same entry are two arrays; changing one changes neither the next
        // lookup nor the pack: 1 for each that holds.
        public static int[] FreshCopies(string path, string name)
        {
            OnMainThread();
            AssetCache pack = new AssetCache(path);
            sbyte[] first = pack.FindBytes(name);
            sbyte[] second = pack.FindBytes(name);
            sbyte before = second[0];
            first[0] = (sbyte)(first[0] + 1);
            sbyte[] third = pack.FindBytes(name);
            return new int[] { first != second ? 1 : 0, second[0] == before ? 1 : 0, third[0] == before ? 1 : 0,
                               pack.data[pack.offsets[0]] == before ? 1 : 0 };
        }

        // The statics around a pack that cannot be opened, and around Release: 1 for each that
        // holds. A pack that is there becomes current and secondary and is cached under a name;
        // constructing a missing one raises (the first text) and leaves all three; Release twice
        // leaves current null, the cached pack kept with its data.
        public static string[] Statics(string present, string missing)
        {
            OnMainThread();
            AssetCache pack = new AssetCache(present);
            AssetCache.current = pack;
            AssetCache.secondary = pack;
            AssetCache.packs["Present"] = pack;
            int cached = AssetCache.packs.Count;
            string raised = "";
            try
            {
                AssetCache.current = new AssetCache(missing);
            }
            catch (System.Exception failure)
            {
                raised = failure.GetType().Name + ": " + failure.Message;
            }
            string kept = (AssetCache.current == pack ? "1" : "0") + (AssetCache.secondary == pack ? "1" : "0") +
                          (AssetCache.packs.Count == cached && AssetCache.packs["Present"] == pack ? "1" : "0");
            string released = "";
            try
            {
                AssetCache.Release();
                AssetCache.Release();
                released = (AssetCache.current == null ? "1" : "0") + (AssetCache.packs["Present"] == pack && pack.data != null ? "1" : "0");
            }
            catch (System.Exception failure)
            {
                released = failure.GetType().Name + ": " + failure.Message;
            }
            AssetCache.secondary = null;
            AssetCache.packs.Remove("Present");
            return new string[] { raised, kept, released };
        }
    }
}
