using System;
using Game.Foundation;
using Game.Net;

namespace Game.UI
{
    // The one vertical scroll indicator of the game's scrolling text and list views. A view gives
    // it the size of its window, of its content and its position (SetRange) and updates it every
    // frame; the bar keeps the thumb's length and place in percent and pixels, shows itself only
    // while the content moves or the finger is down, and draws the thumb from a three-part strip
    // (top cap, middle segments, bottom cap, and a partial middle piece for the rest). There is
    // no track image. Shared by its users: the last caller's values win. Main thread only.
    public class ScrollBar
    {
        // The thumb strip under the asset prefix: frames 7 x 20 at scale 2, 4 x 10 at scale 1
        // (0 top cap, 1 middle segment, 2 bottom cap).
        public const string ThumbImageName = "Ui/ScrollThumb";

        // Null until GetInstance.
        public static ScrollBar Instance;
        // The content is smaller than the window: nothing to show.
        public static bool hidden;
        // The bar is drawn this frame.
        public static bool shown;

        public SpriteSheet thumbSheet;
        // Content size minus visible size: how far the content scrolls.
        public int range;
        // The visible size; the thumb moves within a track of this length.
        public int track;
        // Top of the thumb below the top of the track, pixels.
        public int thumbOffset;
        // Thumb length in percent of the track, 2..100.
        public int thumbPercent;
        // Scroll position in percent of range.
        public int positionPercent;

        public static ScrollBar GetInstance()
        {
            if (Instance == null)
                Instance = new ScrollBar();
            return Instance;
        }

        public ScrollBar()
        {
            thumbPercent = 100;
            int s = UiComponent.Unit;
            // A missing strip is the loader's error line, a picture the engine cannot make (no
            // graphics) a logged failure; the bar then keeps its numbers and draws nothing, so the
            // views that use it go on.
            try
            {
                GameImage strip = GameImage.Load(GameTexts.GetAssetPrefix() + ThumbImageName);
                if (strip != null)
                    thumbSheet = new SpriteSheet(strip, s == 2 ? 7 : 4, s == 2 ? 20 : 10);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        public void SetRange(int visible, int total, int position)
        {
            try
            {
                if (total == 0)
                    total = 1;
                track = visible;
                thumbPercent = 100;
                range = total - visible;
                if (total > visible)
                {
                    thumbPercent = visible * 100 / total;
                    if (thumbPercent < 2)
                        thumbPercent = 2;
                    positionPercent = position * 100 / range;
                    thumbOffset = positionPercent * (visible - thumbPercent * visible / 100) / 100;
                }
                hidden = total < visible;
                shown = true;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // position: the view's scroll position; previous: what it compares against (its previous
        // or target position); motion: its scroll speed truncated.
        public void Update(int position, int previous, int motion)
        {
            if (hidden || range == 0)
                return;
            if (previous < 0)
                previous = 0;
            positionPercent = position * 100 / range;
            int length = ThumbLength();
            thumbOffset = positionPercent * (track - length) / 100;
            if (thumbOffset > track - 3)
                thumbOffset = track - 3;
            if (thumbOffset < 0)
                thumbOffset = 0;
            if (thumbOffset + length > track)
                thumbOffset = track - length;
            shown = position != previous || GameController.PointerHeld || motion != 0;
        }

        // The thumb's length in pixels, at least 22 x scale.
        public int ThumbLength()
        {
            int length = track * thumbPercent / 100;
            int least = 22 * UiComponent.Unit;
            return length < least ? least : length;
        }

        // The thumb with the track's top at (x, y): top cap, whole middle segments, the bottom cap
        // and the rest of a segment between; a rest of no height is not drawn.
        public void Paint(DrawSurface surface, int x, int y)
        {
            if (!shown || hidden || thumbSheet == null)
                return;
            int s = UiComponent.Unit;
            int length = ThumbLength();
            int t = y + 1 + thumbOffset;
            surface.SetClip(x, y + thumbOffset, 7, length);
            thumbSheet.DrawFrameSimple(0, x, t, 0, surface);
            thumbSheet.DrawFrameSimple(2, x, t + length - 2 - 10 * s, 0, surface);
            int m = (length - 20 * s) / (10 * s);
            for (int i = 0; i < m; i++)
                thumbSheet.DrawFrameSimple(1, x, t + 10 * s + 10 * s * i, 0, surface);
            int r = length - 2 - 10 * s - (10 * s + 10 * m * s);
            if (r > 0)
                surface.DrawRegion(thumbSheet.image, 0, 10 * s, 7, r, 0, x, t + 10 * s + 10 * m * s, 0);
        }
    }
}
