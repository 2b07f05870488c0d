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

        // Every group character, alone and in one text, with characters of no group among them and
        // a long text of all: the texts whose table width differs from the scan of every group
        // and position that the table stands for (each hit added, defaultWidth for no hit).
        public static string[] TableWidthMismatches()
        {
            GameFont font = Font();
            System.Collections.Generic.List<string> texts = new System.Collections.Generic.List<string>();
            System.Text.StringBuilder all = new System.Text.StringBuilder();
            foreach (char[] group in GameFont.groups)
                foreach (char character in group)
                {
                    texts.Add(character.ToString());
                    all.Append(character).Append('\u20AC');
                }
            texts.Add(all.ToString());
            texts.Add("\u20AC\uFFFF\u0000 \u1EF9\u1EFA");
            System.Collections.Generic.List<string> wrong = new System.Collections.Generic.List<string>();
            foreach (string text in texts)
            {
                int scanned = 0;
                foreach (char character in text)
                {
                    bool found = false;
                    for (int j = 0; j < GameFont.groups.Length; j++)
                        for (int k = 0; k < GameFont.groups[j].Length; k++)
                            if (GameFont.groups[j][k] == character)
                            {
                                found = true;
                                scanned += font.widths[j][k];
                            }
                    if (!found)
                        scanned += (sbyte)font.defaultWidth;
                }
                int table = font.TableStringWidth(text);
                if (table != scanned)
                    wrong.Add(text + ": table " + table + ", scan " + scanned);
            }
            return wrong.ToArray();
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
