using System;
using Game.Foundation;
using Game.Screens;
using MirelEngine;
using Game.UI;

namespace Game.Net
{
    // The item data tables: the numbered item images, the frame table and the catalogue table,
    // kept in step with the server by version like the game data cache. The item catalogue (51)
    // announces the versions; what is stored and current loads from the preferences, the rest
    // is requested (54, 55, 56) and stored when it arrives. LoadedVersion counts the replies
    // still due (-1 before the first sync); 60 goes out when everything is in. Class-wide state,
    // main thread only; the item message handler logs what these operations throw.
    public static class DataTables
    {
        public const string ImageKeyPrefix = "ItemData.Image";
        public const string MetadataName = "ItemData.Metadata";
        public const string FrameTableName = "ItemData.Frames";
        public const string CatalogueTableName = "ItemData.Catalogue";
        public const string VersionsName = "ItemData.Versions";

        public static int LoadedVersion = -1;
        public static int ImageCount;
        public static short[] ImageVersions = new short[0];
        public static int FrameTableVersion = -1;
        public static int CatalogueTableVersion = -1;
        public static GameImage[] ItemImages = new GameImage[0];
        public static FrameRegion[] FrameTable = new FrameRegion[0];
        public static MapObjectType[] Items = new MapObjectType[0];
        public static KeyedEntry[] KeyedEntries = new KeyedEntry[0];
        public static ObjectList TableRecords = new ObjectList();
        public static ObjectList IconRefs = new ObjectList();

        // Tests: a builder over a transport of their own (null: the shared one).
        internal static ItemRequests itemRequests;

        static ItemRequests Requests
        {
            get { return itemRequests ?? ItemRequests.GetInstance(); }
        }

        internal static void ResetForTests()
        {
            LoadedVersion = -1;
            ImageCount = 0;
            ImageVersions = new short[0];
            FrameTableVersion = CatalogueTableVersion = -1;
            ItemImages = new GameImage[0];
            FrameTable = new FrameRegion[0];
            Items = new MapObjectType[0];
            KeyedEntries = new KeyedEntry[0];
            TableRecords = new ObjectList();
            IconRefs = new ObjectList();
            itemRequests = null;
        }

        public static void OnItemCatalogue(int n, short[] ignored, short[] versions, int frameVersion, int catalogueVersion)
        {
            if (n < 0 || versions.Length < n)
                throw new FormatException("An item catalogue of " + n + " images with " + versions.Length + " versions");
            sbyte[] stored = LocalStore.Load(VersionsName);
            if (stored != null && stored.Length >= 8)
            {
                ByteReader v = new ByteReader(stored);
                CatalogueTableVersion = v.ReadInt();
                FrameTableVersion = v.ReadInt();
            }
            LoadedVersion = 0;
            ItemImages = new GameImage[n];
            if (!LoadMetadata())
            {
                ImageCount = n;
                ImageVersions = new short[n];
                Array.Copy(versions, ImageVersions, n);
                FrameTableVersion = -1;
                CatalogueTableVersion = -1;
                for (int i = 0; i < n; i++)
                    RequestImage(i);
            }
            else
            {
                for (int i = 0; i < ImageCount && i < n; i++)
                {
                    sbyte[] image = LocalStore.Load(ImageKeyPrefix + i);
                    if (image != null && image.Length > 0)
                        ItemImages[i] = ScreenMath.ImageFromBytes(ByteConvert.ToUnsignedBytes(image));
                }
                for (int i = 0; i < ImageCount && i < n; i++)
                    if (versions[i] != ImageVersions[i])
                        RequestImage(i);
                if (n > ImageCount)
                {
                    short[] grown = new short[n];
                    Array.Copy(ImageVersions, grown, Math.Min(ImageVersions.Length, n));
                    ImageVersions = grown;
                    int old = ImageCount;
                    ImageCount = n;
                    for (int i = old; i < n; i++)
                        RequestImage(i);
                }
            }
            if (!LoadStored(FrameTableName, ApplyFrameTableBytes) || frameVersion != FrameTableVersion)
            {
                FrameTableVersion = frameVersion;
                Requests.SendCmd55();
                LoadedVersion++;
            }
            if (!LoadStored(CatalogueTableName, ParseCatalogueTable) || catalogueVersion != CatalogueTableVersion)
            {
                CatalogueTableVersion = catalogueVersion;
                Requests.SendCmd56();
                LoadedVersion++;
            }
            if (LoadedVersion == 0)
                Requests.SendCmd60();
            ScreenMath.SumListValues();
        }

        static void RequestImage(int number)
        {
            Requests.SendCmd54(number);
            LoadedVersion++;
        }

        // The stored metadata, false when there is none or it cannot be read (then deleted).
        static bool LoadMetadata()
        {
            sbyte[] stored = LocalStore.Load(MetadataName);
            if (stored == null)
                return false;
            try
            {
                ByteReader r = new ByteReader(stored);
                int count = r.ReadByte();
                int frame = r.ReadInt();
                int catalogue = r.ReadInt();
                if (count < 0)
                    throw new FormatException("a count of " + count);
                short[] versions = new short[count];
                for (int i = 0; i < count; i++)
                    versions[i] = r.ReadShort();
                ImageCount = count;
                FrameTableVersion = frame;
                CatalogueTableVersion = catalogue;
                ImageVersions = versions;
                return true;
            }
            catch (Exception failure)
            {
                Debug.LogError("The stored item image metadata cannot be read (" + failure.Message + "); it is deleted and every image requested");
                PlayerPrefs.DeleteKey(MetadataName);
                return false;
            }
        }

        delegate void Parser(sbyte[] bytes);

        static bool LoadStored(string name, Parser parse)
        {
            sbyte[] stored = LocalStore.Load(name);
            if (stored == null)
                return false;
            try
            {
                parse(stored);
                return true;
            }
            catch (Exception failure)
            {
                Debug.LogError("The stored item table " + name + " cannot be read (" + failure.Message + "); it is deleted and requested again");
                PlayerPrefs.DeleteKey(name);
                return false;
            }
        }

        public static void ApplyItemImage(int number, short version, sbyte[] bytes)
        {
            LoadedVersion--;
            if (number < 0 || number >= ImageVersions.Length || number >= ItemImages.Length)
                throw new FormatException("Item image " + number + " outside the " + ImageVersions.Length + " announced");
            ImageVersions[number] = version;
            ItemImages[number] = ScreenMath.ImageFromBytes(ByteConvert.ToUnsignedBytes(bytes));
            LocalStore.Save(ImageKeyPrefix + number, bytes);
            LocalStore.Save(MetadataName, WriteMetadata());
            if (LoadedVersion == 0)
                Requests.SendCmd60();
        }

        public static sbyte[] WriteMetadata()
        {
            ByteWriter w = new ByteWriter();
            w.WriteByte((sbyte)ImageCount);
            w.WriteInt(FrameTableVersion);
            w.WriteInt(CatalogueTableVersion);
            for (int i = 0; i < ImageCount; i++)
                w.WriteShort(i < ImageVersions.Length ? ImageVersions[i] : (short)0);
            return w.ToArray();
        }

        public static void ApplyFrameTable(sbyte[] bytes)
        {
            LoadedVersion--;
            ApplyFrameTableBytes(bytes);
            LocalStore.Save(FrameTableName, bytes);
            if (LoadedVersion == 0)
                Requests.SendCmd60();
        }

        static void ApplyFrameTableBytes(sbyte[] bytes)
        {
            FrameTable = GameDataCache.ParseFrames(bytes);
        }

        public static void ApplyCatalogueTable(sbyte[] bytes)
        {
            LoadedVersion--;
            ParseCatalogueTable(bytes);
            LocalStore.Save(CatalogueTableName, bytes);
            if (LoadedVersion == 0)
                Requests.SendCmd60();
        }

        public static void SaveVersions()
        {
            ByteWriter w = new ByteWriter();
            w.WriteInt(CatalogueTableVersion);
            w.WriteInt(FrameTableVersion);
            LocalStore.Save(VersionsName, w.ToArray());
        }

        // The seven sections in order; the tables change only once the whole body has parsed.
        public static void ParseCatalogueTable(sbyte[] bytes)
        {
            ByteReader r = new ByteReader(bytes);
            int n = Math.Max((int)r.ReadShort(), 0);
            MapObjectType[] items = new MapObjectType[n];
            for (int i = 0; i < n; i++)
            {
                MapObjectType item = new MapObjectType();
                item.id = r.ReadByte();
                item.name = r.ReadString();
                item.nameKey = item.name.ToUpper();
                item.flags[0] = r.ReadByte();
                item.flags[1] = r.ReadByte();
                item.valueA = r.ReadShort();
                item.valueB = r.ReadShort();
                item.extra[0] = r.ReadShort();
                item.valueC = r.ReadShort();
                item.valueD = r.ReadShort();
                item.frames = new short[8];
                for (int j = 0; j < 8; j++)
                    item.frames[j] = r.ReadShort();
                items[i] = item;
            }
            int m = Math.Max((int)r.ReadShort(), 0);
            KeyedEntry[] entries = new KeyedEntry[m];
            for (int i = 0; i < m; i++)
            {
                KeyedEntry entry = new KeyedEntry();
                entry.id = r.ReadByte();
                entry.value[0] = r.ReadShort();
                entries[i] = entry;
            }
            for (int i = 0; i < n; i++)
                items[i].extra[1] = r.ReadShort();
            for (int i = 0; i < m; i++)
                entries[i].value[1] = r.ReadShort();
            int c = Math.Max((int)r.ReadShort(), 0);
            ObjectList records = new ObjectList();
            for (int i = 0; i < c; i++)
            {
                TableRecord record = new TableRecord();
                record.Id = r.ReadByte();
                record.name = r.ReadString();
                record.secondText = r.ReadString();
                record.Pair[0] = r.ReadInt();
                record.Pair[1] = r.ReadShort();
                record.TimeLimit = r.ReadShort();
                record.number = r.ReadShort();
                for (int j = 0; j < 3; j++)
                    record.StageSprites[j] = r.ReadShort();
                record.FrameCount = r.ReadByte();
                for (int row = 0; row < 3; row++)
                    for (int j = 0; j < 12; j++)
                        record.FrameTable[row][j] = r.ReadByte();
                record.AnchorKind = r.ReadByte();
                record.extraA = r.ReadShort();
                record.extraB = r.ReadShort();
                record.extraC = r.ReadShort();
                records.Add(record);
            }
            ObjectList icons = new ObjectList();
            int a = r.ReadByte();
            for (int i = 0; i < a; i++)
            {
                IconRef icon = new IconRef();
                icon.flag = true;
                icon.value = r.ReadShort();
                icon.iconId = r.ReadShort();
                icon.first = r.ReadByte();
                icon.second = r.ReadByte();
                icon.text = r.ReadString();
                icon.extra1 = r.ReadShort();
                icon.extra2 = r.ReadShort();
                icons.Add(icon);
            }
            int b = r.ReadByte();
            for (int i = 0; i < b; i++)
            {
                IconRef icon = new IconRef();
                icon.value = r.ReadShort();
                icon.iconId = r.ReadShort();
                icon.text = r.ReadString();
                icon.extra1 = r.ReadShort();
                icon.extra2 = r.ReadShort();
                icons.Add(icon);
            }
            Items = items;
            KeyedEntries = entries;
            TableRecords = records;
            IconRefs = icons;
        }

        public static KeyedEntry FindA(int id)
        {
            foreach (KeyedEntry entry in KeyedEntries)
                if (entry.id == id)
                    return entry;
            return null;
        }

        public static MapObjectType FindB(int id)
        {
            foreach (MapObjectType item in Items)
                if (item.id == id)
                    return item;
            return null;
        }

        public static TableRecord FindC(int id)
        {
            for (int i = 0; i < TableRecords.Count(); i++)
            {
                TableRecord record = (TableRecord)TableRecords.Get(i);
                if (record.Id == id)
                    return record;
            }
            return null;
        }
    }
}
