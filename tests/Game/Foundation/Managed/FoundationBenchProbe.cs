using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // What the game-foundation benchmark (bench/GameFoundationBenchmark.cpp) runs: a 2,000-character
    // wrap by the font's width table (GameFont.WrapText) against the same wrap measuring every
    // step with GameFont.MeasureString, and 1,000 fills of 16 colours through the drawing surface
    // against 1,000 direct Graphics.DrawTexture calls of 16 ready textures.
    public static class FoundationBenchProbe
    {
        public const int WrapWidth = 200;
        public const int Fills = 1000;

        static GameFont font;
        static string text;
        static DrawSurface surface;
        static Texture2D[] textures;
        static readonly int[] Colours = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080, 0xFF8000,
                                          0x8000FF, 0x0080FF, 0x80FF00, 0xFF0080, 0x400000, 0x004000, 0x000040, 0xC0C0C0 };

        // Builds the font, the text, the surface and the textures. Returns the number of lines of
        // the table wrap, or -1 when ReferenceWrap by the width table gives other lines than
        // GameFont.WrapText or the font measures nothing.
        public static int Prepare()
        {
            font = new GameFont("no such font", 16, 0, 0, Color.white, Color.gray);
            string[] words = { "the", "game", "draws", "wrapped", "text", "in", "logical", "coordinates", "a", "surface" };
            System.Text.StringBuilder built = new System.Text.StringBuilder();
            for (int i = 0; built.Length < 2000; i++)
            {
                built.Append(words[(i * 7) % words.Length]);
                built.Append(i % 13 == 12 ? '\n' : ' ');
            }
            text = built.ToString(0, 2000);
            surface = new DrawSurface();
            textures = new Texture2D[Colours.Length];
            for (int i = 0; i < Colours.Length; i++)
            {
                textures[i] = new Texture2D(1, 1);
                int rgb = Colours[i];
                textures[i].SetPixel(0, 0, new Color(((rgb >> 16) & 0xFF) / 256f, ((rgb >> 8) & 0xFF) / 256f, (rgb & 0xFF) / 256f, 1f));
                textures[i].Apply();
            }
            if (font.MeasureString("m") <= 0)
                return -1;
            ObjectList byFont = font.WrapText(text, WrapWidth);
            ObjectList byCopy = ReferenceWrap.Wrap(text, WrapWidth, font.TableStringWidth);
            if (byFont.Count() != byCopy.Count())
                return -1;
            for (int i = 0; i < byFont.Count(); i++)
                if ((string)byFont.Get(i) != (string)byCopy.Get(i))
                    return -1;
            return byFont.Count();
        }

        public static int WrapByTable()
        {
            return font.WrapText(text, WrapWidth).Count();
        }

        public static int WrapByMeasure()
        {
            return ReferenceWrap.Wrap(text, WrapWidth, font.MeasureString).Count();
        }

        public static void FillRects()
        {
            for (int i = 0; i < Fills; i++)
            {
                surface.SetColor(Colours[i & 15]);
                surface.FillRect((i * 8) % 256, (i / 32) * 8 % 256, 8, 8);
            }
        }

        public static void DirectDraws()
        {
            for (int i = 0; i < Fills; i++)
                Graphics.DrawTexture(new Rect((i * 8) % 256, (i / 32) * 8 % 256, 8, 8), textures[i & 15]);
        }
    }
}
