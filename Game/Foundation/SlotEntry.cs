namespace Game.Foundation
{
    // A small position record of map and list code.
    public class SlotEntry
    {
        public int X;
        public int Y;
        public int Value;
        // -1 when unset.
        public short Kind = -1;

        public SlotEntry() { }

        public SlotEntry(int x, int y)
        {
            X = x;
            Y = y;
        }

        public SlotEntry(int x, int y, int value)
        {
            X = x;
            Y = y;
            Value = value;
        }

        // The in-place forms of the constructors, for a record that is kept and reused: each
        // marks the kind unset again. Reset clears the position and keeps the third value.
        public void Set(int x, int y)
        {
            X = x;
            Y = y;
            Kind = -1;
        }

        public void Set3(int x, int y, int value)
        {
            X = x;
            Y = y;
            Value = value;
            Kind = -1;
        }

        public void Reset()
        {
            X = 0;
            Y = 0;
            Kind = -1;
        }

        // Both distances at most range (inclusive).
        public bool IsNear(SlotEntry other, int range)
        {
            return IntMath.Abs(other.X - X) <= range && IntMath.Abs(other.Y - Y) <= range;
        }

        public bool IsNearX(int x, int range) { return IntMath.Abs(x - X) <= range; }
        public bool IsNearY(int y, int range) { return IntMath.Abs(y - Y) <= range; }
    }
}
