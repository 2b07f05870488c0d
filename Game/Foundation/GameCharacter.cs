using Game.Net;
using Game.UI;

namespace Game.Foundation
{
    // One player figure on the tile map: the local player (GameSettings.Player, filled from the
    // player record -4) and the other players of a map (command 50), and temporary figures such
    // as the profile's (34) and the senders of -21 and -19. Today the record fields the
    // dispatcher fills; drawing, walking and pairing come with the map's issue.
    public partial class GameCharacter : MapWalker
    {
        // Names longer than this are cut for narrow places.
        public const int ShortNameLength = 7;
        public const string ShortNameEllipsis = "..";

        // [0] the balance, [1] set by screen messages, [2] a second counter of the player record.
        public int[] counters = { 0, -1, 0 };
        // The balance with digit groups and the unit text.
        public string balanceText = "";
        // Worn item layers (ItemEntry), or null.
        public ObjectList items;
        public string shortName;
        public sbyte calmness;
        public int experience;
        // Derived from experience.
        public byte level;
        public byte levelPercent;
        // Pose or action code; 4 is the neutral pose.
        public short action = 4;
        public short nameWidth;
        // 100 minus a byte received with the character.
        public short scoreComplement;
        // Icon drawn before the name; -1 none.
        public short iconId = -1;
        // Frame of the badge drawn after the name; -1 none.
        public sbyte badgeFrame = -1;

        public int GetBalance()
        {
            return counters[0];
        }

        public void SetBalance(int value)
        {
            counters[0] = value;
            balanceText = GameController.FormatNumber(value) + GameTexts.FirstUnit;
        }

        // Level L needs 100 L points to reach L + 1; the percentage is the share of them collected.
        public void SetExperience(int total)
        {
            experience = total;
            int level = 1;
            long rest = total;
            while (rest - 100L * level >= 0)
            {
                rest -= 100L * level;
                level++;
            }
            this.level = (byte)level;
            levelPercent = (byte)(rest * 100 / (level * 100L));
        }

        public void AddItem(ItemEntry entry)
        {
            if (items == null)
                items = new ObjectList();
            items.Add(entry);
        }

        // The name, its short form (at most 7 characters, else the first 6 and an ellipsis) and
        // its width in the other players' font (0 before the fonts exist).
        public void SetName(string text)
        {
            name = text;
            if (text == null)
                shortName = null;
            else if (text.Length <= ShortNameLength)
                shortName = text;
            else
                shortName = text.Substring(0, ShortNameLength - 1) + ShortNameEllipsis;
            IconFactory font = GameController.Fonts[7];
            nameWidth = (short)(font != null && text != null ? font.GetWidth(text) : 0);
        }

        public void SetAction(short value)
        {
            action = value;
        }
    }
}
