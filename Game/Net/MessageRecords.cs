using Game.Foundation;
using Game.UI;

namespace Game.Net
{
    // The plain records the dispatcher builds from server messages and passes on. Fields the
    // messages do not set are left out; their consumers give the neutral names their meaning.

    // An item of a list or a character's worn layer: a character item (CharacterItem, its game
    // data record's itemId) with the name and count the lists and the player record give it.
    public class ItemEntry : CharacterItem
    {
        public string name;
        public sbyte count;
    }

    // A row of the -23 text list; the second field is not set by the message.
    public class TextRow
    {
        public string first;
        public string note;
        public string second;
        public string third;
    }

    // An entry of the -42 catalogue.
    public class CatalogEntry
    {
        public string t0, t1, t2, t3, t4;
        public ObjectList slots = new ObjectList();
        public int id;
        public int flag;
    }

    // An entry of a menu list (-83, the player record's two menus).
    public class MenuEntry
    {
        public byte selectable;
        public int value;
        public string label;
        public int enabled;
        public int number;
        public int secondNumber;
    }

    // A reward of the -64 wheel: kind 1 an item (amount is its template id), 2 coins (valueA),
    // 3 experience (valueB), 4 the third counter (valueC).
    public class WheelSlot
    {
        public string label;
        public short amount;
        public sbyte kind;
        public int valueA;
        // Where the wheel shows the reward (set when the rewards begin to show).
        public int x;
        public int y;
        public int valueB;
        public int valueC;
    }

    // A mark of -85.
    public class MarkEntry
    {
        public sbyte kind;
        public short x;
        public short y;
    }

    // An entry of the -92 asset set.
    public class LoadEntry
    {
        public string name;
        public sbyte a;
        public sbyte b;
        public sbyte kind;
        public short number;
        public int phase = ScreenMath.Random(9);
    }

    // A spot of the -93 area entry.
    public class SpotEntry
    {
        public ObjectList slots = new ObjectList();
        public short a, b, c, d, e;
    }
}
