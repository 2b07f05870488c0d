using System;
using Game.Foundation;

namespace Game.Net
{
    // The second-level handler installed while the game fetches its data sets after the login:
    // it reads the catalogue (-11) and the image records (-14) itself and hands the five other
    // sets (-15, -16, -37, -40, -41) to the game data cache as their raw bytes. Every other
    // command is ignored. One message is handled inside one guard: a failure is logged and the
    // rest of that message dropped; what the cache was already given stays.
    public class DataRecordHandler : GuardedSubHandler
    {
        static readonly DataRecordHandler shared = new DataRecordHandler();

        public static void Install()
        {
            MessageDispatcher.GetInstance().SubHandler = shared;
        }

        protected override void HandleMessage(NetMessage message)
        {
            ByteReader r = message.GetReader();
            GameDataCache cache = GameDataCache.GetInstance();
            switch (message.Command)
            {
            case -11:
            {
                ObjectList records = new ObjectList();
                ReadRecords(r, records);
                short frameVersion = r.ReadShort();
                short templateVersion = r.ReadShort();
                short textVersion = r.ReadShort();
                short kindVersion = r.ReadShort();
                short placementVersion = r.ReadShort();
                ReadRecords(r, records);
                int ignored = r.ReadInt();
                cache.OnCatalogue(records, frameVersion, templateVersion, textVersion, kindVersion, placementVersion, ignored);
                break;
            }
            case -14:
            {
                ImageRecord record = new ImageRecord();
                record.id = r.ReadShort();
                record.version = r.ReadShort();
                record.data = new sbyte[r.ReadUnsignedShort()];
                r.ReadInto(record.data);
                record.baseId = r.Available() >= 2 ? r.ReadShort() : (short)-1;
                cache.ApplyImageRecord(record);
                break;
            }
            case -15:
                cache.ApplyFrameSet(ReadRest(r));
                break;
            case -16:
                cache.ApplyTemplateSet(ReadRest(r));
                break;
            case -37:
                cache.ApplyTextSet(ReadRest(r));
                break;
            case -40:
                cache.ApplyKindSet(ReadRest(r));
                break;
            case -41:
                cache.ApplyPlacementSet(ReadRest(r));
                break;
            }
        }

        // A signed count, then that many (id, version) pairs; a negative count reads none.
        static void ReadRecords(ByteReader r, ObjectList records)
        {
            int n = r.ReadByte();
            for (int i = 0; i < n; i++)
            {
                ImageRecord record = new ImageRecord();
                record.id = r.ReadShort();
                record.version = r.ReadShort();
                records.Add(record);
            }
        }

        static sbyte[] ReadRest(ByteReader r)
        {
            sbyte[] bytes = new sbyte[Math.Max(r.Available(), 0)];
            r.ReadInto(bytes);
            return bytes;
        }
    }
}
