using Game.Foundation;

namespace Game.Screens
{
    // The screens' chat button (72 x 77 frames at scale 2, 36 x 38 at scale 1), installed by the
    // painters' class initialisation.
    public partial class ScreenBase
    {
        public static SpriteSheet ChatButton;
    }
}
