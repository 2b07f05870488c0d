namespace Game.Foundation
{
    // A record of the item data tables' catalogue table: a kind of map creature. Request 71 sends
    // its id; a map entity made from it takes its name, its sprites by growth stage, its frame
    // table and its time limit.
    public class TableRecord
    {
        public sbyte Id;
        public string name;
        public string secondText;
        public int[] Pair = new int[2];
        // Minutes a creature of this kind runs (the entity's countdown).
        public int TimeLimit;
        public short number;
        // The sprite id of each growth stage (0 to 2).
        public short[] StageSprites = new short[3];
        // Frames in one sprite strip; 0 is refused by the entities (nothing to cut).
        public sbyte FrameCount;
        // The frame of each move mode (row) and animation step (column).
        public sbyte[][] FrameTable = { new sbyte[12], new sbyte[12], new sbyte[12] };
        // 4: the sprite hangs from its position (anchored at the top), else it stands on it. The
        // same byte is the category the field's entity list makes the creature by (1 follower,
        // 2 field entity, 3 guard, 4 pen animal): the record has no other byte after its frame
        // table.
        public sbyte AnchorKind;
        public short extraA;
        public short extraB = -1;
        public short extraC = -1;
    }
}
