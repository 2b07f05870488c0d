using Game.Foundation;

namespace GameTests
{
    // The wrap of GameFont.WrapText as its steps read, measuring the growing line as a string
    // after every character with a width function: with GameFont.TableStringWidth it must give
    // the font's lines (tests compare); with GameFont.MeasureString it is the benchmark's
    // baseline.
    public static class ReferenceWrap
    {
        public delegate int Width(string line);

        // The lines of the text for maxWidth, the line measured by width as it grows.
        public static ObjectList Wrap(string text, int maxWidth, Width width)
        {
            ObjectList lines = new ObjectList();
            int n = text.Length;
            if (n < 5)
            {
                lines.Add(text);
                return lines;
            }
            int start = 0, i = 0;
            while (true)
            {
                string line = "";
                while (width(line) < maxWidth)
                {
                    line += text[i];
                    i++;
                    if (text[i] == '\n')
                        break;
                    if (i >= n - 1)
                    {
                        i = n - 1;
                        break;
                    }
                }
                if (i != n - 1 && text[i + 1] != ' ')
                {
                    int saved = i;
                    while (!(text[i + 1] == '\n' || (text[i + 1] == ' ' && text[i] != ' ') || i == start))
                        i--;
                    if (i == start)
                        i = saved;
                }
                string segment = text.Substring(start, i - start + 1);
                if (segment.Length > 0 && segment[0] == '\n')
                    segment = segment.Substring(1);
                if (segment.Length > 0 && segment[segment.Length - 1] == '\n')
                    segment = segment.Substring(0, segment.Length - 1);
                lines.Add(segment);
                if (i == n - 1)
                    return lines;
                start = i + 1;
                while (start < n - 1 && text[start] == ' ')
                    start++;
                if (start == n - 1)
                {
                    char last = text[n - 1];
                    if (last != ' ' && last != '\n')
                        lines.Add(last.ToString());
                    return lines;
                }
                i = start;
            }
        }

        // Texts of words, spaces, line feeds, unknown characters and over-long words from a
        // seeded generator, each wrapped at several widths by the font and by the steps above
        // with its table: the cases whose lines differ.
        public static string[] Mismatches(int count)
        {
            GameFont font = new GameFont("no such font", 16, 0, 0, MirelEngine.Color.white, MirelEngine.Color.gray);
            string[] pieces = { "a", "xx", "word", "\u1EA5\u0111", "longlonglonglongword", " ", "  ", "\n", "\u20AC", "m" };
            System.Random random = new System.Random(75);
            System.Collections.Generic.List<string> wrong = new System.Collections.Generic.List<string>();
            for (int c = 0; c < count; c++)
            {
                System.Text.StringBuilder text = new System.Text.StringBuilder();
                int parts = random.Next(1, 24);
                for (int p = 0; p < parts; p++)
                    text.Append(pieces[random.Next(pieces.Length)]);
                foreach (int width in new int[] { 1, 20, 45, 100, 400 })
                {
                    string[] byFont = font.SplitLines(text.ToString(), width);
                    ObjectList byCopy = Wrap(text.ToString(), width, font.TableStringWidth);
                    bool same = byFont.Length == byCopy.Count();
                    for (int i = 0; same && i < byFont.Length; i++)
                        same = byFont[i] == (string)byCopy.Get(i);
                    if (!same)
                        wrong.Add("'" + text + "' at " + width + ": " + string.Join("|", byFont));
                }
            }
            return wrong.ToArray();
        }
    }
}
