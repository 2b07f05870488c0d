namespace Game.Foundation
{
    // Stand-in of the data tables' record of a kind of map creature: only its id, which request
    // 71 sends. The data tables' issue fills in the rest of its fields and reads them.
    public class TableRecord
    {
        public sbyte Id;
    }
}
