using Game.Foundation;
using Game.Screens;
using MirelEngine;

namespace Game.Net
{
    // The farm's cells (TimedMapItem) and animals as the server sends them: reply 61 builds
    // both, 78 changes one cell, 79 one animal. Each reads its message's body and hands the
    // result to the farm screen; the item message handler calls them inside its guard (a body
    // that ends early fails there, values already applied stay applied).
    public static class EntityLists
    {
        // The field's map, where a list of the same length updates the creatures it has.
        public const int FieldMap = 24;
        // The maps on which 78 and 79 apply.
        public const int SecondFieldMap = 53;

        // i32 id; unless id is -1: i8 n and n timed items, i8 m and m creatures; then i8 b1, i8 b2.
        public static void Read61(ByteReader r)
        {
            int id = r.ReadInt();
            ObjectList slots = new ObjectList();
            ObjectList entities = new ObjectList();
            if (id != -1)
            {
                int n = r.ReadByte();
                for (int i = 0; i < n; i++)
                {
                    TimedMapItem item = new TimedMapItem();
                    item.visible = true;
                    item.recordId = r.ReadByte();
                    if (item.recordId != -1)
                        ItemRequests.ReadSlotState(item, r);
                    slots.Add(item);
                }
                ReadEntities(r, entities);
            }
            int b1 = r.ReadByte();
            int b2 = r.ReadByte();
            FarmScreen.GetInstance().EnterFarm(id, slots, entities, b1, b2);
        }

        // The animals of 61: off the farm map the farm's animals and the three counts start
        // again; on it, a list of the same length keeps its animals (updated in place). A new creature's class is
        // its kind's category (the table record's AnchorKind byte), its id its index.
        static void ReadEntities(ByteReader r, ObjectList entities)
        {
            int m = r.ReadByte();
            if (World.mapId != FieldMap)
            {
                FarmScreen.animals.Clear();
                FieldEntity.Count = 0;
                GuardEntity.Count = 0;
                FollowerActor.Count = 0;
            }
            ObjectList existing = FarmScreen.animals;
            bool reuse = World.mapId == FieldMap && existing.Count() != 0 && existing.Count() == m;
            for (int i = 0; i < m; i++)
            {
                sbyte kind = r.ReadByte();
                if (kind == -1)
                    continue;
                MapEntity entity = reuse ? existing.Get(i) as MapEntity : Create(i, kind);
                if (entity == null)
                {
                    // The state record is there all the same: read past it so that the entries
                    // after this one stay in step.
                    ItemRequests.SkipEntityState(r);
                    continue;
                }
                entity.Kind = kind;
                ItemRequests.ReadEntityState(entity, r);
                entities.Add(entity);
            }
        }

        // The creature of a kind's category; null (with an error line) for a kind without a
        // record or a category outside 1 to 4.
        public static MapEntity Create(int index, sbyte kind)
        {
            TableRecord record = DataTables.FindC(kind);
            int category = record == null ? -1 : record.AnchorKind;
            switch (category)
            {
                case 1: return new FollowerActor(index, kind, 0);
                case 2: return new FieldEntity(index, kind);
                case 3: return new GuardEntity(index, kind);
                case 4: return new PenAnimal(index, kind, 0);
            }
            Debug.LogError("Creature " + index + " of the field: kind " + kind + (record == null ? " has no table record" : " has the unknown category " + category) + "; it is left out");
            return null;
        }

        // On maps 24 and 53: i8 cell index, i8 seed and the cell's state; the cell is refreshed.
        // An index outside the farm's cells is logged and the message dropped.
        public static void Read78(ByteReader r)
        {
            if (World.mapId != FieldMap && World.mapId != SecondFieldMap)
                return;
            int index = r.ReadByte();
            TimedMapItem item = FarmScreen.CellAt(index);
            if (item == null)
            {
                Debug.LogError("Command 78 names the cell " + index + " of " + FarmScreen.CellCount() + "; it is dropped");
                return;
            }
            item.recordId = r.ReadByte();
            ItemRequests.ReadSlotState(item, r);
            FarmScreen.RefreshCell(index);
        }

        // On maps 24 and 53: i8 animal id, i8 kind; unless the kind is -1, the animal's kind and
        // state, then the animals are brought up to date (a kind of -1 changes nothing). The animal is found by its id, not by
        // its place in the list: a sold animal leaves the list and the places after it move up.
        public static void Read79(ByteReader r)
        {
            if (World.mapId != FieldMap && World.mapId != SecondFieldMap)
                return;
            int index = r.ReadByte();
            sbyte kind = r.ReadByte();
            if (kind != -1)
            {
                MapEntity entity = FarmScreen.FindAnimal(index);
                if (entity == null)
                {
                    Debug.LogError("Command 79 names the animal " + index + ", which the farm does not have; it is dropped");
                    return;
                }
                entity.Kind = kind;
                ItemRequests.ReadEntityState(entity, r);
                FarmScreen.UpdateAnimals();
            }
        }
    }
}
