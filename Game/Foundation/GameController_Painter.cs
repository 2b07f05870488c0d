using Game.Screens;

namespace Game.Foundation
{
    // What the painters' creation gives the controller: the picture their class initialisation
    // installs and the start-up fonts, made before the painter: kinds 0 to 9 on the kind's own
    // resource, and the fonts on files of the asset set's folder (kinds 10, 11, 15 and 16, under
    // the prefix of ResourceSet). Kinds 12 to 14 are not made here.
    public partial class GameController
    {
        public const string MessageFontFile = "Message";
        public const string TitleFontFile = "Title";
        public const string BadgeFontFile = "Badge";
        public const string LabelFontFile = "Label";

        public static GameImage MarkImage;
        public static UiFont Font0;
        public static UiFont Font2;
        // Kinds 4 (the dialog panel's emphasis) and 7 (the other figures' names, timed items).
        public static UiFont Font4;
        public static UiFont Font7;
        public static UiFont Font10;
        public static UiFont Font11;
        public static UiFont Font15;
        public static UiFont Font16;

        static void CreateFileFonts()
        {
            Font0 = new UiFont(0);
            Font1 = new UiFont(1);
            Font2 = new UiFont(2);
            Font3 = new UiFont(3);
            Font4 = new UiFont(4);
            Font5 = new UiFont(5);
            Font6 = new UiFont(6);
            Font7 = new UiFont(7);
            Font8 = new UiFont(8);
            Font9 = new UiFont(9);
            Font10 = new UiFont(10, MessageFontFile);
            Font11 = new UiFont(11, TitleFontFile, 0xFFFFFF, 0x5A5C5C);
            Font15 = new UiFont(15, BadgeFontFile, 0x036377, 0x036377);
            Font16 = new UiFont(16, LabelFontFile, 0x000000, 0x000000);
        }
    }
}
