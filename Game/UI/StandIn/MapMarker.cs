namespace Game.UI
{
    // Stand-in of the map's marker element: the fields the map requests -74 and -66 send and the area entry (-93) fills. The
    // UI issue replaces it with the element itself.
    public class MapMarker
    {
        // Position in map pixels.
        public int x;
        public int y;
        public bool visible;
        // From a signed byte.
        public int kind;
        // A value carried over from the placement record, and the id of the marker's template
        // entry (the second of the two 16-bit values Init takes).
        public short placementValue;
        public short entryId;
        // Drawing transform: 0 none, otherwise mirrored.
        public sbyte transform;
        // Set by the area entry (-93): a value of the marker's record, and the active flag.
        public int a;
        public byte active;
        // Where the marker moves to (map pixels), and the tile value of the alternative map's
        // entry (-65).
        public int targetX;
        public int targetY;
        public sbyte tileValue;

        public MapMarker()
        {
            visible = true;
        }

        public void Init(int kind, int x, int y, short placementValue, short entryId)
        {
            StandInLog.Call("MapMarker.Init " + kind + " " + x + " " + y + " " + placementValue + " " + entryId);
            visible = true;
            this.kind = (sbyte)kind;
            this.x = x;
            this.y = y;
            this.placementValue = placementValue;
            this.entryId = entryId;
        }
    }
}
