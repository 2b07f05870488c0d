using System.Threading;
using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // Drawing cases of the game's surface, each painted over a black screen during a repaint;
    // the native test selects one, runs a frame and reads the screenshot. Cases that count
    // rather than paint leave their figures in Recorded.
    public static class SurfaceCases
    {
        public const int Black = 0;
        public const int Rect = 1;
        public const int Lines = 2;
        public const int EmptyFills = 3;
        public const int CacheLimit = 4;
        public const int Anchor = 5;
        public const int ClippedRegions = 6;
        public const int Sprites = 7;
        public const int TextLeft = 8;
        public const int OutlineNewer = 9;
        public const int OutlineOlder = 10;
        public const int TextRight = 11;
        public const int ClippedFillAndText = 12;
        public const int Gathered = 13;
        public const int BatchDraws = 14;
        public const int OneByOneDraws = 15;
        public const int BatchArguments = 16;
        public const int BatchNullTexture = 17;

        // Column colours of the striped test picture (0xRRGGBB).
        public static readonly int[] Stripes = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080, 0xFF8000,
                                                 0x8000FF, 0x0080FF, 0x80FF00, 0xFF0080 };

        public static int Selected;
        // When set, painted in place of the selected case (drawing code of other probes that
        // must run inside the GUI's repaint).
        public static System.Action<DrawSurface> Custom;
        public static int[] Recorded = new int[0];
        public static int Painted;

        static DrawSurface surface;

        public static void Select(int which)
        {
            Selected = which;
            Recorded = new int[0];
        }

        public static void Paint()
        {
            if (ScriptHost.MainThreadName == null)
                ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            if (surface == null)
                surface = new DrawSurface();
            surface.ResetState();
            surface.SetColor(0);
            surface.FillRect(0, 0, 320, 240);
            if (Custom != null)
            {
                Custom(surface);
                return;
            }
            switch (Selected)
            {
            case Rect:
                surface.SetColor(0xFF0000);
                surface.Translate(10, 10);
                surface.DrawRect(0, 0, 10, 5);
                break;
            case Lines:
                surface.SetColor(0x00FF00);
                surface.DrawLine(5, 5, 1, 5);
                surface.SetColor(0x0000FF);
                surface.DrawLine(3, 9, 3, 2);
                surface.SetColor(0xFF0000);
                surface.DrawLine(40, 40, 80, 80);
                break;
            case EmptyFills:
            {
                DrawSurface.ClearTextureCache();
                surface.SetColor(0x123456);
                surface.FillRect(5, 5, -1, 3);
                int afterNegative = DrawSurface.textureCache.Count;
                surface.FillRect(5, 5, 0, 3);
                Recorded = new int[] { afterNegative, DrawSurface.textureCache.Count };
                break;
            }
            case CacheLimit:
            {
                DrawSurface.ClearTextureCache();
                DrawSurface counting = new DrawSurface();
                for (int i = 1; i <= 101; i++)
                {
                    counting.SetColor(i);
                    counting.FillRect(0, 0, 1, 1);
                }
                int countAt101 = DrawSurface.textureCache.Count, pixelsAt101 = counting.cachedPixels;
                counting.SetColor(102);
                counting.FillRect(0, 0, 1, 1);
                Recorded = new int[] { countAt101, pixelsAt101, DrawSurface.textureCache.Count, counting.cachedPixels };
                break;
            }
            case Anchor:
                surface.DrawImage(Solid(10, 20, 0x00FF00), 50, 50, DrawSurface.HCenter | DrawSurface.Bottom);
                break;
            case ClippedRegions:
            {
                GameImage stripes = StripedImage(8, 4);
                // Half outside the clip on the left: columns 2 to 5 show at 100 to 103.
                surface.SetClip(100, 100, 4, 10);
                surface.DrawRegion(stripes, 0, 0, 8, 4, 0, 98, 100, 0);
                // Mirrored, clipped on the right: 120 to 123 show columns 7 to 4.
                surface.SetClip(118, 100, 6, 10);
                surface.DrawRegion(stripes, 0, 0, 8, 4, 2, 120, 100, 0);
                // Mirrored, clipped on the left: 142 to 147 show columns 5 to 0.
                surface.SetClip(142, 100, 20, 10);
                surface.DrawRegion(stripes, 0, 0, 8, 4, 2, 140, 100, 0);
                // Wholly outside the clip: nothing.
                surface.SetClip(200, 100, 10, 10);
                surface.DrawRegion(stripes, 0, 0, 8, 4, 0, 180, 100, 0);
                break;
            }
            case Sprites:
            {
                // A 16 x 32 sheet of 8 x 7 frames at y 10, a 12 x 26 one of 6 x 6 frames at y 50.
                SpriteSheet sheet = new SpriteSheet(SpriteImage(16, 32, 8, 7), 8, 7);
                SpriteSheet odd = new SpriteSheet(SpriteImage(12, 26, 6, 6), 6, 6);
                Recorded = new int[] { sheet.frameCount, odd.frameCount };
                DrawSprites(sheet, 10);
                DrawSprites(odd, 50);
                break;
            }
            case TextLeft:
                ScriptHost.NewerDevice = true;
                GameController.ScreenWidth = 0;
                TextFont(0).DrawString(surface, "Hello", 20, 20, 0);
                break;
            case OutlineNewer:
            case OutlineOlder:
                ScriptHost.NewerDevice = Selected == OutlineNewer;
                GameController.ScreenWidth = 0;
                TextFont(2).DrawString(surface, "Hello", 20, 20, 0);
                ScriptHost.NewerDevice = true;
                break;
            case ClippedFillAndText:
                // A fill through the clip (200, 150, 20, 10), set at the translation (10, 10), and
                // one wholly outside it; a text line through the clip (20, 60, 30, 40).
                surface.Translate(10, 10);
                surface.SetClip(190, 140, 20, 10);
                surface.SetColor(0xFF0000);
                surface.FillRect(180, 130, 60, 40);
                surface.FillRect(230, 130, 10, 10);
                surface.Translate(-10, -10);
                surface.SetClip(20, 60, 30, 40);
                ScriptHost.NewerDevice = true;
                GameController.ScreenWidth = 0;
                TextFont(0).DrawString(surface, "Hello Hello", 10, 70, 0);
                break;
            case Gathered:
                // Gathered: a 20 x 20 green picture at (100, 100) and a red diagonal across it
                // asked for after it; a blue picture at (200, 50) and a red line clear of it.
                surface.BeginGathering();
                surface.DrawImage(Solid(20, 20, 0x00FF00), 100, 100, 0);
                surface.SetColor(0xFF0000);
                surface.DrawLine(95, 95, 125, 125);
                surface.DrawImage(Solid(10, 10, 0x0000FF), 200, 50, 0);
                surface.DrawLine(150, 150, 180, 170);
                surface.EndGathering();
                break;
            case BatchDraws:
            case OneByOneDraws:
                PaintBatchCase(Selected == BatchDraws);
                break;
            case BatchArguments:
                Recorded = BatchArgumentFaults();
                break;
            case BatchNullTexture:
                GuiBatchDraw.DrawTexturesRotated(null, BatchBands, 3);
                GuiBatchDraw.DrawTextures(null, BatchRegions, 2);
                break;
            case TextRight:
                GameController.ScreenWidth = 200;
                TextFont(0).DrawString(surface, "Hi", 300, 20, TextAlign.Right);
                GameController.ScreenWidth = 0;
                break;
            }
            Painted++;
        }

        // Three bands (rect, angle, pivot) and two regions (screen rect, source rect) of the
        // striped picture, drawn under a scaled and shifted GUI matrix.
        static readonly float[] BatchBands = { 20, 30, 60, 3, 30, 20, 30,  40, 80, 45, 2, -135.5f, 70, 90,  100, 20, 30, 5, 77, 100, 20 };
        static readonly float[] BatchRegions = { 130, 10, 24, 16, 0, 0, 0.5f, 1,  150, 60, 12, 30, 0.25f, 0.5f, 0.75f, 0.5f };

        // The batched draws (batched true) or the same quads each drawn alone; Recorded is 1
        // when the GUI matrix came out of the draws exactly as it went in.
        static void PaintBatchCase(bool batched)
        {
            Texture2D stripes = StripedTexture();
            Matrix4x4 saved = GUI.matrix;
            GUI.matrix = Matrix4x4.TRS(new Vector3(7, 3, 0), Quaternion.identity, new Vector3(1.25f, 1.5f, 1));
            Matrix4x4 before = GUI.matrix;
            if (batched)
            {
                GuiBatchDraw.DrawTexturesRotated(stripes, BatchBands, 3);
                GuiBatchDraw.DrawTextures(stripes, BatchRegions, 2);
            }
            else
            {
                for (int i = 0; i < 3; ++i)
                {
                    int at = 7 * i;
                    Vector2 pivot = new Vector2(BatchBands[at + 5], BatchBands[at + 6]);
                    Matrix4x4 matrix = GUI.matrix;
                    GUIUtility.RotateAroundPivot(BatchBands[at + 4], pivot);
                    Graphics.DrawTexture(new Rect(BatchBands[at], BatchBands[at + 1], BatchBands[at + 2], BatchBands[at + 3]), stripes);
                    GUI.matrix = matrix;
                }
                for (int i = 0; i < 2; ++i)
                {
                    int at = 8 * i;
                    Graphics.DrawTexture(new Rect(BatchRegions[at], BatchRegions[at + 1], BatchRegions[at + 2], BatchRegions[at + 3]), stripes,
                                         new Rect(BatchRegions[at + 4], BatchRegions[at + 5], BatchRegions[at + 6], BatchRegions[at + 7]), 0, 0, 0, 0);
                }
            }
            Recorded = new int[] { GUI.matrix.Equals(before) ? 1 : 0 };
            GUI.matrix = saved;
        }

        static Texture2D batchStripes;

        static Texture2D StripedTexture()
        {
            if (batchStripes != null)
                return batchStripes;
            batchStripes = new Texture2D(8, 2);
            batchStripes.filterMode = 0;
            for (int x = 0; x < 8; ++x)
                for (int y = 0; y < 2; ++y)
                    batchStripes.SetPixel(x, y, ColorOf(Stripes[x + 4 * y]));
            batchStripes.Apply();
            return batchStripes;
        }

        // For each bad call (no array, a negative count, one quad too many) 1 when it threw the
        // argument exception it should.
        static int[] BatchArgumentFaults()
        {
            Texture2D stripes = StripedTexture();
            System.Action[] calls = {
                () => GuiBatchDraw.DrawTexturesRotated(stripes, null, 0), () => GuiBatchDraw.DrawTexturesRotated(stripes, BatchBands, -1),
                () => GuiBatchDraw.DrawTexturesRotated(stripes, BatchBands, 4), () => GuiBatchDraw.DrawTextures(stripes, null, 0),
                () => GuiBatchDraw.DrawTextures(stripes, BatchRegions, -1), () => GuiBatchDraw.DrawTextures(stripes, BatchRegions, 3),
            };
            System.Type[] expected = { typeof(System.ArgumentNullException), typeof(System.ArgumentOutOfRangeException), typeof(System.ArgumentOutOfRangeException),
                                       typeof(System.ArgumentNullException), typeof(System.ArgumentOutOfRangeException), typeof(System.ArgumentOutOfRangeException) };
            int[] threw = new int[calls.Length];
            for (int i = 0; i < calls.Length; ++i)
            {
                try
                {
                    calls[i]();
                }
                catch (System.Exception e)
                {
                    threw[i] = e.GetType() == expected[i] ? 1 : 0;
                }
            }
            return threw;
        }

        // White text in the skin's default font (no font resource of that name), black outline.
        public static GameFont TextFont(int outlineMode)
        {
            return new GameFont("no such font", 16, outlineMode, 0, Color.white, new Color(0, 0, 1, 1));
        }

        public static Color ColorOf(int rgb)
        {
            return new Color(((rgb >> 16) & 0xFF) / 255f, ((rgb >> 8) & 0xFF) / 255f, (rgb & 0xFF) / 255f, 1f);
        }

        public static GameImage Solid(int width, int height, int rgb)
        {
            GameImage image = GameImage.Create(width, height);
            for (int x = 0; x < width; x++)
                for (int y = 0; y < height; y++)
                    image.texture.SetPixel(x, y, ColorOf(rgb));
            image.texture.Apply();
            return image;
        }

        // Column c in Stripes[c].
        public static GameImage StripedImage(int width, int height)
        {
            GameImage image = GameImage.Create(width, height);
            for (int x = 0; x < width; x++)
                for (int y = 0; y < height; y++)
                    image.texture.SetPixel(x, y, ColorOf(Stripes[x]));
            image.texture.Apply();
            return image;
        }

        // Frames 1, frameCount, -1 at x 10, 30, 50; grid frames 5 and -1 at x 70, 90.
        static void DrawSprites(SpriteSheet sheet, int y)
        {
            sheet.DrawFrame(1, 10, y, 0, 0, surface);
            sheet.DrawFrame(sheet.frameCount, 30, y, 0, 0, surface);
            sheet.DrawFrame(-1, 50, y, 0, 0, surface);
            sheet.DrawGridFrame(5, 70, y, 0, surface);
            sheet.DrawGridFrame(-1, 90, y, 0, surface);
        }

        // Columns of frameWidth x frameHeight frames (the last row of frames may be partial):
        // the frame in column c, row r (from the top) is Stripes[c * 5 + r].
        public static GameImage SpriteImage(int width, int height, int frameWidth, int frameHeight)
        {
            GameImage image = GameImage.Create(width, height);
            for (int x = 0; x < width; x++)
                for (int top = 0; top < height; top++)
                    image.texture.SetPixel(x, height - 1 - top, ColorOf(Stripes[(x / frameWidth) * 5 + top / frameHeight]));
            image.texture.Apply();
            return image;
        }
    }
}
