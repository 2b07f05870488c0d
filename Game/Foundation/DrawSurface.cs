using System.Collections;
using MirelEngine;

namespace Game.Foundation
{
    // The game's 2D drawing surface: a current colour, a translation and one clip rectangle, in
    // integer logical coordinates from the top left. Draws through the engine's immediate-mode
    // texture drawing, so only during the GUI repaint on the main thread. Solid colours are
    // stretched 1x1 textures from a cache shared by every surface.
    public class DrawSurface
    {
        public const int HCenter = 1;
        public const int VCenter = 2;
        public const int Left = 4;
        public const int Right = 8;
        public const int Top = 16;
        public const int Bottom = 32;

        // Colour key kinds: fills and lines keep separate entries.
        const int FillKey = 0;
        const int LineKey = 1;
        // Emptied when more than this many pixels were added since it was last emptied, so at
        // most 101 colour textures are held.
        const int CachePixelLimit = 100;

        public float red;
        public float green;
        public float blue;
        public int clipX;
        public int clipY;
        public int clipWidth;
        public int clipHeight;
        public bool clipOn;
        public bool translated = true;
        public int translateX;
        public int translateY;
        public int cachedPixels;
        public int clipTranslateX;
        public int clipTranslateY;
        public int backgroundColor;

        // Colour key to its 1x1 texture.
        public static Hashtable textureCache = new Hashtable(32);

        // Counts the emptyings of textureCache: a texture this surface remembers (below) is
        // used only while the cache is in the generation it was found in.
        static int cacheGeneration = 1;
        // The last two colours this surface looked up in textureCache and the textures found
        // (0 the more recent), so that the fills of a frame that alternate two colours skip the
        // key's boxing and hashing.
        int recentGeneration0, recentKind0, recentGeneration1, recentKind1;
        float recentRed0, recentGreen0, recentBlue0, recentRed1, recentGreen1, recentBlue1;
        Texture2D recentTexture0, recentTexture1;

        // When set, every colour, fill, region and stretched draw asked of this surface is handed
        // to it first, exactly as asked (before translation, clip or size checks); when it
        // answers false the surface draws nothing for that call. Tests and benchmarks use it to
        // see what a drawing routine asks of the surface; null (the game's case) costs one test.
        public ISurfaceRecorder Recorder;
        // Sees every DrawLine before it is drawn; null in the game.
        public ILineRecorder LineRecorder;

        const float ChannelStep = 1f / 256f;

        // Channels are divided by 256: white is 255/256 in each.
        public void SetColor(int rgb)
        {
            if (Recorder != null)
                Recorder.SetColor(rgb);
            // Times 1/256, exactly the division (a power of two).
            red = ((rgb >> 16) & 0xFF) * ChannelStep;
            green = ((rgb >> 8) & 0xFF) * ChannelStep;
            blue = (rgb & 0xFF) * ChannelStep;
        }

        public void SetColorF(float r, float g, float b)
        {
            red = r;
            green = g;
            blue = b;
        }

        public void SetBackgroundColor(int rgb)
        {
            if (rgb == backgroundColor)
                return;
            backgroundColor = rgb;
            SetColor(rgb);
            if (ScriptHost.Instance != null)
                ScriptHost.Instance.camera.backgroundColor = new Color(red, green, blue, 1f);
        }

        public void Translate(int dx, int dy)
        {
            translateX += dx;
            translateY += dy;
            translated = translateX != 0 || translateY != 0;
        }

        public int GetTranslateX() { return translateX; }
        public int GetTranslateY() { return translateY; }

        // Replaces any previous clip; keeps the translation in force now.
        public void SetClip(int x, int y, int width, int height)
        {
            clipTranslateX = translateX;
            clipTranslateY = translateY;
            clipX = x;
            clipY = y;
            clipWidth = width;
            clipHeight = height;
            clipOn = true;
        }

        // After every repaint.
        public void ResetState()
        {
            clipOn = false;
            translated = false;
            translateX = 0;
            translateY = 0;
        }

        // A negative size draws nothing; a size of 0 draws nothing visible but still fetches the
        // colour's texture. Inside a clip the fill is cut to the clip rectangle arithmetically, as
        // the regions are: the engine's GUI group would only move what Graphics.DrawTexture draws
        // (it masks the GUI's own textures and text, not these), so a fill drawn inside a group
        // would spill past the clip. Cut here, it shows exactly the pixels of the fill that lie
        // inside the clip, at its screen place and without a group for each of the frame's many
        // fills.
        public void FillRect(int x, int y, int width, int height)
        {
            if (Recorder != null && !Recorder.FillRect(x, y, width, height))
                return;
            if (width < 0 || height < 0)
                return;
            if (gathering)
                DrawGathered();
            if (translated)
            {
                x += translateX;
                y += translateY;
            }
            Texture2D texture = ColorTexture(FillKey);
            if (clipOn && !CutToClip(ref x, ref y, ref width, ref height))
                return;
            Graphics.DrawTexture(new Rect(x, y, width, height), texture);
        }

        // Four fills: the outline spans w + 1 by h + 1 and leaves (x + w, y + h) unpainted.
        public void DrawRect(int x, int y, int w, int h)
        {
            FillRect(x, y, w, 1);
            FillRect(x, y, 1, h);
            FillRect(x + w, y, 1, h);
            FillRect(x, y + h, w, 1);
        }

        // Horizontal and vertical lines leave the end point out; others are a 1-pixel high band
        // of the colour rotated about the start point, which a clip moves but does not cut (see
        // FillRect).
        public void DrawLine(int x1, int y1, int x2, int y2)
        {
            if (LineRecorder != null && !LineRecorder.DrawLine(x1, y1, x2, y2))
                return;
            if (DrawAxisLine(x1, y1, x2, y2))
                return;
            AddBand(x1, y1, x2, y2);
            if (!gathering)
                DrawBands();
        }

        // The lines (segments[4i], segments[4i + 1]) to (segments[4i + 2], segments[4i + 3]) for
        // i below count, exactly as that many DrawLine calls in order would draw them (each seen
        // by the LineRecorder); the diagonal ones that follow each other go to the engine in one
        // draw.
        public void DrawLines(int[] segments, int count)
        {
            for (int i = 0; i < count; i++)
            {
                int x1 = segments[4 * i], y1 = segments[4 * i + 1], x2 = segments[4 * i + 2], y2 = segments[4 * i + 3];
                if (LineRecorder != null && !LineRecorder.DrawLine(x1, y1, x2, y2))
                    continue;
                if (y1 == y2 || x1 == x2)
                {
                    DrawBands();
                    DrawAxisLine(x1, y1, x2, y2);
                    continue;
                }
                AddBand(x1, y1, x2, y2);
            }
            if (!gathering)
                DrawBands();
        }

        // A horizontal or vertical line as a fill; false (nothing drawn) for a diagonal one.
        bool DrawAxisLine(int x1, int y1, int x2, int y2)
        {
            if (y1 == y2)
            {
                FillRect(x1 < x2 ? x1 : x2, y1, IntMath.Abs(x2 - x1), 1);
                return true;
            }
            if (x1 == x2)
            {
                FillRect(x1, y1 < y2 ? y1 : y2, 1, IntMath.Abs(y2 - y1));
                return true;
            }
            return false;
        }

        // ---- Bands and gathering --------------------------------------------------------------
        //
        // A diagonal line is a band: seven floats (GuiBatchDraw.DrawTexturesRotated) of the rect
        // inside the clip group, the angle and the pivot inside the clip group. Bands that follow
        // each other in one colour and clip are drawn together. Between BeginGathering and
        // EndGathering the bands and the image regions (DrawRegion) wait as well, to be drawn as
        // one draw of bands and then one of regions: a band goes before regions asked for ahead
        // of it only when it lies clear of all of them (bounding boxes), so that every pixel ends
        // up as drawing them in the order asked would leave it; everything else drawn meanwhile
        // draws what waits first.

        float[] bandQuads = new float[7 * 16];
        int bandCount;
        Texture2D bandTexture;
        bool bandGrouped;
        Rect bandGroup;

        bool gathering;
        float[] regionQuads = new float[8 * 16];
        // Left, top, right, bottom of each waiting region's destination, a pixel wider each way.
        int[] regionBoxes = new int[4 * 16];
        int regionCount;
        Texture regionTexture;

        // Gathers until EndGathering; only under the identity GUI matrix (where the boxes are
        // those of the pixels), else everything is drawn at once as usual.
        public void BeginGathering()
        {
            gathering = GUI.matrix.Equals(Matrix4x4.identity);
        }

        // Draws what waits; drawing is immediate again.
        public void EndGathering()
        {
            DrawGathered();
            gathering = false;
        }

        // Draws what waits: the bands, then the regions.
        public void DrawGathered()
        {
            DrawBands();
            if (regionCount == 0)
                return;
            GuiBatchDraw.DrawTextures(regionTexture, regionQuads, regionCount);
            regionCount = 0;
        }

        // The band of the diagonal line from (x1, y1) to (x2, y2): the rect of the line's length
        // and 1 high at the (translated) start, turned about the start by the line's angle.
        void AddBand(int x1, int y1, int x2, int y2)
        {
            if (translated)
            {
                x1 += translateX;
                y1 += translateY;
                x2 += translateX;
                y2 += translateY;
            }
            Rect group = clipOn ? ClipRectNow() : new Rect();
            int groupX = (int)group.x, groupY = (int)group.y;
            Texture2D texture = ColorTexture(LineKey);
            if (bandCount > 0 && (texture != bandTexture || clipOn != bandGrouped || (clipOn && !SameRect(group, bandGroup))))
                DrawBands();
            if (regionCount > 0 && OverlapsRegion(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1))
                DrawGathered();
            bandTexture = texture;
            bandGrouped = clipOn;
            bandGroup = group;

            Vector2 d = new Vector2(x2 - x1, y2 - y1);
            float angle = Mathf.Atan(d.y / d.x) * 57.29578f;
            if (d.x < 0)
                angle += 180f;
            int at = 7 * bandCount++;
            if (at + 7 > bandQuads.Length)
                bandQuads = Grown(bandQuads);
            float[] quads = bandQuads;
            quads[at] = x1 - groupX;
            quads[at + 1] = y1 - groupY;
            quads[at + 2] = d.magnitude;
            quads[at + 3] = 1;
            quads[at + 4] = angle;
            quads[at + 5] = x1 - groupX;
            quads[at + 6] = y1 - groupY;
        }

        // The waiting bands, inside their clip group.
        void DrawBands()
        {
            if (bandCount == 0)
                return;
            if (bandGrouped)
                GUI.BeginGroup(bandGroup);
            GuiBatchDraw.DrawTexturesRotated(bandTexture, bandQuads, bandCount);
            if (bandGrouped)
                GUI.EndGroup();
            bandCount = 0;
        }

        // Whether a band between the corners (left, top) and (right, bottom) (its line's end
        // points; the band reaches less than 2 pixels past them) may touch a waiting region.
        bool OverlapsRegion(int left, int top, int right, int bottom)
        {
            left -= 2;
            top -= 2;
            right += 2;
            bottom += 2;
            int[] boxes = regionBoxes;
            for (int i = 0; i < regionCount; i++)
            {
                int at = 4 * i;
                if (left < boxes[at + 2] && boxes[at] < right && top < boxes[at + 3] && boxes[at + 1] < bottom)
                    return true;
            }
            return false;
        }

        void GatherRegion(Texture texture, Rect destination, Rect source)
        {
            if (regionCount > 0 && texture != regionTexture)
                DrawGathered();
            regionTexture = texture;
            int at = 8 * regionCount;
            if (at + 8 > regionQuads.Length)
                regionQuads = Grown(regionQuads);
            if (4 * regionCount + 4 > regionBoxes.Length)
            {
                int[] larger = new int[2 * regionBoxes.Length];
                System.Array.Copy(regionBoxes, larger, regionBoxes.Length);
                regionBoxes = larger;
            }
            float[] quads = regionQuads;
            quads[at] = destination.x;
            quads[at + 1] = destination.y;
            quads[at + 2] = destination.width;
            quads[at + 3] = destination.height;
            quads[at + 4] = source.x;
            quads[at + 5] = source.y;
            quads[at + 6] = source.width;
            quads[at + 7] = source.height;
            float x0 = destination.x, x1 = destination.x + destination.width;
            float y0 = destination.y, y1 = destination.y + destination.height;
            int box = 4 * regionCount;
            regionBoxes[box] = (int)System.Math.Floor(x0 < x1 ? x0 : x1) - 1;
            regionBoxes[box + 1] = (int)System.Math.Floor(y0 < y1 ? y0 : y1) - 1;
            regionBoxes[box + 2] = (int)System.Math.Ceiling(x0 < x1 ? x1 : x0) + 1;
            regionBoxes[box + 3] = (int)System.Math.Ceiling(y0 < y1 ? y1 : y0) + 1;
            regionCount++;
        }

        static bool SameRect(Rect a, Rect b)
        {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        }

        static float[] Grown(float[] values)
        {
            float[] larger = new float[2 * values.Length];
            System.Array.Copy(values, larger, values.Length);
            return larger;
        }

        // Draws the region (srcX, srcY, w, h) of the image, top-left based, at (x, y) by the
        // anchor; transform 2 mirrors it horizontally. Clipped arithmetically (no GUI group).
        public void DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            if (Recorder != null && !Recorder.DrawRegion(image, srcX, srcY, w, h, transform, x, y, anchor))
                return;
            if (translated)
            {
                x += translateX;
                y += translateY;
            }
            float dx = 0, dy = 0;
            if ((anchor & HCenter) == HCenter) dx -= w / 2f;
            if ((anchor & VCenter) == VCenter) dy -= h / 2f;
            if ((anchor & Right) == Right) dx -= w;
            if ((anchor & Bottom) == Bottom) dy -= h;
            x += (int)dx;
            y += (int)dy;

            int W = w, H = h, cutX = 0, cutY = 0;
            int clipRight = 0;
            if (clipOn)
            {
                clipRight = (translated ? clipX + clipTranslateX : clipX) + clipWidth;
                int visibleX = x, visibleY = y;
                if (!CutToClip(ref visibleX, ref visibleY, ref W, ref H))
                    return;
                cutX = visibleX - x;
                cutY = visibleY - y;
            }
            int scaleX = 1, offset = 0, sourceShift = cutX;
            if (transform == 2)
            {
                scaleX = -1;
                offset = W;
                sourceShift = clipOn && clipRight < x + w ? (x + w) - clipRight : 0;
            }
            Texture2D texture = image.texture;
            float textureWidth = texture.width, textureHeight = texture.height;
            Rect destination = new Rect(x + cutX + offset, y + cutY, W * scaleX, H);
            Rect source = new Rect((srcX + sourceShift) / textureWidth, (textureHeight - H - (srcY + cutY)) / textureHeight,
                                   W / textureWidth, H / textureHeight);
            if (gathering)
            {
                GatherRegion(texture, destination, source);
                return;
            }
            Graphics.DrawTexture(destination, texture, source, 0, 0, 0, 0);
        }

        public void DrawImage(GameImage image, int x, int y, int anchor)
        {
            if (image == null)
                return;
            DrawRegion(image, 0, 0, image.width, image.height, 0, x, y, anchor);
        }

        // Translated, unclipped; mirrored extends to the left of x.
        public void DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror)
        {
            if (Recorder != null && !Recorder.DrawTextureScaled(image, x, y, width, height, mirror))
                return;
            if (gathering)
                DrawGathered();
            Graphics.DrawTexture(new Rect(x + translateX, y + translateY, mirror ? -width : width, height), image.texture);
        }

        // Neither translated nor clipped.
        public void DrawImageStretched(GameImage image, int x, int y, int width, int height)
        {
            if (gathering)
                DrawGathered();
            Graphics.DrawTexture(new Rect(x, y, width, height), image.texture);
        }

        public void DrawText(string text, int x, int y, GUIStyle style)
        {
            DrawTextInWidth(text, x, y, style, (int)ScreenScaler.Width);
        }

        // One label 100 pixels high, translated, inside the clip.
        public void DrawTextInWidth(string text, int x, int y, GUIStyle style, int width)
        {
            if (gathering)
                DrawGathered();
            if (translated)
            {
                x += translateX;
                y += translateY;
            }
            int groupX, groupY;
            BeginClipGroup(out groupX, out groupY);
            GUI.Label(new Rect(x - groupX, y - groupY, width, 100), text, style);
            EndClipGroup();
        }

        // One text as several labels in order, each DrawTextInWidth at (x + dx, y + dy) for the
        // pairs of offsets; every label but the last in the first colour, the last in the
        // second (a font's outline, then its text). The labels share one clip group.
        public void DrawTextLabels(string text, int x, int y, GUIStyle style, int width, int[] offsets, Color outline, Color color)
        {
            if (translated)
            {
                x += translateX;
                y += translateY;
            }
            int groupX, groupY;
            BeginClipGroup(out groupX, out groupY);
            GUIStyleState normal = style.normal;
            int last = offsets.Length - 2;
            for (int i = 0; i <= last; i += 2)
            {
                // The colour is set for the first label and again for the last: the outline's
                // labels between share it.
                if (i == 0 || i == last)
                    normal.textColor = i < last ? outline : color;
                GUI.Label(new Rect(x + offsets[i] - groupX, y + offsets[i + 1] - groupY, width, 100), text, style);
            }
            EndClipGroup();
        }

        // Sizes below -30000 are raised to it; both are truncated to whole numbers.
        public static Rect Intersect(Rect a, Rect b)
        {
            float left = a.x > b.x ? a.x : b.x;
            float top = a.y > b.y ? a.y : b.y;
            float right = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
            float bottom = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
            float width = right - left, height = bottom - top;
            if (width < -30000) width = -30000;
            if (height < -30000) height = -30000;
            return new Rect(left, top, (int)width, (int)height);
        }

        public static void ClearTextureCache()
        {
            textureCache.Clear();
            cacheGeneration++;
        }

        // Adds the texture, first emptying the cache when it holds more than the limit's pixels.
        public void CacheTexture(object key, Texture2D texture)
        {
            if (cachedPixels > CachePixelLimit)
            {
                textureCache.Clear();
                cacheGeneration++;
                cachedPixels = 0;
            }
            cachedPixels += texture.width * texture.height;
            textureCache.Add(key, texture);
        }

        Texture2D ColorTexture(int kind)
        {
            int generation = cacheGeneration;
            if (recentGeneration0 == generation && recentKind0 == kind && recentRed0 == red && recentGreen0 == green && recentBlue0 == blue)
                return recentTexture0;
            if (recentGeneration1 == generation && recentKind1 == kind && recentRed1 == red && recentGreen1 == green && recentBlue1 == blue)
                return recentTexture1;
            ColorKey key = new ColorKey(kind, red, green, blue);
            Texture2D texture = (Texture2D)textureCache[key];
            if (texture == null)
            {
                texture = new Texture2D(1, 1);
                texture.SetPixel(0, 0, new Color(red, green, blue, 1f));
                texture.Apply();
                CacheTexture(key, texture);
            }
            recentGeneration1 = recentGeneration0;
            recentKind1 = recentKind0;
            recentRed1 = recentRed0;
            recentGreen1 = recentGreen0;
            recentBlue1 = recentBlue0;
            recentTexture1 = recentTexture0;
            recentGeneration0 = cacheGeneration;
            recentKind0 = kind;
            recentRed0 = red;
            recentGreen0 = green;
            recentBlue0 = blue;
            recentTexture0 = texture;
            return texture;
        }

        // Cuts (x, y, width, height) to the clip rectangle now (as Intersect with ClipRectNow,
        // in whole pixels); false when nothing of it is left.
        bool CutToClip(ref int x, ref int y, ref int width, ref int height)
        {
            long clipLeft = clipX, clipTop = clipY;
            if (translated)
            {
                clipLeft += clipTranslateX;
                clipTop += clipTranslateY;
            }
            long left = x > clipLeft ? x : clipLeft;
            long top = y > clipTop ? y : clipTop;
            long right = (long)x + width, clipRight = clipLeft + clipWidth;
            if (clipRight < right)
                right = clipRight;
            long bottom = (long)y + height, clipBottom = clipTop + clipHeight;
            if (clipBottom < bottom)
                bottom = clipBottom;
            if (right - left <= 0 || bottom - top <= 0)
                return false;
            x = (int)left;
            y = (int)top;
            width = (int)(right - left);
            height = (int)(bottom - top);
            return true;
        }

        // The clip rectangle, moved by the clip's translation while the surface is translated.
        Rect ClipRectNow()
        {
            int x = clipX, y = clipY;
            if (translated)
            {
                x += clipTranslateX;
                y += clipTranslateY;
            }
            return new Rect(x, y, clipWidth, clipHeight);
        }

        void BeginClipGroup(out int groupX, out int groupY)
        {
            groupX = 0;
            groupY = 0;
            if (!clipOn)
                return;
            Rect group = ClipRectNow();
            groupX = (int)group.x;
            groupY = (int)group.y;
            GUI.BeginGroup(group);
        }

        void EndClipGroup()
        {
            if (clipOn)
                GUI.EndGroup();
        }
    }
}
