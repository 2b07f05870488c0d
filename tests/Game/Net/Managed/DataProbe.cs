using System;
using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using MirelEngine;
using Game.UI;

namespace GameTests
{
    // Records the requests the data cache and the item tables send, as "command(hex body)".
    public sealed class RecordingTransport : INetTransport
    {
        public readonly List<string> Sent = new List<string>();
        public bool IsConnected() { return true; }
        public void SetListener(NetListener listener) { }
        public void Connect(string host, int port) { }
        public void Disconnect() { }

        public void Send(NetMessage message)
        {
            sbyte[] body = message.GetWriter().ToArray();
            StringBuilder text = new StringBuilder().Append((int)message.Command);
            if (body.Length > 0)
            {
                text.Append('(');
                for (int i = 0; i < body.Length; i++)
                    text.Append(i > 0 ? " " : "").Append(((byte)body[i]).ToString("X2"));
                text.Append(')');
            }
            Sent.Add(text.ToString());
        }
    }

    // The data reply handler, the game data cache and the item data tables with empty
    // preferences and their requests recorded: the tests build server replies, hand them over
    // and read back the sets, the caches, the stored records and the requests.
    public static class DataProbe
    {
        static RecordingTransport transport;

        public static void Reset()
        {
            DispatchProbe.Reset();
            PlayerPrefs.DeleteAll();
            GameDataCache.ResetForTests();
            DataTables.ResetForTests();
            transport = new RecordingTransport();
            GameDataCache.mapRequests = new MapRequests(transport);
            GameDataCache.gameRequests = new GameRequests(transport);
            DataTables.itemRequests = new ItemRequests(transport);
            DataRecordHandler.Install();
        }

        // A later run: the class-wide state back at its start, the preferences kept.
        public static void Restart()
        {
            GameDataCache.ResetForTests();
            DataTables.ResetForTests();
            GameDataCache.mapRequests = new MapRequests(transport);
            GameDataCache.gameRequests = new GameRequests(transport);
            DataTables.itemRequests = new ItemRequests(transport);
            transport.Sent.Clear();
            // The player's record of a new run has no look chosen yet (the appearance screen
            // that the first run's completion showed set one).
            Game.Screens.AppearanceScreen.Instance = null;
            if (GameSettings.Player != null)
                GameSettings.Player.variant = 0;
        }


        // The requests since the last call, space-separated.
        public static string Sent()
        {
            string text = string.Join(" ", transport.Sent.ToArray());
            transport.Sent.Clear();
            return text;
        }

        // The rest of the body the handler left unread.
        public static int Handle(int command, sbyte[] body)
        {
            NetMessage message = new NetMessage((sbyte)command, body);
            MessageDispatcher.GetInstance().HandleMessage(message);
            return message.GetReader().Available();
        }

        public static int Pending() { return GameDataCache.PendingCount; }
        public static int LoadedVersion() { return DataTables.LoadedVersion; }

        public static string Working()
        {
            if (GameDataCache.WorkingImages == null)
                return "null";
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < GameDataCache.WorkingImages.Count(); i++)
                text.Append(i > 0 ? " " : "").Append(Describe((ImageRecord)GameDataCache.WorkingImages.Get(i)));
            return text.ToString();
        }

        static string Describe(ImageRecord record)
        {
            StringBuilder text = new StringBuilder();
            text.Append(record.id).Append(" v").Append(record.version).Append(" base ").Append(record.baseId).Append(" data ");
            text.Append(record.data == null ? "null" : record.data.Length.ToString());
            if (record.image != null)
                text.Append(" image ").Append(record.image.width).Append('x').Append(record.image.height);
            return text.ToString();
        }

        public static string Image(int id)
        {
            ImageRecord record = GameDataCache.GetInstance().FindImage(id);
            return record == null ? "none" : Describe(record);
        }

        public static string Stored(string name)
        {
            sbyte[] bytes = LocalStore.Load(name);
            if (bytes == null)
                return "none";
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < bytes.Length; i++)
                text.Append(i > 0 ? " " : "").Append(((byte)bytes[i]).ToString("X2"));
            return text.ToString();
        }

        public static void Store(string name, sbyte[] bytes) { LocalStore.Save(name, bytes); }

        public static string Versions()
        {
            return GameDataCache.FrameVersion + " " + GameDataCache.TemplateVersion + " " + GameDataCache.TextVersion + " " +
                   GameDataCache.KindVersion + " " + GameDataCache.PlacementVersion;
        }

        public static string Sets()
        {
            int frames = 0, templates = 0;
            foreach (FrameRegion frame in GameDataCache.Frames)
                frames += frame != null ? 1 : 0;
            foreach (DataTemplate template in GameDataCache.Templates)
                templates += template != null ? 1 : 0;
            return "frames " + frames + "/" + GameDataCache.Frames.Length + " templates " + templates + "/" + GameDataCache.Templates.Length +
                   " texts " + GameDataCache.KeyedTexts.Count() + " kinds " + GameDataCache.ObjectKinds.Count() + " placements " +
                   GameDataCache.Placements.Count();
        }

        public static string Template(int id)
        {
            DataTemplate template = GameDataCache.GetInstance().GetRecord(id);
            if (template == null)
                return "null";
            return template.GetType().Name + " " + template.id + " kind " + template.kind + " '" + template.name + "' B " + template.byteB +
                   " layer " + template.layer + " picture " + template.picture + " values " + template.valuePair[0] + "," + template.valuePair[1];
        }

        public static string Frame(int id)
        {
            if (id < 0 || id >= GameDataCache.Frames.Length || GameDataCache.Frames[id] == null)
                return "null";
            FrameRegion f = GameDataCache.Frames[id];
            return f.id + " image " + f.imageId + " at " + f.x + "," + f.y + " size " + f.width + "x" + f.height;
        }

        public static string Kind(int index)
        {
            return ObservedValues.Describe(GameDataCache.ObjectKinds.Get(index));
        }

        public static string Placement(int index)
        {
            return ObservedValues.Describe(GameDataCache.Placements.Get(index));
        }

        public static string Text(int index)
        {
            return ObservedValues.Describe(GameDataCache.KeyedTexts.Get(index));
        }

        // ---- Direct calls ----

        public static string RoundTripImageList(sbyte[] bytes)
        {
            ObjectList list = GameDataCache.ParseImageList(bytes);
            sbyte[] written = GameDataCache.WriteImageList(list);
            StringBuilder text = new StringBuilder(list.Count() + " records;");
            foreach (sbyte b in written)
                text.Append(' ').Append(((byte)b).ToString("X2"));
            return text.ToString();
        }

        public static string WriteVersions(int frame, int template, int text, int kind, int placement)
        {
            GameDataCache.FrameVersion = frame;
            GameDataCache.TemplateVersion = template;
            GameDataCache.TextVersion = text;
            GameDataCache.KindVersion = kind;
            GameDataCache.PlacementVersion = placement;
            sbyte[] bytes = GameDataCache.WriteVersions();
            StringBuilder hex = new StringBuilder();
            foreach (sbyte b in bytes)
                hex.Append(hex.Length > 0 ? " " : "").Append(((byte)b).ToString("X2"));
            return hex.ToString();
        }

        public static int IsMilestone(int n) { return GameDataCache.IsMilestone(n) ? 1 : 0; }
        public static int DurationMillis(int seconds) { return GameDataCache.DurationMillis((short)seconds); }

        public static string GetOrRequestIcon(int id)
        {
            ImageEntry entry = GameDataCache.GetInstance().GetOrRequestIcon(id);
            return "stamp " + entry.stamp + " " + (entry.image == null ? "no image" : "image " + entry.width + "x" + entry.height);
        }

        public static string GetOrRequestPicture(int id)
        {
            ImageEntry entry = GameDataCache.GetInstance().GetOrRequestA(id);
            return "stamp " + entry.stamp + " " + (entry.image == null ? "no image" : "image " + entry.width + "x" + entry.height);
        }

        // n filled entries idle for an hour in the icon cache (or the picture cache).
        public static void FillIdle(bool icons, int n)
        {
            int now = (int)(ArrayUtil.TickCount() / 1000);
            ObjectTable cache = icons ? GameDataCache.Icons : GameDataCache.Pictures;
            for (int i = 0; i < n; i++)
            {
                ImageEntry entry = new ImageEntry();
                entry.stamp = now - 3600;
                cache.Put(GameDataCache.KeyText(1000 + i), entry);
            }
        }

        // The cache's entry as it stands, without touching its stamp.
        public static string IconEntry(int id) { return Entry(GameDataCache.Icons, id); }
        public static string PictureEntry(int id) { return Entry(GameDataCache.Pictures, id); }

        static string Entry(ObjectTable cache, int id)
        {
            ImageEntry entry = cache.Get(GameDataCache.KeyText(id)) as ImageEntry;
            if (entry == null)
                return "none";
            return "stamp " + entry.stamp + " " + (entry.image == null ? "no image" : "image " + entry.width + "x" + entry.height);
        }

        // An icon reference drawn before its icon arrived: nothing is drawn (no surface needed).
        public static void DrawIconRef(int id)
        {
            IconRef icon = new IconRef();
            icon.iconId = (short)id;
            icon.Draw(null, 0, 0, 0, 0);
        }

        public static string CacheSizes() { return GameDataCache.Icons.Count() + " " + GameDataCache.Pictures.Count(); }
        public static void EvictIdle() { GameDataCache.GetInstance().EvictIdle(); }

        // The completion of a working list built here: records of (id, base id, data). The arrays
        // handed over are kept, so that the patching in place is seen after the data is dropped.
        static readonly List<sbyte[]> kept = new List<sbyte[]>();

        public static void AddWorking(int id, int baseId, sbyte[] data)
        {
            ImageRecord record = new ImageRecord();
            record.id = (short)id;
            record.baseId = (short)baseId;
            record.data = data;
            kept.Add(data);
            GameDataCache.WorkingImages.Add(record);
        }

        public static string Kept(int index)
        {
            sbyte[] data = kept[index];
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < Math.Min(data.Length, 8); i++)
                text.Append(i > 0 ? " " : "").Append(((byte)data[i]).ToString("X2"));
            return text.ToString();
        }

        public static void ClearKept() { kept.Clear(); }

        // Completion with nothing pending: a catalogue of no records and no sets outstanding.
        public static void CompleteNow()
        {
            GameDataCache.PendingCount = 1;
            GameDataCache.GetInstance().ApplyImageRecord(new ImageRecord { id = -32768 });
        }

        public static void SetPlayerItems(sbyte[] ids)
        {
            GameSettings.Player.items = null;
            foreach (sbyte id in ids)
                GameSettings.Player.AddItem(new ItemEntry { itemId = id });
        }

        public static string PlayerItems()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < GameSettings.Player.items.Count(); i++)
                text.Append(i > 0 ? " " : "").Append(((ItemEntry)GameSettings.Player.items.Get(i)).itemId);
            return text.ToString();
        }

        public static void ApplyTemplates(sbyte[] bytes) { GameDataCache.GetInstance().ApplyTemplateSet(bytes); }

        // ---- Item tables ----

        // A reply 51 body: n, n x (ignored, version), the frame and catalogue table versions.
        public static void ItemCatalogue(sbyte[] body)
        {
            ByteReader r = new ByteReader(body);
            int n = r.ReadByte();
            short[] ignored = new short[Math.Max(n, 0)];
            short[] versions = new short[Math.Max(n, 0)];
            for (int i = 0; i < n; i++)
            {
                ignored[i] = r.ReadShort();
                versions[i] = r.ReadShort();
            }
            int frameVersion = r.ReadInt();
            DataTables.OnItemCatalogue(n, ignored, versions, frameVersion, r.ReadInt());
        }

        public static void ItemImage(int number, int version, sbyte[] bytes) { DataTables.ApplyItemImage(number, (short)version, bytes); }
        public static void FrameTable(sbyte[] bytes) { DataTables.ApplyFrameTable(bytes); }
        public static void CatalogueTable(sbyte[] bytes) { DataTables.ApplyCatalogueTable(bytes); }
        public static void SaveItemVersions() { DataTables.SaveVersions(); }
        public static int FindCIsNull(int id) { return DataTables.FindC(id) == null ? 1 : 0; }
        public static string Metadata() { return Stored(DataTables.MetadataName); }

        public static string ItemTables()
        {
            StringBuilder text = new StringBuilder();
            text.Append("items ").Append(ObservedValues.Describe(DataTables.Items));
            text.Append(" keyed ").Append(ObservedValues.Describe(DataTables.KeyedEntries));
            text.Append(" records ").Append(ObservedValues.Describe(DataTables.TableRecords));
            text.Append(" icons ").Append(ObservedValues.Describe(DataTables.IconRefs));
            return text.ToString();
        }
    }
}
