using Game.Foundation;

namespace Game.Screens
{
    // The ring menu's sheet installed by the painters' class initialisation (48 x 48 frames at
    // scale 2, 24 x 24 at scale 1).
    public partial class RadialMenuScreen
    {
        public static SpriteSheet MarkSheet;
    }
}
