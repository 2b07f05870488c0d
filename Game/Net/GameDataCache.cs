using System;
using System.Collections;
using System.Threading;
using Game.Foundation;
using Game.Screens;
using MirelEngine;
using Game.UI;

namespace Game.Net
{
    // The server's reference data on the client, kept in step by version. The catalogue (-11)
    // announces a version for each of five sets and every image record: a set stored at its
    // version loads from the preferences, anything else is requested, applied when its reply
    // arrives and stored. When the last reply is in, the image records are decoded and indexed,
    // the versions stored and the game screen loads its overview. Icons and pictures (-80, -98)
    // and the large templates (ids 2000 and above, -97) arrive on demand; idle icons and pictures
    // are dropped by EvictIdle. All state is class-wide; main thread only.
    //
    // Damaged data: a set or stored record that cannot be read is refused with an error line (its
    // previous contents stay, in memory and in storage); a stored set that cannot be read while a
    // catalogue is handled is deleted and requested like an absent one, so one damaged record
    // cannot stop every later synchronisation. Counts past what the sets allow (127 kinds, 255
    // placements), negative template or frame ids, unknown template kinds, a variant longer than
    // its base and a base that is not in the list are refused the same way.
    public class GameDataCache
    {
        // The storage names: seven used, three kept for the sets the server may add.
        public const string TemplateSetName = "GameData.Templates";
        public const string FrameSetName = "GameData.Frames";
        public const string TextSetName = "GameData.Texts";
        public const string KindSetName = "GameData.Kinds";
        public const string PlacementSetName = "GameData.Placements";
        public const string ImageListName = "GameData.Images";
        public const string VersionName = "GameData.Versions";
        public const string SoundSetName = "GameData.Sounds";
        public const string MapSetName = "GameData.Maps";
        public const string TileSetName = "GameData.Tiles";
        // DeleteStored(n) deletes the preference of this prefix and n.
        public const string StoredPrefix = "GameData.Record";

        public const int MaxKinds = 127;
        public const int MaxPlacements = 255;
        public const int CacheBound = 50;
        public const int IdleSeconds = 200;
        public const int LargeTemplateStart = 2000;

        static GameDataCache instance;

        // -1 before the first catalogue; the requests still unanswered during a sync.
        public static int PendingCount = -1;
        public static int FrameVersion, TemplateVersion, TextVersion, KindVersion, PlacementVersion;

        public static FrameRegion[] Frames = new FrameRegion[0];
        public static DataTemplate[] Templates = new DataTemplate[0];
        public static ObjectList KeyedTexts = new ObjectList();
        public static ObjectList ObjectKinds = new ObjectList();
        public static ObjectList Placements = new ObjectList();
        // The named places of the maps (MapPlace); null while the server has given none (no
        // data set of the synchronisation carries them yet).
        public static ObjectList mapPlaces;
        // The image records of a sync; null once it is complete.
        public static ObjectList WorkingImages = new ObjectList();
        public static ObjectTable Images = new ObjectTable();
        public static ObjectTable Icons = new ObjectTable();
        public static ObjectTable Pictures = new ObjectTable();
        public static ObjectTable LargeTemplates = new ObjectTable();
        public static ObjectList ReceivedList;
        public static ObjectList SpriteDefinitions = new ObjectList();

        // Tests: builders over a transport of their own (null: the shared builders).
        internal static MapRequests mapRequests;
        internal static GameRequests gameRequests;

        // The decimal texts of the 16-bit ids, made once each: the icon lookups run every frame.
        static readonly string[] keyTexts = new string[65536];

        public static GameDataCache GetInstance()
        {
            if (instance == null)
                instance = new GameDataCache();
            return instance;
        }

        internal static void ResetForTests()
        {
            instance = null;
            PendingCount = -1;
            FrameVersion = TemplateVersion = TextVersion = KindVersion = PlacementVersion = 0;
            Frames = new FrameRegion[0];
            Templates = new DataTemplate[0];
            KeyedTexts = new ObjectList();
            ObjectKinds = new ObjectList();
            Placements = new ObjectList();
            WorkingImages = new ObjectList();
            Images = new ObjectTable();
            Icons = new ObjectTable();
            Pictures = new ObjectTable();
            LargeTemplates = new ObjectTable();
            ReceivedList = null;
            SpriteDefinitions = new ObjectList();
            mapRequests = null;
            gameRequests = null;
            clockFrame = -1;
        }

        static MapRequests Map
        {
            get { return mapRequests ?? MapRequests.GetInstance(); }
        }

        static GameRequests MainRequests
        {
            get { return gameRequests ?? GameRequests.GetInstance(); }
        }

        public static string KeyText(int id)
        {
            if (id < short.MinValue || id > short.MaxValue)
                return "" + id;
            int index = id & 0xFFFF;
            string text = keyTexts[index];
            if (text == null)
            {
                text = "" + id;
                keyTexts[index] = text;
            }
            return text;
        }

        // ---- Sync ----

        public void OnCatalogue(ObjectList records, int frameVersion, int templateVersion, int textVersion, int kindVersion, int placementVersion, int ignored)
        {
            try
            {
                PendingCount = 0;
                LoadVersions();
                MergeImageList(records);
                FrameVersion = SyncSet(FrameSetName, frameVersion, FrameVersion, LoadFrames, Map.SendCmdM15);
                bool templatesCurrent = false;
                int kept = TemplateVersion;
                TemplateVersion = SyncSet(TemplateSetName, templateVersion, kept, LoadTemplates, Map.SendCmdM16);
                templatesCurrent = lastSetCurrent;
                if (templatesCurrent)
                    LinkTemplates(Templates);
                TextVersion = SyncSet(TextSetName, textVersion, TextVersion, LoadTexts, Map.SendCmdM37);
                KindVersion = SyncSet(KindSetName, kindVersion, KindVersion, LoadKinds, Map.SendCmdM40);
                PlacementVersion = SyncSet(PlacementSetName, placementVersion, PlacementVersion, LoadPlacements, Map.SendCmdM41);
                CheckComplete();
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        delegate void SetLoader(sbyte[] bytes);
        delegate void Request();

        static bool lastSetCurrent;

        // Loads the stored set; requests it when it is absent, unreadable (then deleted) or of
        // another version. Answers the version slot's new value.
        static int SyncSet(string name, int announced, int slot, SetLoader load, Request request)
        {
            bool loaded = false;
            sbyte[] stored = LocalStore.Load(name);
            if (stored != null)
            {
                try
                {
                    load(stored);
                    loaded = true;
                }
                catch (ThreadAbortException)
                {
                    throw;
                }
                catch (Exception failure)
                {
                    Debug.LogError("The stored data set " + name + " cannot be read (" + failure.Message + "); it is deleted and requested again");
                    PlayerPrefs.DeleteKey(name);
                }
            }
            lastSetCurrent = loaded && announced == slot;
            if (lastSetCurrent)
                return slot;
            request();
            PendingCount++;
            return announced;
        }

        static void LoadVersions()
        {
            sbyte[] stored = LocalStore.Load(VersionName);
            if (stored == null)
                return;
            try
            {
                ByteReader r = new ByteReader(stored);
                int template = r.ReadInt(), kind = r.ReadInt(), frame = r.ReadInt(), text = r.ReadInt(), placement = r.ReadInt();
                TemplateVersion = template;
                KindVersion = kind;
                FrameVersion = frame;
                TextVersion = text;
                PlacementVersion = placement;
            }
            catch (IndexOutOfRangeException)
            {
                Debug.LogError("The stored data versions cannot be read; they are deleted and every set is requested");
                PlayerPrefs.DeleteKey(VersionName);
            }
        }

        static void MergeImageList(ObjectList records)
        {
            ObjectList stored = null;
            sbyte[] bytes = LocalStore.Load(ImageListName);
            if (bytes != null)
            {
                try
                {
                    stored = ParseImageList(bytes);
                }
                catch (ThreadAbortException)
                {
                    throw;
                }
                catch (Exception failure)
                {
                    Debug.LogError("The stored image list cannot be read (" + failure.Message + "); it is deleted and every image requested");
                    PlayerPrefs.DeleteKey(ImageListName);
                }
            }
            if (stored == null)
            {
                WorkingImages = records;
                for (int i = 0; i < records.Count(); i++)
                    RequestImage(((ImageRecord)records.Get(i)).id);
                return;
            }
            WorkingImages = stored;
            for (int i = 0; i < records.Count(); i++)
            {
                ImageRecord announced = (ImageRecord)records.Get(i);
                ImageRecord held = FindWorking(announced.id);
                if (held == null)
                {
                    stored.Add(announced);
                    RequestImage(announced.id);
                }
                else if (held.version != announced.version)
                    RequestImage(announced.id);
            }
        }

        static void RequestImage(short id)
        {
            Map.SendCmdM14(id);
            PendingCount++;
        }

        static ImageRecord FindWorking(short id)
        {
            if (WorkingImages == null)
                return null;
            for (int i = 0; i < WorkingImages.Count(); i++)
            {
                ImageRecord record = (ImageRecord)WorkingImages.Get(i);
                if (record.id == id)
                    return record;
            }
            return null;
        }

        public void ApplyImageRecord(ImageRecord record)
        {
            PendingCount--;
            ImageRecord held = FindWorking(record.id);
            if (held != null)
            {
                held.data = record.data;
                held.version = record.version;
                held.baseId = record.baseId;
            }
            CheckComplete();
        }

        public void ApplyFrameSet(sbyte[] bytes)
        {
            PendingCount--;
            LoadFrames(bytes);
            LocalStore.Save(FrameSetName, bytes);
            CheckComplete();
        }

        public void ApplyTemplateSet(sbyte[] bytes)
        {
            PendingCount--;
            LoadTemplates(bytes);
            LocalStore.Save(TemplateSetName, bytes);
            LinkTemplates(Templates);
            CheckComplete();
        }

        public void ApplyTextSet(sbyte[] bytes)
        {
            PendingCount--;
            LoadTexts(bytes);
            LocalStore.Save(TextSetName, bytes);
            CheckComplete();
        }

        public void ApplyKindSet(sbyte[] bytes)
        {
            PendingCount--;
            LoadKinds(bytes);
            LocalStore.Save(KindSetName, bytes);
            CheckComplete();
        }

        public void ApplyPlacementSet(sbyte[] bytes)
        {
            PendingCount--;
            LoadPlacements(bytes);
            LocalStore.Save(PlacementSetName, bytes);
            CheckComplete();
        }

        // ---- The set formats (reply bodies and stored records alike) ----

        static void LoadFrames(sbyte[] bytes)
        {
            Frames = ParseFrames(bytes);
        }

        public static FrameRegion[] ParseFrames(sbyte[] bytes)
        {
            ByteReader r = new ByteReader(bytes);
            int n = Math.Max((int)r.ReadShort(), 0);
            FrameRegion[] frames = new FrameRegion[n];
            int length = 0;
            for (int i = 0; i < n; i++)
            {
                FrameRegion frame = new FrameRegion();
                frame.id = r.ReadShort();
                frame.imageId = r.ReadShort();
                frame.x = (short)(r.ReadByte() & 0xFF);
                frame.y = (short)(r.ReadByte() & 0xFF);
                frame.width = r.ReadByte();
                frame.height = r.ReadByte();
                if (frame.id < 0)
                    throw new FormatException("Frame id " + frame.id + " outside the frame table");
                frames[i] = frame;
                length = Math.Max(length, frame.id + 1);
            }
            FrameRegion[] table = new FrameRegion[length];
            foreach (FrameRegion frame in frames)
                table[frame.id] = frame;
            return table;
        }

        static void LoadTemplates(sbyte[] bytes)
        {
            ObjectList list = ParseTemplates(bytes, false);
            int length = 1;
            for (int i = 0; i < list.Count(); i++)
            {
                DataTemplate template = (DataTemplate)list.Get(i);
                if (template.id < 0)
                    throw new FormatException("Template id " + template.id + " outside the template table");
                length = Math.Max(length, template.id + 1);
            }
            DataTemplate[] table = new DataTemplate[length];
            for (int i = 0; i < list.Count(); i++)
            {
                DataTemplate template = (DataTemplate)list.Get(i);
                table[template.id] = template;
            }
            Templates = table;
        }

        // A template set (count, then the records), or the one record of a -97 reply.
        public static ObjectList ParseTemplates(sbyte[] bytes, bool single)
        {
            ByteReader r = new ByteReader(bytes);
            int n = single ? 1 : Math.Max((int)r.ReadShort(), 0);
            ObjectList list = new ObjectList();
            for (int i = 0; i < n; i++)
            {
                short id = r.ReadShort();
                int first = r.ReadInt();
                int second = r.ReadShort();
                short kind = r.ReadShort();
                DataTemplate template;
                if (kind == -2)
                {
                    template = new PlainTemplate();
                    template.name = r.ReadString();
                    template.byteB = r.ReadByte();
                    template.picture = r.ReadShort();
                }
                else if (kind == -1)
                {
                    MapLabel label = new MapLabel();
                    label.name = r.ReadString();
                    label.byteB = r.ReadByte();
                    label.layer = r.ReadByte();
                    label.byteD = r.ReadByte();
                    label.byteC = r.ReadByte();
                    label.picture = r.ReadShort();
                    for (int j = 0; j < 15; j++)
                    {
                        label.iconIds[j] = r.ReadShort();
                        label.offsetsX[j] = r.ReadByte();
                        label.offsetsY[j] = r.ReadByte();
                    }
                    template = label;
                }
                else if (kind >= 0)
                {
                    VariantTemplate variant = new VariantTemplate();
                    variant.imageRecordId = r.ReadShort();
                    template = variant;
                }
                else
                    throw new FormatException("Template " + id + " has the unknown kind " + kind);
                template.id = id;
                template.kind = kind;
                template.valuePair[0] = first;
                template.valuePair[1] = second;
                list.Add(template);
            }
            return list;
        }

        // Each variant takes its parent's name, byte B, layer and picture; a parent outside the
        // table, or itself a variant's missing one, is an error line for that variant only.
        static void LinkTemplates(DataTemplate[] table)
        {
            foreach (DataTemplate template in table)
            {
                if (template == null || template.kind < 0)
                    continue;
                DataTemplate parent = template.kind < table.Length ? table[template.kind] : null;
                if (parent == null)
                {
                    Debug.LogError("Template " + template.id + " names the missing parent " + template.kind);
                    continue;
                }
                template.name = parent.name;
                template.byteB = parent.byteB;
                template.layer = parent.layer;
                template.picture = parent.picture;
            }
        }

        static void LoadTexts(sbyte[] bytes)
        {
            ByteReader r = new ByteReader(bytes);
            int n = Math.Max((int)r.ReadShort(), 0);
            ObjectList list = new ObjectList();
            for (int i = 0; i < n; i++)
            {
                KeyedEntry entry = new KeyedEntry();
                entry.id = r.ReadShort();
                entry.title = r.ReadString();
                entry.text = r.ReadString();
                entry.value[0] = r.ReadInt();
                entry.flag = r.ReadByte();
                entry.number = r.ReadShort();
                list.Add(entry);
            }
            KeyedTexts = list;
        }

        static void LoadKinds(sbyte[] bytes)
        {
            ByteReader r = new ByteReader(bytes);
            int n = Math.Max((int)r.ReadShort(), 0);
            if (n > MaxKinds)
                throw new FormatException("An object kind set of " + n + " kinds, more than " + MaxKinds);
            ObjectList list = new ObjectList();
            for (int i = 0; i < n; i++)
            {
                MarkerEntry kind = new MarkerEntry();
                kind.id = r.ReadShort();
                kind.name = r.ReadString();
                kind.text = r.ReadString();
                kind.frameId = r.ReadShort();
                kind.value = r.ReadShort();
                kind.offsetX = r.ReadByte();
                kind.offsetY = r.ReadByte();
                kind.duration = DurationMillis(r.ReadShort());
                kind.extra = r.ReadShort();
                kind.listed = r.ReadByte();
                int pairs = r.ReadByte();
                for (int j = 0; j < pairs; j++)
                    kind.slots.Add(new SlotEntry(r.ReadByte(), r.ReadByte()));
                list.Add(kind);
            }
            ObjectKinds.Clear();
            ObjectKinds = list;
        }

        // A duration in seconds: 32767 is none (-1), else milliseconds.
        public static int DurationMillis(short seconds)
        {
            return seconds == short.MaxValue ? -1 : seconds * 1000;
        }

        static void LoadPlacements(sbyte[] bytes)
        {
            ByteReader r = new ByteReader(bytes);
            int n = Math.Max((int)r.ReadShort(), 0);
            if (n > MaxPlacements)
                throw new FormatException("A placement set of " + n + " placements, more than " + MaxPlacements);
            ObjectList list = new ObjectList();
            for (int i = 0; i < n; i++)
            {
                MapObjectPlacement placement = new MapObjectPlacement();
                placement.visible = true;
                placement.number = r.ReadShort();
                placement.kindId = r.ReadShort();
                placement.extra = r.ReadByte();
                placement.x = r.ReadByte();
                placement.y = r.ReadByte();
                list.Add(placement);
            }
            Placements.Clear();
            Placements = list;
        }

        // The stored image list: count, then id, base id, length (int32), bytes, version.
        public static ObjectList ParseImageList(sbyte[] bytes)
        {
            ByteReader r = new ByteReader(bytes);
            int n = r.ReadShort();
            if (n < 0)
                throw new FormatException("A stored image list of " + n + " records");
            ObjectList list = new ObjectList();
            for (int i = 0; i < n; i++)
            {
                ImageRecord record = new ImageRecord();
                record.id = r.ReadShort();
                record.baseId = r.ReadShort();
                int length = r.ReadInt();
                if (length < 0 || length > r.Available())
                    throw new FormatException("Image record " + record.id + " of " + length + " bytes where " + Math.Max(r.Available(), 0) + " remain");
                record.data = new sbyte[length];
                r.ReadInto(record.data);
                record.version = r.ReadShort();
                list.Add(record);
            }
            return list;
        }

        public static sbyte[] WriteImageList(ObjectList records)
        {
            ByteWriter w = new ByteWriter();
            w.WriteShort((short)records.Count());
            for (int i = 0; i < records.Count(); i++)
            {
                ImageRecord record = (ImageRecord)records.Get(i);
                w.WriteShort(record.id);
                w.WriteShort(record.baseId);
                int length = record.data == null ? 0 : record.data.Length;
                w.WriteInt(length);
                if (length > 0)
                    w.WriteBytes(record.data);
                w.WriteShort(record.version);
            }
            return w.ToArray();
        }

        public static sbyte[] WriteVersions()
        {
            ByteWriter w = new ByteWriter();
            w.WriteInt(TemplateVersion);
            w.WriteInt(KindVersion);
            w.WriteInt(FrameVersion);
            w.WriteInt(TextVersion);
            w.WriteInt(PlacementVersion);
            return w.ToArray();
        }

        // ---- Completion ----

        static void CheckComplete()
        {
            if (PendingCount != 0)
                return;
            ObjectList working = WorkingImages ?? new ObjectList();
            LocalStore.Save(VersionName, WriteVersions());
            try
            {
                LocalStore.Save(ImageListName, WriteImageList(working));
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            for (int i = 0; i < working.Count(); i++)
            {
                ImageRecord record = (ImageRecord)working.Get(i);
                try
                {
                    PatchAndDecode(record, working);
                }
                catch (ThreadAbortException)
                {
                    throw;
                }
                catch (Exception failure)
                {
                    Debug.LogError("Image record " + record.id + " cannot be decoded: " + failure.Message);
                }
            }
            for (int i = 0; i < working.Count(); i++)
            {
                ImageRecord record = (ImageRecord)working.Get(i);
                record.data = null;
                Images.Put(KeyText(record.id), record);
            }
            working.Clear();
            WorkingImages = null;
            DebugLog.LogValue("Game data complete: " + Images.Count() + " images, " + Templates.Length + " template slots");
            if (GameSettings.Player != null)
                GameSettings.Player.SortItemsByLayer();
            GameScreen.GetInstance().LoadOverviewGrid();
        }

        static void PatchAndDecode(ImageRecord record, ObjectList working)
        {
            if (record.baseId != -1)
            {
                ImageRecord baseRecord = null;
                for (int j = 0; j < working.Count(); j++)
                {
                    ImageRecord candidate = (ImageRecord)working.Get(j);
                    if (candidate.id == record.baseId)
                    {
                        baseRecord = candidate;
                        break;
                    }
                }
                if (baseRecord == null || baseRecord.data == null)
                    throw new FormatException("its base " + record.baseId + " is not in the image list");
                int length = record.data == null ? 0 : record.data.Length;
                if (length > baseRecord.data.Length)
                    throw new FormatException("its " + length + " bytes are longer than its base's " + baseRecord.data.Length);
                if (length > 0)
                    Array.Copy(record.data, 0, baseRecord.data, 0, length);
                record.data = baseRecord.data;
            }
            if (record.data == null || record.data.Length == 0)
                throw new FormatException("it holds no image bytes");
            record.image = ScreenMath.ImageFromBytes(ByteConvert.ToUnsignedBytes(record.data));
        }

        // ---- Stored records ----

        public static DataStream OpenStored(string name)
        {
            sbyte[] bytes = LocalStore.Load(name);
            return bytes == null ? null : new DataStream(bytes);
        }

        public static void DeleteAllStored()
        {
            LocalStore.DeleteAll();
        }

        public static void DeleteStored(int n)
        {
            try
            {
                PlayerPrefs.DeleteKey(StoredPrefix + n);
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                Debug.LogError("The stored record " + n + " could not be deleted: " + failure.Message);
            }
        }

        // ---- Lookups ----

        public DataTemplate GetRecord(int id)
        {
            if (id >= LargeTemplateStart)
                return GetLargeTemplate(id);
            if (id < 0 || id >= Templates.Length)
                return null;
            return Templates[id];
        }

        public DataTemplate GetLargeTemplate(int id)
        {
            string key = KeyText(id);
            DataTemplate template = LargeTemplates.Get(key) as DataTemplate;
            if (template != null)
                return template;
            MapLabel placeholder = new MapLabel();
            placeholder.id = -1;
            placeholder.kind = -1;
            LargeTemplates.Put(key, placeholder);
            MainRequests.SendCmdM97(id);
            return placeholder;
        }

        public string GetInheritedName(DataTemplate template)
        {
            if (template.kind < 0)
                return template.name;
            DataTemplate parent = GetRecord(template.kind);
            return parent == null ? null : parent.name;
        }

        public sbyte GetInheritedByte(DataTemplate template)
        {
            DataTemplate owner = template.kind < 0 ? template : GetRecord(template.kind);
            MapLabel label = owner as MapLabel;
            return label == null ? (sbyte)0 : label.byteC;
        }

        public ImageRecord FindImage(int id)
        {
            return Images.Get(KeyText(id)) as ImageRecord;
        }

        public void DrawIcon(DrawSurface surface, int imageId, int sx, int sy, int sw, int sh, int x, int y, int transform, int anchor)
        {
            ImageRecord record = FindImage(imageId);
            if (record == null || record.image == null)
                return;
            int unit = UiComponent.Unit;
            surface.DrawRegion(record.image, sx * unit, sy * unit, sw * unit, sh * unit, transform, x, y, anchor);
        }

        public ImageEntry GetOrRequestIcon(int id)
        {
            return GetOrRequest(Icons, id, true);
        }

        public ImageEntry GetOrRequestA(int id)
        {
            return GetOrRequest(Pictures, id, false);
        }

        static ImageEntry GetOrRequest(ObjectTable cache, int id, bool icon)
        {
            string key = KeyText(id);
            ImageEntry entry = (ImageEntry)cache.Get(key);
            if (entry == null)
            {
                entry = ImageEntry.Placeholder();
                cache.Put(key, entry);
                if (icon)
                    Map.SendCmdM80(id);
                else
                    MainRequests.SendCmdM98(id);
                return entry;
            }
            if (entry.stamp >= 0)
                entry.stamp = NowSeconds();
            return entry;
        }

        // The tick count in seconds, read once per controller frame: painting looks icons up
        // hundreds of times a frame, and the clock read costs more than the lookup itself.
        static int clockFrame = -1;
        static int clockSeconds;

        static int NowSeconds()
        {
            int frame = GameController.FrameCounter;
            if (frame != clockFrame)
            {
                clockFrame = frame;
                clockSeconds = (int)(ArrayUtil.TickCount() / 1000);
            }
            return clockSeconds;
        }

        public void DrawIconById(DrawSurface surface, int id, int x, int y, int anchor)
        {
            ImageEntry entry = GetOrRequestIcon(id);
            if (entry.stamp == -1 || entry.image == null)
                return;
            surface.DrawImage(entry.image, x, y, anchor);
        }

        // At most one idle entry leaves per call: an icon when the icon cache is over its bound,
        // else a picture when the picture cache is. Placeholders stay.
        public void EvictIdle()
        {
            int now = (int)(ArrayUtil.TickCount() / 1000);
            if (EvictOne(Icons, now))
                return;
            EvictOne(Pictures, now);
        }

        static bool EvictOne(ObjectTable cache, int now)
        {
            if (cache.Count() <= CacheBound)
                return false;
            IDictionaryEnumerator entries = cache.GetEnumerator();
            while (entries.MoveNext())
            {
                ImageEntry entry = (ImageEntry)entries.Value;
                if (entry.stamp != -1 && now - entry.stamp > IdleSeconds)
                {
                    cache.Remove(entries.Key);
                    return true;
                }
            }
            return false;
        }

        public MarkerEntry FindEntry(int id)
        {
            for (int i = 0; i < ObjectKinds.Count(); i++)
            {
                MarkerEntry kind = (MarkerEntry)ObjectKinds.Get(i);
                if (kind.id == id)
                    return kind;
            }
            return null;
        }

        public CharacterItem FindRecordC(int layer, ObjectList entries)
        {
            if (entries == null)
                return null;
            for (int i = 0; i < entries.Count(); i++)
            {
                CharacterItem entry = (CharacterItem)entries.Get(i);
                DataTemplate template = GetRecord(entry.itemId);
                if (template != null && template.layer == layer)
                    return entry;
            }
            return null;
        }

        public DataTemplate FindRecordA(ObjectList entries, int layer)
        {
            if (entries == null)
                return null;
            for (int i = 0; i < entries.Count(); i++)
            {
                MapLabel label = GetRecord(((ItemEntry)entries.Get(i)).itemId) as MapLabel;
                if (label != null && label.layer == layer)
                    return label;
            }
            return null;
        }

        public CharacterItem FindRecordB(ObjectList entries, int id)
        {
            if (entries == null)
                return null;
            for (int i = 0; i < entries.Count(); i++)
            {
                CharacterItem entry = (CharacterItem)entries.Get(i);
                if (entry.itemId == id)
                    return entry;
            }
            return null;
        }

        public static bool IsMilestone(int n)
        {
            return n == 10 || n == 20 || n == 30 || n == 40 || n == 50;
        }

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

        // ---- What the dispatcher hands over ----

        // -98: a picture arrived (stamp 0), replacing its placeholder.
        public void StorePicture(string key, GameImage image)
        {
            Pictures.Put(key, ImageEntry.Of(image));
        }

        // -80: an icon arrived (stamp 0), replacing its placeholder.
        public void StoreIcon(string key, GameImage image)
        {
            Icons.Put(key, ImageEntry.Of(image));
        }

        // -97: the one template of the reply goes to the large-template cache under its id.
        public void StoreLargeTemplate(sbyte[] bytes)
        {
            DataTemplate template = (DataTemplate)ParseTemplates(bytes, true).Get(0);
            LargeTemplates.Put(KeyText(template.id), template);
        }

        public void AddSpriteDefinition(SpriteDefinition definition)
        {
            SpriteDefinitions.Add(definition);
        }

        public void SetReceivedList(ObjectList entries)
        {
            ReceivedList = entries;
        }

        // The login starts a new icon cache.
        public void ReplaceIconCache()
        {
            Icons = new ObjectTable();
        }
    }
}
