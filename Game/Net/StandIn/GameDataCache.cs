using Game.Foundation;

namespace Game.Net
{
    // Stand-in of the game data cache: what the dispatcher and the applier hand it. The data
    // cache's issue replaces it.
    public class GameDataCache
    {
        static GameDataCache instance;

        // -1 until a synchronisation has run: the login then asks for the catalogue.
        public int PendingCount = -1;
        public ObjectList SpriteDefinitions = new ObjectList();
        public ObjectList ReceivedList;
        public ObjectTable Pictures = new ObjectTable();
        public ObjectTable Icons = new ObjectTable();

        public static GameDataCache GetInstance()
        {
            if (instance == null)
                instance = new GameDataCache();
            return instance;
        }

        internal static void ResetForTests()
        {
            instance = null;
        }

        public void StorePicture(string key, GameImage image)
        {
            StandInValues.Call("GameDataCache.StorePicture", key, image);
            Pictures.Put(key, image);
        }

        public void StoreIcon(string key, GameImage image)
        {
            StandInValues.Call("GameDataCache.StoreIcon", key, image);
            Icons.Put(key, image);
        }

        // The one template of -97's bytes goes to the large-template cache.
        public void StoreLargeTemplate(sbyte[] bytes)
        {
            StandInValues.Call("GameDataCache.StoreLargeTemplate", bytes.Length + " bytes");
        }

        public void AddSpriteDefinition(SpriteDefinition definition)
        {
            StandInValues.Call("GameDataCache.AddSpriteDefinition", definition);
            SpriteDefinitions.Add(definition);
        }

        // The definition of that identifier, or null.
        public SpriteDefinition FindRecordE(short id)
        {
            for (int i = 0; i < SpriteDefinitions.Count(); i++)
            {
                SpriteDefinition definition = (SpriteDefinition)SpriteDefinitions.Get(i);
                if (definition.id == id)
                    return definition;
            }
            return null;
        }

        public void SetReceivedList(ObjectList entries)
        {
            StandInValues.Call("GameDataCache.SetReceivedList", entries);
            ReceivedList = entries;
        }

        public void ReplaceIconCache()
        {
            StandInValues.Call("GameDataCache.ReplaceIconCache");
            Icons = new ObjectTable();
        }
    }
}
