using Game.Foundation;

namespace Game.Screens
{
    // Stand-in of an item lying on the multi-list screen's field or in its pen: its position
    // (the mover's), the entry id it stands for and the mark the screen sets (not 0: taken).
    public class FieldItem : EasedMover
    {
        public short Id;
        public int Marked;
    }
}
