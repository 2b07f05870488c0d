using Game.Foundation;

namespace Game.Areas
{
    // The areas' frame sheet (162 x 126 frames at scale 2, 81 x 63 at scale 1), loaded by the
    // painters' LoadAreaSheet.
    public partial class AreaBase
    {
        public static SpriteSheet FrameSheet;
    }
}
