using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the multi-list screen's field and pen: the values its creatures and timed
    // items read, and the receivers of the entity lists (commands 61, 78 and 79). The screens
    // issue replaces it.
    public partial class MultiListScreen
    {
        // The field's top-left point, its columns, its width in tiles and whose field it is.
        public static SlotEntry FieldOrigin = new SlotEntry();
        public static int FieldColumns;
        public static int FieldWidth;
        public static int FieldOwner;
        // The pen's corner point and width in tiles.
        public static SlotEntry PenCorner = new SlotEntry();
        public static int PenWidth;
        // The item lists by group (FieldItem items); a group outside the array has none.
        public static ObjectList[] ItemLists = { new ObjectList(), new ObjectList(), new ObjectList() };
        // The tile the cursor rests on.
        public static int CursorTileX = -1;
        public static int CursorTileY = -1;
        // The three marker pictures and the marker sheet of the timed items, and the status sheet
        // of the entities (frames 9 x 13 units); null until the shared pictures load them.
        public static GameImage MarkerA;
        public static GameImage MarkerB;
        public static GameImage MarkerC;
        public static SpriteSheet MarkerSheet;
        public static SpriteSheet StatusSheet;
        // The timed items (TimedMapItem) and the creatures (MapEntity) the screen shows.
        public static ObjectList Slots = new ObjectList();
        public static ObjectList Entities = new ObjectList();
        // What UseEntryById answers.
        public static bool UseEntryAnswer = true;

        public static ObjectList ItemList(int group)
        {
            return group >= 0 && group < ItemLists.Length && ItemLists[group] != null ? ItemLists[group] : EmptyList;
        }

        static readonly ObjectList EmptyList = new ObjectList();

        // The creature at that index of the list; null outside it.
        public static MapEntity EntityAt(int index)
        {
            return index >= 0 && index < Entities.Count() ? Entities.Get(index) as MapEntity : null;
        }

        public static void ShowDeltaNumber(int before, int after, TimedMapItem slot, MapEntity entity)
        {
            StandInValues.Call("MultiListScreen.ShowDeltaNumber", before, after, slot == null ? "-" : "slot", entity == null ? "-" : "entity " + entity.id);
        }

        public static bool UseEntryById(int id, int ownerId)
        {
            StandInValues.Call("MultiListScreen.UseEntryById", id, ownerId);
            return UseEntryAnswer;
        }

        public static void ShowSlots(int id, ObjectList slots, ObjectList entities, int b1, int b2)
        {
            StandInValues.Call("MultiListScreen.ShowSlots", id, slots.Count() + " slots", entities.Count() + " entities", b1, b2);
            Slots = slots;
            Entities = entities;
        }

        public static void OnSlotChanged(int index) { StandInValues.Call("MultiListScreen.OnSlotChanged", index); }
        public static void OnEntitiesChanged() { StandInValues.Call("MultiListScreen.OnEntitiesChanged"); }
        public void LeaveVisit() { StandInLog.Call("MultiListScreen.LeaveVisit"); }
    }
}
