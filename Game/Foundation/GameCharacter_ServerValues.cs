namespace Game.Foundation
{
    // Values the server sets on a character for the screens that show them.
    public partial class GameCharacter
    {
        // The companion's value (-70).
        public short companionValue;
        // The second value (-82).
        public short secondValue;
        // The character's list of marks (-85, MarkEntry items) and its 16-bit counter.
        public ObjectList listValue;
        public short listCounter;
        // The game variant the character's look belongs to (0: not chosen yet), taken from the
        // record of its worn body item when it joins the map.
        public sbyte variant;
    }
}
