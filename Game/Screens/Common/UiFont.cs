using Game.Foundation;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // A font of one of the game's 17 kinds: the kind picks the font resource, the pixel size (times
    // the display scale), the outline style and, for kinds 0 to 14, the text and outline colours.
    // A thin layer over GameFont, which loads the engine font and measures, wraps and draws.
    // Created once per kind at start-up (the controller's font statics) or by the screen that
    // needs it; main thread only.
    public class UiFont : UiFontBase
    {
        public const int KindCount = 17;
        public const int ColourKindCount = 15;

        // Font resources of the kind-only constructor (the data builder writes them, all on the
        // DejaVu faces): the high- and low-resolution faces, the small print of kind 8 and the
        // large titles of kinds 5 and 6 in high resolution, and the digits of kind 9, whose name
        // ends in the display scale.
        public const string HighResolutionFont = "Fonts/UiSansBold";
        public const string LowResolutionFont = "Fonts/UiSans";
        public const string SmallPrintFont = "Fonts/UiSansSmall";
        public const string DigitsFont = "Fonts/UiDigits";
        public const string TitleFont = "Fonts/UiSerifBold";
        // Between the asset set's folder prefix and a font file name.
        public const string FontFolder = "Fonts/";

        // Base pixel size per kind, before the display scale (kinds 5 and 6 take one and a half
        // times it at scale 2, every other kind twice). Sized for the layouts: kind 0's line must
        // stay under 64 pixels at scale 2 (list strips are two lines in a signed byte).
        public static readonly int[] sizes = { 12, 12, 12, 11, 14, 16, 16, 12, 10, 11, 11, 12, 10, 12, 11, 11, 11 };
        // GameFont's outline mode per kind: 0 plain, 1 shadow up-left, 2 outline, 3 shadow above.
        public static readonly int[] styles = { 2, 2, 2, 0, 2, 2, 2, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0 };

        // Text and outline colours of kinds 0 to 14; kinds 15 and 16 are always given theirs.
        public static readonly Color[] textColours = {
            new Color(0f, 0.453125f, 0.546875f), new Color(0.9647059f, 1f, 0.3803922f), Color.white, Color.black,
            Color.yellow, new Color(1f, 0.5254902f, 0.5254902f), new Color(1f, 0.8705882f, 0.5607843f), Color.white,
            Color.black, Color.white, new Color(0f, 0.453125f, 0.5507813f), Color.white, Color.black, Color.white,
            new Color(0f, 0.453125f, 0.5507813f),
        };
        public static readonly Color[] outlineColours = {
            Color.gray, Color.black, Color.gray, Color.gray, Color.black, Color.black, Color.black,
            new Color(0.105f, 0.415f, 0.368f), Color.black, Color.white, new Color(0f, 0.453125f, 0.5507813f), Color.white,
            Color.black, Color.white, new Color(0f, 0.453125f, 0.5507813f),
        };

        public GameFont font;

        // Kinds 0 to 14 with the font resource of the kind and the display scale.
        public UiFont(int kind)
        {
            CheckColourKind(kind);
            Create(kind, KindFontResource(kind, ScriptHost.DisplayScale), textColours[kind], outlineColours[kind]);
        }

        // Kinds 0 to 14 with a font file of the asset set's folder.
        public UiFont(int kind, string fileName)
        {
            CheckColourKind(kind);
            Create(kind, GameTexts.GetAssetPrefix() + FontFolder + fileName, textColours[kind], outlineColours[kind]);
        }

        // Any kind with a font file of the asset set's folder and colours as 0xRRGGBB.
        public UiFont(int kind, string fileName, int textRgb, int outlineRgb)
        {
            CheckKind(kind);
            Create(kind, GameTexts.GetAssetPrefix() + FontFolder + fileName, RgbToColor(textRgb), RgbToColor(outlineRgb));
        }

        // The kind's size at the display scale.
        public static int PixelSize(int kind, int displayScale)
        {
            if ((kind == 5 || kind == 6) && displayScale == 2)
                return sizes[kind] * 3 / 2;
            return sizes[kind] * displayScale;
        }

        // The font resource of the kind-only constructor.
        public static string KindFontResource(int kind, int displayScale)
        {
            string name = displayScale == 2 ? HighResolutionFont : LowResolutionFont;
            if (kind == 8 && displayScale == 2)
                name = SmallPrintFont;
            if (kind == 9)
                name = DigitsFont + displayScale;
            if ((kind == 5 || kind == 6) && displayScale == 2)
                name = TitleFont;
            return name;
        }

        // Channels of /256, so 0xFFFFFF is 0.99609375 in each; alpha 1.
        public static Color RgbToColor(int rgb)
        {
            return new Color(((rgb >> 16) & 0xFF) / 256.0f, ((rgb >> 8) & 0xFF) / 256.0f, (rgb & 0xFF) / 256.0f, 1f);
        }

        void Create(int kind, string resource, Color text, Color outline)
        {
            font = new GameFont(resource, PixelSize(kind, ScriptHost.DisplayScale), styles[kind], (sbyte)kind, text, outline);
        }

        static void CheckKind(int kind)
        {
            if (kind < 0 || kind >= KindCount)
                throw new System.ArgumentOutOfRangeException("kind", kind, "A font kind is 0 to 16");
        }

        static void CheckColourKind(int kind)
        {
            if (kind < 0 || kind >= ColourKindCount)
                throw new System.ArgumentOutOfRangeException("kind", kind, "Only font kinds 0 to 14 have table colours");
        }

        public override int StringWidth(string text) { return font.TableStringWidth(text); }
        public override int TextHeight(string[] lines) { return lines.Length * font.GetLineHeight(); }
        public override int LineHeight() { return font.GetLineHeight(); }
        public override ObjectList WrapText(string text, int width) { return font.WrapText(text, width); }
        public override string[] SplitLines(string text, int width) { return font.SplitLines(text, width); }
        public override int MeasureString(string text) { return font.MeasureString(text); }
        public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign align) { font.DrawString(g, text, x, y, align); }

        // An empty text or pattern gives the text unchanged. Matches are found ordinally (exact
        // code units, no culture rules) and the scan goes on after each one.
        public override string Replace(string text, string pattern, string replacement)
        {
            if (string.IsNullOrEmpty(text) || string.IsNullOrEmpty(pattern))
                return text;
            System.Text.StringBuilder result = new System.Text.StringBuilder();
            int start = 0;
            int p = text.IndexOf(pattern, System.StringComparison.Ordinal);
            while (p != -1)
            {
                result.Append(text, start, p - start).Append(replacement);
                start = p + pattern.Length;
                p = text.IndexOf(pattern, start, System.StringComparison.Ordinal);
            }
            result.Append(text, start, text.Length - start);
            return result.ToString();
        }
    }
}
