using Game.Foundation;

namespace Game.UI
{
    // The menu strip's class-wide colours and pictures, installed by the painters' class
    // initialisation (the widget itself is still a stand-in).
    public partial class ListMenu
    {
        // The game's six strip colours (0xRRGGBB); entries 0 to 2 are the frame colours the
        // painters and the strip's own frame use.
        public static readonly int[] InitialFrameColours = { 0x0DAAB2, 0x7ADED4, 0x005A5F, 0x9CCFC4, 0x004145, 0x008991 };
        public static int[] frameColours;
        // The strip's small marks (9 x 6 frames at both scales) and its strip pieces (30 x 30 at
        // scale 2, 8 x 14 at scale 1).
        public static SpriteSheet MarkSheet;
        public static SpriteSheet StripSheet;
        // [state][direction]: state 0 normal, 1 pressed; direction 0 up, 1 down, 2 left, 3 right.
        public static GameImage[][] arrowImages;
    }
}
