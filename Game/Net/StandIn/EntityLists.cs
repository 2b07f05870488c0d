using System;
using Game.Foundation;

namespace Game.Net
{
    // Stand-in of the multi-list screen's slot and creature lists as commands 61, 78 and 79 fill
    // them: each operation reads exactly the bytes of its list (so the rest of the message stays
    // in step) and logs one "[stand-in] " line with the values. The slots are the values read
    // (record id, minutes, percent, stage, three flags); the creatures their kind and state
    // (elapsed, progress, state byte, state value, three flags). Every kind other than -1 is
    // read as a creature. The map creatures' issue replaces this file.
    public static class EntityLists
    {
        // 61: i8 n and n timed slots (i8 record id; the slot state unless it is -1).
        public static ObjectList ReadSlots(ByteReader r)
        {
            ObjectList slots = new ObjectList();
            int n = Math.Max((int)r.ReadByte(), 0);
            for (int i = 0; i < n; i++)
            {
                sbyte recordId = r.ReadByte();
                slots.Add(recordId == -1 ? new int[] { -1 } : ReadSlotState(r, recordId));
            }
            StandInValues.Call("EntityLists.ReadSlots", slots);
            return slots;
        }

        // 61: i8 m and m creatures (i8 kind; the creature state unless it is -1).
        public static ObjectList ReadEntities(ByteReader r)
        {
            ObjectList entities = new ObjectList();
            int m = Math.Max((int)r.ReadByte(), 0);
            for (int i = 0; i < m; i++)
            {
                sbyte kind = r.ReadByte();
                if (kind != -1)
                    entities.Add(ReadEntityState(r, kind));
            }
            StandInValues.Call("EntityLists.ReadEntities", entities);
            return entities;
        }

        // 78: the slot at the index gets an i8 record id and the slot state (also for -1).
        public static void ReadSlotChange(ByteReader r, int index)
        {
            sbyte recordId = r.ReadByte();
            StandInValues.Call("EntityLists.ReadSlotChange", index, ReadSlotState(r, recordId));
        }

        // 79: the creature at the index gets the kind and the creature state.
        public static void ReadEntityChange(ByteReader r, int index, sbyte kind)
        {
            StandInValues.Call("EntityLists.ReadEntityChange", index, ReadEntityState(r, kind));
        }

        // i16 minutes, i8 percent, i8 stage, three bools.
        static int[] ReadSlotState(ByteReader r, sbyte recordId)
        {
            short minutes = r.ReadShort();
            return new int[] { recordId, minutes, r.ReadByte(), r.ReadByte(), r.ReadBool() ? 1 : 0, r.ReadBool() ? 1 : 0, r.ReadBool() ? 1 : 0 };
        }

        // i32 elapsed, i8 progress, i8 state byte, i8 state value, three bools.
        static int[] ReadEntityState(ByteReader r, sbyte kind)
        {
            int elapsed = r.ReadInt();
            return new int[] { kind, elapsed, r.ReadByte(), r.ReadByte(), r.ReadByte(), r.ReadBool() ? 1 : 0, r.ReadBool() ? 1 : 0, r.ReadBool() ? 1 : 0 };
        }
    }
}
