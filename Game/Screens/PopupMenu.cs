using Game.Foundation;

namespace Game.Screens
{
    // The slide-in menu's class-wide sheets: one installed by the painters' class initialisation
    // (48 x 48 frames at scale 2, 24 x 24 at scale 1), one loaded with the screen pictures
    // (LoadScreenImages: 60 x 60 / 30 x 30) and dropped by ReleaseScreenImages.
    public partial class PopupMenu
    {
        public static SpriteSheet IconSheet;
        public static SpriteSheet MenuSheet;
    }
}
