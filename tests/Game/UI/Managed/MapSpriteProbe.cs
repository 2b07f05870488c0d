using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The painters' map sprites, direction pad and arrow pair on a recording surface. A drawn
    // image is named by what it is: 100 + frame number, 99 the placeholder, 200 + 10 x state +
    // direction an arrow; anything else -1.
    public static class MapSpriteProbe
    {
        public const int Placeholder = 99, FrameBase = 100, ArrowBase = 200;

        static int Name(PainterPictures pictures, GameImage image)
        {
            if (image == null)
                return -1;
            if (image == pictures.spritePlaceholder)
                return Placeholder;
            for (int i = 0; pictures.spriteFrames != null && i < pictures.spriteFrames.Length; i++)
                if (image == pictures.spriteFrames[i])
                    return FrameBase + i;
            for (int s = 0; s < 2; s++)
                for (int d = 0; d < 4; d++)
                    if (image == ListMenu.arrowImages[s][d])
                        return ArrowBase + 10 * s + d;
            return -1;
        }

        // Rows of (name, x, y, anchor) for the images the surface was asked to draw.
        static int[] Drawn(PainterPictures pictures, SurfaceRecording recording)
        {
            List<int> rows = new List<int>();
            for (int i = 0; i < recording.images.Count; i++)
            {
                if (recording.images[i] == null)
                    continue;
                int at = i * SurfaceRecording.RowWidth;
                rows.Add(Name(pictures, recording.images[i]));
                rows.Add(recording.rows[at + 7]);
                rows.Add(recording.rows[at + 8]);
                rows.Add(recording.rows[at + 9]);
            }
            return rows.ToArray();
        }

        static DrawSurface Recording(UiPainter painter, out SurfaceRecording recording)
        {
            DrawSurface surface = new DrawSurface();
            recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            return surface;
        }

        // One sprite of that value, table entry and position through entry (0..3 for A..D).
        public static int[] DrawSprite(int scale, int entry, int value, int row, int tableValue, int x, int y)
        {
            UiPainter painter = PainterProbe.Painter(scale);
            painter.LoadSpriteFrames();
            PlayingCard sprite = new PlayingCard();
            sprite.value = (sbyte)value;
            if (row >= 0)
                sprite.frameTable[row] = tableValue;
            sprite.x = x;
            sprite.y = y;
            SurfaceRecording recording;
            DrawSurface surface = Recording(painter, out recording);
            switch (entry)
            {
                case 0: painter.DrawMapSpriteA(surface, sprite); break;
                case 1: painter.DrawMapSpriteB(surface, sprite); break;
                case 2: painter.DrawMapSpriteC(surface, sprite); break;
                default: painter.DrawMapSpriteD(surface, sprite); break;
            }
            return Drawn(painter.pictures, recording);
        }

        // Loading twice, then releasing and loading again: how many of the 53 images the second
        // load replaced, whether the release cleared both (1), how many of the 53 the third load
        // replaced by new ones, and how many of its frames are set and distinct from each other.
        public static int[] Loads(int scale)
        {
            UiPainter painter = PainterProbe.Painter(scale);
            PainterPictures q = painter.pictures;
            painter.ReleaseSpriteFrames();
            painter.LoadSpriteFrames();
            GameImage[] first = (GameImage[])q.spriteFrames.Clone();
            GameImage firstPlaceholder = q.spritePlaceholder;
            painter.LoadSpriteFrames();
            int replacedBySecond = Replaced(first, firstPlaceholder, q);
            painter.ReleaseSpriteFrames();
            int cleared = q.spriteFrames == null && q.spritePlaceholder == null ? 1 : 0;
            painter.LoadSpriteFrames();
            int replacedByThird = Replaced(first, firstPlaceholder, q);
            List<GameImage> distinct = new List<GameImage>();
            foreach (GameImage image in q.spriteFrames)
                if (image != null && image != q.spritePlaceholder && !distinct.Contains(image))
                    distinct.Add(image);
            return new int[] { q.spriteFrames.Length, replacedBySecond, cleared, replacedByThird, distinct.Count };
        }

        static int Replaced(GameImage[] frames, GameImage placeholder, PainterPictures q)
        {
            int n = q.spritePlaceholder != placeholder ? 1 : 0;
            for (int i = 0; i < frames.Length; i++)
                if (q.spriteFrames[i] != frames[i])
                    n++;
            return n;
        }

        // The pad at (cx, cy): a pointer at (px, py), pressed when `tap`, then `frames` calls of
        // UpdateDirectionPad each followed by a draw. Per frame: the four timers (right, left,
        // down, up), the pending flag, then the four arrows drawn (name, x, y, anchor each).
        public static int[] Pad(int scale, int cx, int cy, int px, int py, int tap, int frames)
        {
            UiPainter painter = PainterProbe.Painter(scale);
            painter.padRightTimer = painter.padLeftTimer = painter.padDownTimer = painter.padUpTimer = 0;
            GameController.PointerX = px;
            GameController.PointerY = py;
            GameController.PointerHeld = true;
            GameController.PointerPressed = tap != 0;
            List<int> rows = new List<int>();
            for (int f = 0; f < frames; f++)
            {
                painter.UpdateDirectionPad(cx, cy);
                rows.Add(painter.padRightTimer);
                rows.Add(painter.padLeftTimer);
                rows.Add(painter.padDownTimer);
                rows.Add(painter.padUpTimer);
                rows.Add(GameController.PointerPressed ? 1 : 0);
                SurfaceRecording recording;
                DrawSurface surface = Recording(painter, out recording);
                painter.DrawDirectionPad(surface, cx, cy);
                rows.AddRange(Drawn(painter.pictures, recording));
            }
            GameController.PointerPressed = false;
            GameController.PointerHeld = false;
            return rows.ToArray();
        }

        public static int[] ArrowPair(int scale, int x, int y, int gap, int left, int right)
        {
            UiPainter painter = PainterProbe.Painter(scale);
            SurfaceRecording recording;
            DrawSurface surface = Recording(painter, out recording);
            painter.DrawArrowPair(surface, 7, x, y, gap, left, right);
            return Drawn(painter.pictures, recording);
        }
    }
}
