namespace Game.Areas
{
    // The area text screen's current text and text number, chosen by the painters'
    // SelectAreaText.
    public partial class AreaTextScreen
    {
        public static string CurrentText;
        public static int TextNumber;
    }
}
