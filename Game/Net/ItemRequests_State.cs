using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // The server's state records of a timed item and of a creature, read field by field from
    // the item screen's messages (commands 61, 78 and 79, EntityLists).
    public partial class ItemRequests
    {
        // The bytes of one creature's state record: i32, three i8 and three booleans.
        public const int EntityStateSize = 10;

        // i16 minutes, i8 percent (each change shown first), i8 stage, bool slot flag, bool
        // marker A, bool marker B.
        public static void ReadSlotState(TimedMapItem item, ByteReader r)
        {
            short minutes = r.ReadShort();
            FarmScreen.ShowDeltaNumber(item.elapsedMinutes, minutes, item, null);
            item.elapsedMinutes = minutes;
            item.elapsedSeconds = minutes * 60L;
            sbyte percent = r.ReadByte();
            FarmScreen.ShowDeltaNumber(item.percent, percent, item, null);
            item.percent = percent;
            item.stage = r.ReadByte();
            item.slotFlag = r.ReadBool();
            item.markerA = r.ReadBool();
            item.markerB = r.ReadBool();
        }

        // i32 elapsed, i8 progress (its change shown first), i8 state byte, i8 state value,
        // bool collect enabled, bool flag 0, bool flag 1.
        public static void ReadEntityState(MapEntity entity, ByteReader r)
        {
            entity.Elapsed = r.ReadInt();
            sbyte progress = r.ReadByte();
            FarmScreen.ShowDeltaNumber(entity.Progress, progress, null, entity);
            entity.Progress = progress;
            entity.StateByte = r.ReadByte();
            entity.StateValue = r.ReadByte();
            entity.CollectEnabled = r.ReadBool();
            entity.States[0] = r.ReadBool();
            entity.States[1] = r.ReadBool();
        }

        // Passes over a state record that no creature takes.
        public static void SkipEntityState(ByteReader r)
        {
            r.ReadInt();
            for (int i = 4; i < EntityStateSize; i++)
                r.ReadByte();
        }
    }
}
