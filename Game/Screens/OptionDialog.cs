using Game.Foundation;

namespace Game.Screens
{
    // The option dialog's small sheet (20 x 20 frames at scale 2, 10 x 10 at scale 1), loaded by
    // the painters' LoadSharedImages and dropped by ReleaseSharedImages.
    public partial class OptionDialog
    {
        public static SpriteSheet SmallSheet;
    }
}
