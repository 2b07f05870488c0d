using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // The game's text face on the skin's default font (no font resource of the name given).
    public static class FontProbe
    {
        static GameFont Font()
        {
            return new GameFont("no such font", 16, 0, 0, Color.white, Color.gray);
        }

        // The lines WrapText makes of the text at that width.
        public static string[] Wrap(string text, int maxWidth)
        {
            return Font().SplitLines(text, maxWidth);
        }

        // The width of "x" by the table, the default width, and the table width of the text.
        public static int[] TableWidths(string text)
        {
            GameFont font = Font();
            return new int[] { font.TableStringWidth("x"), font.defaultWidth, font.TableStringWidth(text) };
        }

        // The exact width of the text.
        public static int Measure(string text)
        {
            return Font().MeasureString(text);
        }

        // The text as a font of that code draws it.
        public static string Substituted(int fontCode, string text)
        {
            return new GameFont("no such font", 16, 0, (sbyte)fontCode, Color.white, Color.gray).SubstitutedText(text);
        }
    }
}
