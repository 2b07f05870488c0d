using Game.Foundation;

namespace Game.Screens
{
    // Stand-in of the farm screen's statics the map derivation writes: the farm's owner, its plots
    // and the anchors of the owner's name and the two farm edges. The farm issue replaces it.
    public static class FarmScreen
    {
        public static int ownerId;
        // A farm cell is held down, or the farm tour runs: the map's auto-selection pauses.
        public static bool cellPressed;
        public static bool tourActive;
        // (column, row) per plot cell, in the order the map record has them.
        public static SlotEntry[] plots = new SlotEntry[64];
        public static SlotEntry ownerNameAnchor;
        public static SlotEntry rightAnchor;
        public static SlotEntry leftAnchor;
    }

    // Stand-ins of the farm animals' and guard's statics the map derivation reads and writes.
    public static class FarmAnimal1
    {
        public static int count;
        public static SlotEntry troughAnchor;
    }

    public static class FarmAnimal2
    {
        public static int spotCount;
        public static SlotEntry spotPoint;
        public static SlotEntry troughAnchor;
    }

    public static class FarmGuard
    {
        public static int guardCount;
        public static SlotEntry spotPoint;
    }
}
