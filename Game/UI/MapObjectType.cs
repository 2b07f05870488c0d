using Game.Foundation;
using Game.Net;

namespace Game.UI
{
    // The definition of one kind of object the map, the screens and the painters draw: a name,
    // a few small numbers and eight frame numbers. The data tables hold them (DataTables.Items,
    // found by id with DataTables.FindB) and their loader fills every field; the grid screen
    // reads extra as the type's two prices. The meaning of the other numbers lies with their
    // readers. Main thread only.
    public class MapObjectType
    {
        public string name;
        // The name in upper case, made by the loader.
        public string nameKey;
        // Stored from a byte.
        public short id;
        public sbyte[] flags = new sbyte[2];
        public short valueA, valueB;
        // Entry 0 is read with the record, entry 1 from a later section of the table.
        public short[] extra = new short[2];
        public short valueC, valueD;
        // Entry k is the index of frame k in the data tables' frame table (DataTables.FrameTable);
        // null until the loader sets them.
        public short[] frames;

        public MapObjectType() { }

        // Region frames[k] of the frame table from its item image, its rectangle at display
        // scale, untransformed, at (x, y) with the anchor. k outside 0..7, a frame outside the
        // table or no frames are the runtime's errors (the callers pass 7 or their own frame).
        public void DrawFrame(DrawSurface surface, int k, int x, int y, int anchor)
        {
            FrameRegion region = DataTables.FrameTable[frames[k]];
            region.DrawFromSheet(surface, x, y, anchor);
        }
    }
}
