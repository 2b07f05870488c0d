namespace Game.Screens
{
    // The text field's class-wide pictures and metrics, installed by the painters' class
    // initialisation (the field itself is still a stand-in).
    public partial class TextField
    {
        // Inner margins of a field: 8 and 8 at both scales.
        public static int TextPadding;
        public static int CaretInset;
        // The field's frame strip (58 x 58 frames at scale 2, 29 x 29 at scale 1).
        public static Game.Foundation.SpriteSheet FrameStrip;
    }
}
