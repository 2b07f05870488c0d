using Game.Foundation;
using Game.Screens;

namespace Game.UI
{
    // The text field's drawing (operation 0).
    public abstract partial class UiPainter
    {
        // Frame strip, side icon, text or placeholder, blinking cursor. The text is drawn with
        // Font16 at scale 2 and font 3 at scale 1.
        public void DrawTextField(DrawSurface surface, int x, int y, int w, int h, TextField field, bool focused, bool alternate, sbyte iconFrame)
        {
            bool two = scale.Scale == 2;
            SpriteSheet strip = TextField.FrameStrip;
            int f0 = alternate ? 3 : 0, f1 = f0 + 1, f2 = f0 + 2;
            if (strip != null)
            {
                strip.DrawFrameSimple(f0, x - 7, y, 0, surface);
                if (two && !alternate)
                {
                    int n = (w + 14) / 52;
                    for (int i = 0; i <= n - 3; i++)
                        strip.DrawFrameSimple(f1, x + 45 + 52 * i, y, 0, surface);
                    strip.DrawFrameSimple(f1, x + w - 103, y, 0, surface);
                }
                else if (two)
                {
                    int n = (w + 14) / 60;
                    for (int i = 0; i <= n - 3; i++)
                        strip.DrawFrameSimple(f1, x + 51 + 58 * i, y, 0, surface);
                    strip.DrawFrameSimple(f1, x + w - 109, y, 0, surface);
                }
                else
                {
                    int n = (w + 14) / 29;
                    for (int i = 0; i <= n - 3; i++)
                        strip.DrawFrameSimple(f1, x + 22 + 29 * i, y, 0, surface);
                    strip.DrawFrameSimple(f1, x + w - 51, y, 0, surface);
                }
                strip.DrawFrameSimple(f2, x + w - (two ? 51 : 22), y, 0, surface);
            }
            string shown = field != null ? field.DisplayText ?? "" : "";
            if (focused && shown.Length > 0 && pictures.fieldIcons != null && iconFrame >= 0 && iconFrame < pictures.fieldIcons.frameCount)
                pictures.fieldIcons.DrawFrame(iconFrame, x + w - (two ? 20 : 10), y + h / 2, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
            surface.SetClip(x + 3, y + 1, w - 8, h - 4);
            surface.SetColor(0);
            int lineHeight = FieldFontHeight(two);
            int textX = x + TextField.TextPadding + (field != null ? field.ScrollX : 0);
            int textY = y + (h - lineHeight) / 2 - (two ? 4 : 0);
            string text = shown.Length > 0 ? shown : (field != null ? field.Placeholder ?? "" : "");
            if (text.Length > 0)
                FieldFontDraw(two, surface, text, textX, textY);
            // The cursor: hidden while a keypad key waits, steady while the hold lasts, else five
            // frames on and five off. It is drawn under the text clip, like the text.
            if (!focused || field == null || field.KeyWait != 0)
                return;
            if (field.CursorHold <= 0 && (field.BlinkCounter / 5) % 2 != 0)
                return;
            int before = System.Math.Min(field.Cursor, shown.Length);
            surface.SetColor(0);
            surface.FillRect(textX + FieldFontWidth(two, shown.Substring(0, before)), y + (two ? 12 : 6), 1, h - (two ? 24 : 12));
        }

        static int FieldFontHeight(bool two)
        {
            if (two)
                return GameController.Font16 != null ? GameController.Font16.LineHeight() : 0;
            return GameController.Font3 != null ? GameController.Font3.LineHeight() : 0;
        }

        // The width the text is drawn with (the font's measured string width at both scales; the
        // quick table width would count a character outside its groups, such as the password
        // mask, as wide as an "m").
        static int FieldFontWidth(bool two, string text)
        {
            if (two)
                return GameController.Font16 != null ? GameController.Font16.MeasureString(text) : 0;
            return GameController.Font3 != null ? GameController.Font3.MeasureString(text) : 0;
        }

        static void FieldFontDraw(bool two, DrawSurface surface, string text, int x, int y)
        {
            if (two && GameController.Font16 != null)
                GameController.Font16.DrawString(surface, text, x, y, TextAlign.Left);
            else if (!two && GameController.Font3 != null)
                GameController.Font3.DrawString(surface, text, x, y, TextAlign.Left);
        }
    }
}
