using Game.Foundation;

namespace Game.Screens
{
    // The message box's class-wide sheet and arrow bar metric, installed by the painters' class
    // initialisation.
    public partial class MessageBox
    {
        // 40 x 40 frames at scale 2, 20 x 20 at scale 1.
        public static SpriteSheet IconSheet;
        // The height of the strip's left arrow (ListMenu.arrowImages [0][2]) plus 8 at scale 2, 4
        // at scale 1.
        public static int ArrowBarHeight;
    }
}
