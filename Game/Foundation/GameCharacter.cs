using Game.Net;
using Game.UI;

namespace Game.Foundation
{
    // One player figure on the tile map: the local player (GameSettings.Player, filled from the
    // player record -4) and the other players of a map (command 50), and temporary figures such
    // as the profile's (34) and the senders of -21 and -19. The record and its items here; the
    // walking, seats, hops and interactions in GameCharacter_Moves.cs.
    public partial class GameCharacter : MapWalker
    {
        // Names longer than this are cut for narrow places.
        public const int ShortNameLength = 7;
        public const string ShortNameEllipsis = "..";

        // [0] the balance, [1] set by screen messages, [2] a second counter of the player record.
        public int[] counters = { 0, -1, 0 };
        // The balance with digit groups and the unit text.
        public string balanceText = "";
        // Worn item layers (CharacterItem each; the server's are ItemEntry records), or null.
        public ObjectList items;
        // Timed actions (TimedAction), or null.
        public ObjectList timedActions;
        // Pending moves (x, y, final facing) and state changes (x = y = -1, the state as value).
        public ObjectList moveQueue = new ObjectList();
        public string shortName;
        // The other side of a two-player interaction, or null.
        public GameCharacter partner;
        // An animation attached to the character, or null.
        public CharacterEffect effect;
        // Step 0..9 in the current frame sequence.
        public sbyte animStep;
        public sbyte calmness;
        // Extra vertical drawing offset on seat tiles.
        public sbyte seatOffset;
        public int pairFirstId = -1;
        public int pairSecondId = -1;
        public int pairExtra = -1;
        public int experience;
        // The area flag of the area member lists (the area handler's 8 and 12); the character
        // itself does not read it.
        public bool areaFlag;
        // The character leaves the map once it has reached its target.
        public bool removeOnArrival;
        public sbyte areaSlot = -1;
        // Derived from experience.
        public byte level;
        public byte levelPercent;
        // Set by the item-list message.
        public byte listByteA;
        public byte listByteB;
        // The facing to return to when the move queue is empty.
        public sbyte restFacing;
        // The pose sequence shown while the figure stands (state 0): 0 standing, 2 seated; the
        // table areas seat their ready participants (SetDirection).
        public sbyte direction;
        // An item layer animates: the layers are sorted again now and then.
        public bool resortItems;
        // While set and pairMode is -5 the local player walks along.
        public bool followsLeader;
        // The last step of a tapped walk, which heads for the tap point itself.
        public bool finalStep;
        // The kind of two-player interaction: 0 none; -2, -3, -5, 8, 9, 10, 11, 12.
        public int pairMode;
        // The walk mode's argument: -1 after a map tap, a server move and the start of a joint
        // action.
        public int walkModeArg;
        // Frames of a hopping spell; -1 off.
        public int hopTimer = -1;
        public int moveAux;
        // Pose or action code; 4 is the neutral pose (also the body layer's record id).
        public short action = 4;
        public short emoteTick;
        public short savedAction;
        public short nameWidth;
        public short idleTimer;
        // Arrived and not yet placed by its first server move: the player takes no map touches,
        // another character is not selected.
        public bool busy;
        // Not 0 when the player belongs on the map (the map load adds it to the objects).
        public int onMap;
        // Record id of the companion that follows the character; -1 none.
        public short companionId = -1;
        // 100 minus a byte received with the character.
        public short scoreComplement;
        // Icon drawn before the name; -1 none.
        public short iconId = -1;
        // Frames to wait before an interaction is resolved.
        public short pairDelay;
        // Direction of the current walk in degrees.
        public int moveAngle;
        // Frame of the badge drawn after the name; -1 none.
        public sbyte badgeFrame = -1;
        // The battle areas' gauges.
        public bool gaugeHit;
        public byte gaugeMark;
        public sbyte gaugeBlink = -1;
        public short gaugeA = 1000;
        public short gaugeB = 300;
        public short gaugeADelta;
        public short gaugeBDelta;
        public short gaugeAMax = 1000;
        public short gaugeBMax = 1000;
        public short gaugeValue;
        // Frames left of the interaction animation.
        public sbyte pairAnimCountdown;
        // Tick counter of timedActions.
        public short actionTick;

        public GameCharacter()
        {
            InitWalker();
            walkMode = 0;
            figureHeight = 42;
            // Characters built before the controller's tables (previews in tests) start at step 0.
            animStep = (sbyte)(ScreenMath.random != null ? ScreenMath.Random(9) : 0);
        }

        public int GetBalance()
        {
            return counters[0];
        }

        public void SetCounter2(int value)
        {
            counters[2] = value;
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

        public void AddItem(CharacterItem entry)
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
            Game.Screens.UiFont font = GameController.Font7;
            nameWidth = (short)(font != null && text != null ? font.StringWidth(text) : 0);
        }

        public void SetAction(short value)
        {
            action = value;
        }
    }
}
