using Game.Foundation;

namespace Game.Screens
{
    // The main map screen's class-wide pictures, installed by the painters' class initialisation.
    public partial class GameScreen
    {
        public static GameImage MarkImage;
        public static GameImage ButtonImage;
        // 34 x 38 frames at scale 2, 17 x 19 at scale 1.
        public static SpriteSheet ButtonSheet;
        // The progress bar's picture (DrawProgressBar); null until the screen loads it.
        public static GameImage ProgressBarImage;
        // The character the tabbed grid screen draws in wide mode; the grid screen clears it when
        // it closes.
        public static GameCharacter PreviewCharacter;
    }
}
