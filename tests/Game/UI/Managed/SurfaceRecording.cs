using System.Collections.Generic;
using Game.Foundation;
using Game.UI;

namespace GameTests
{
    // What a DrawSurface is asked, as rows of RowWidth ints: {0, colour}, {1, x, y, w, h} for a
    // fill, {2, picture, srcX, srcY, w, h, transform, x, y, anchor} for a region, {3, picture, x,
    // y, w, h, mirror} for a stretched picture, and {4, font kind, x, y, alignment} for a text a
    // RecordingFont was asked to draw (the text in texts). Pictures are coded by the painter's
    // statics they come from (PainterProbe.Code). Nothing reaches the screen unless draw is set.
    public class SurfaceRecording : ISurfaceRecorder
    {
        public const int RowWidth = 10;
        public readonly List<int> rows = new List<int>();
        public readonly List<GameImage> images = new List<GameImage>();
        public readonly List<float[]> sources = new List<float[]>();
        // Per row: the text and font of a text row, null for the others.
        public readonly List<string> texts = new List<string>();
        public readonly List<RecordingFont> fonts = new List<RecordingFont>();
        // Per text row: the surface's clip (on, x, y, width, height) and x translation then.
        public readonly List<int> textClips = new List<int>();
        public PainterPictures pictures;
        // When set the calls are also drawn.
        public bool draw;

        // When set, the surface whose clip and translation each row is asked under: a change is
        // kept as {row, clipOn, clipX, clipY, clipWidth, clipHeight, clipTranslateX,
        // clipTranslateY, translateX, translateY}, and the replay puts it back at that row.
        public DrawSurface surface;
        public readonly List<int> states = new List<int>();
        int[] lastState;

        void KeepState()
        {
            if (surface == null)
                return;
            DrawSurface g = surface;
            int[] state = { g.clipOn ? 1 : 0, g.clipX, g.clipY, g.clipWidth, g.clipHeight, g.clipTranslateX, g.clipTranslateY, g.translateX, g.translateY };
            if (lastState != null)
            {
                bool same = true;
                for (int i = 0; i < state.Length && same; i++)
                    same = state[i] == lastState[i];
                if (same)
                    return;
            }
            lastState = state;
            states.Add(images.Count);
            states.AddRange(state);
        }

        void Row(params int[] values)
        {
            KeepState();
            texts.Add(null);
            fonts.Add(null);
            for (int i = 0; i < RowWidth; i++)
                rows.Add(i < values.Length ? values[i] : 0);
        }

        public void SetColor(int rgb)
        {
            Row(0, rgb);
            images.Add(null);
        }

        public bool FillRect(int x, int y, int width, int height)
        {
            Row(1, x, y, width, height);
            images.Add(null);
            return draw;
        }

        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            Row(2, PainterProbe.Code(pictures, image), (int)srcX, (int)srcY, w, h, transform, x, y, anchor);
            images.Add(image);
            return draw;
        }

        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror)
        {
            Row(3, PainterProbe.Code(pictures, image), x, y, width, height, mirror ? 1 : 0);
            images.Add(image);
            return draw;
        }

        public void Text(RecordingFont font, DrawSurface surface, string text, int x, int y, TextAlign alignment)
        {
            textClips.AddRange(new int[] { surface.clipOn ? 1 : 0, surface.clipX, surface.clipY, surface.clipWidth, surface.clipHeight, surface.translateX });
            Row(4, font.font.fontCode, x, y, (int)alignment);
            texts[texts.Count - 1] = text;
            fonts[fonts.Count - 1] = font;
            images.Add(null);
        }

        // The calls as arrays, for a replay without list lookups.
        int[] frozenRows;
        GameImage[] frozenImages;
        string[] frozenTexts;
        RecordingFont[] frozenFonts;

        public void Freeze()
        {
            frozenRows = rows.ToArray();
            frozenImages = images.ToArray();
            frozenTexts = texts.ToArray();
            frozenFonts = fonts.ToArray();
            frozenStates = states.ToArray();
        }

        int[] frozenStates;

        static void PutState(DrawSurface g, int[] s, int at)
        {
            g.clipOn = s[at + 1] != 0;
            g.clipX = s[at + 2];
            g.clipY = s[at + 3];
            g.clipWidth = s[at + 4];
            g.clipHeight = s[at + 5];
            g.clipTranslateX = s[at + 6];
            g.clipTranslateY = s[at + 7];
            g.translateX = s[at + 8];
            g.translateY = s[at + 9];
            g.translated = g.translateX != 0 || g.translateY != 0;
        }

        // Makes the same calls on a surface (the benchmark's replay; Freeze first).
        public void Replay(DrawSurface surface)
        {
            int[] r = frozenRows;
            GameImage[] pictures = frozenImages;
            int[] states = frozenStates;
            int nextState = 0;
            for (int i = 0, at = 0; i < pictures.Length; i++, at += RowWidth)
            {
                if (nextState < states.Length && states[nextState] == i)
                {
                    PutState(surface, states, nextState);
                    nextState += 10;
                }
                switch (r[at])
                {
                    case 0: surface.SetColor(r[at + 1]); break;
                    case 1: surface.FillRect(r[at + 1], r[at + 2], r[at + 3], r[at + 4]); break;
                    case 2: surface.DrawRegion(pictures[i], r[at + 2], r[at + 3], r[at + 4], r[at + 5], r[at + 6], r[at + 7], r[at + 8], r[at + 9]); break;
                    case 4: frozenFonts[i].DrawString(surface, frozenTexts[i], r[at + 2], r[at + 3], (TextAlign)r[at + 4]); break;
                    default: surface.DrawTextureScaled(pictures[i], r[at + 2], r[at + 3], r[at + 4], r[at + 5], r[at + 6] != 0); break;
                }
            }
        }
    }
}
