namespace Game.Foundation
{
    // A record of the item data tables' catalogue table (a kind of map creature): request 71
    // sends its id; a map walker made from it takes its name.
    public class TableRecord
    {
        public sbyte Id;
        public string name;
        public string secondText;
        public int[] values = new int[2];
        public int value;
        public short number;
        public short[] triple = new short[3];
        public sbyte first;
        public sbyte[][] rows = { new sbyte[12], new sbyte[12], new sbyte[12] };
        public sbyte last;
        public short extraA;
        public short extraB = -1;
        public short extraC = -1;
    }
}
