using Game.Foundation;

namespace Game.Screens
{
    // The screens' chat button (72 x 77 frames at scale 2, 36 x 38 at scale 1), installed by the
    // painters' class initialisation; what the strip menu asks of the current screen.
    public partial class ScreenBase
    {
        public static SpriteSheet ChatButton;

        // The strip menu's close corner was tapped; the base does nothing.
        public virtual void OnCloseRequest() { }
        // The strip menu's top-right soft button was released on; the base does nothing.
        public virtual void OnSoftButton() { }
    }
}
