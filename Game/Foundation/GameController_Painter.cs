using Game.Screens;

namespace Game.Foundation
{
    // What the painters' creation gives the controller: the picture their class initialisation
    // installs, the fonts on files of the asset set's folder (kinds 10, 11, 15 and 16, made
    // before the painter, under the prefix of ResourceSet) and the painters' text fonts of kinds
    // 0 and 2 (the strip menu's captions, check labels and DrawLabel).
    public partial class GameController
    {
        public const string MessageFontFile = "Message";
        public const string TitleFontFile = "Title";
        public const string BadgeFontFile = "Badge";
        public const string LabelFontFile = "Label";

        public static GameImage MarkImage;
        public static UiFont Font0;
        public static UiFont Font2;
        public static UiFont Font10;
        public static UiFont Font11;
        public static UiFont Font15;
        public static UiFont Font16;

        static void CreateFileFonts()
        {
            Font0 = new UiFont(0);
            Font2 = new UiFont(2);
            Font10 = new UiFont(10, MessageFontFile);
            Font11 = new UiFont(11, TitleFontFile, 0xFFFFFF, 0x5A5C5C);
            Font15 = new UiFont(15, BadgeFontFile, 0x036377, 0x036377);
            Font16 = new UiFont(16, LabelFontFile, 0x000000, 0x000000);
        }
    }
}
