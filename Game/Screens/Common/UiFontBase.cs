using Game.Foundation;

namespace Game.Screens
{
    // What drawing code asks of a font: measuring, wrapping and drawing one line of text. Every
    // text of the screens, dialogs and painters goes through one (UiFont).
    public abstract class UiFontBase
    {
        // Width of the text summed from the character-width table.
        public abstract int StringWidth(string text);
        // Number of lines times the line height.
        public abstract int TextHeight(string[] lines);
        // Height of one line in pixels.
        public abstract int LineHeight();
        // The text with every occurrence of pattern replaced, left to right, without overlaps.
        public abstract string Replace(string text, string pattern, string replacement);
        // The lines of text that fit width, as an ObjectList of strings.
        public abstract ObjectList WrapText(string text, int width);
        // The same lines as an array.
        public abstract string[] SplitLines(string text, int width);
        // The pixel width the engine's text layout gives.
        public abstract int MeasureString(string text);
        // Draws the text outlined at (x, y), y its top; align puts its left edge, right edge or
        // centre at x.
        public abstract void DrawString(DrawSurface g, string text, int x, int y, TextAlign align);
    }
}
