using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace Game.UI
{
    // The steps both painters share: each painter class hands its scale's numbers and its own
    // class-wide pictures to this base, so UiPainter2x and UiPainter1x run the same code with
    // their own constants. Operations whose pieces are not built yet fail naming themselves.
    // The screen chrome (layout, command buttons, top bar, soft keys, corner buttons, panel
    // backgrounds and bars) is in UiPainter_Chrome.cs. Main thread only.
    public abstract partial class UiPainter : IUiPainter
    {
        // Instance state, in the order the interface documents.
        public ObjectList tickerTexts;
        public SpriteSheet lazySheet;
        public int spriteOffsetX;
        public int spriteOffsetY;
        public int tickerCountdown;
        public int padRightTimer, padLeftTimer, padDownTimer, padUpTimer;
        public int frameButtonAFrame, frameButtonBFrame, quickButtonFrame;
        public bool frameFlag;
        public bool softKeyArmed1, softKeyArmed2, softKeyArmed3;

        public readonly PainterScale scale;
        public readonly PainterPictures pictures;

        protected UiPainter(PainterScale scale, PainterPictures pictures)
        {
            this.scale = scale;
            this.pictures = pictures;
            tickerTexts = new ObjectList();
            spriteOffsetX = scale.SpriteOffsetX;
            spriteOffsetY = scale.SpriteOffsetY;
            tickerCountdown = -1;
            // The notice bar's background, which the controller has the painter's constructor set
            // and for which no picture is given: a 1 x 1 dark blue texture stretched behind the
            // notices.
            if (GameController.NoticeBarTexture == null)
            {
                Texture2D texture = new Texture2D(1, 1);
                texture.SetPixel(0, 0, new Color(0.1f, 0.1f, 0.4f, 1f));
                texture.Apply();
                GameController.NoticeBarTexture = texture;
            }
        }

        // ---- Panels and fills -------------------------------------------------------------

        // Corners, whole edge tiles, a centred extra tile pair where the sides are not whole
        // tiles, the centre in the style's colour and the icon. The style's colour is taken
        // first: a style outside the table fails before anything is drawn.
        public void DrawPanel(DrawSurface surface, int x, int y, int w, int h, int colourA, int colourB, int style, int icon)
        {
            int fill = pictures.panelFillColours[style];
            int e = scale.Edge;
            int height = h + 8;
            SpriteSheet corners = pictures.panelCorners, edges = pictures.panelEdges;
            int f = 4 * style;
            int across = w - 2 * e, down = height - 2 * e;
            corners.DrawFrameSimple(f, x, y, 0, surface);
            corners.DrawFrameSimple(f + 1, x + w - e, y, 0, surface);
            corners.DrawFrameSimple(f + 2, x, y + height - e, 0, surface);
            corners.DrawFrameSimple(f + 3, x + w - e, y + height - e, 0, surface);
            int tiles = across / e;
            for (int i = 0; i < tiles; i++)
            {
                edges.DrawFrameSimple(f, x + e + i * e, y, 0, surface);
                edges.DrawFrameSimple(f + 2, x + e + i * e, y + height - e, 0, surface);
            }
            if (across > 0)
            {
                int extra = x + w - 2 * e + (e - across % e) / 2;
                edges.DrawFrameSimple(f, extra, y, 0, surface);
                edges.DrawFrameSimple(f + 2, extra, y + height - e, 0, surface);
            }
            DrawPanelSides(surface, edges, f, x, y, w, height);
            surface.SetColor(fill);
            surface.FillRect(x + e, y + e, across, down);
            if (icon != -1)
                pictures.panelIcons.DrawFrame(icon / 3, x + w - scale.PanelIconX, y + scale.PanelIconY, 3, 0, surface);
        }

        // The left and right edges of a panel of full height `height`: whole tiles, then one
        // more pair, centred when the sides are shorter than a tile, else against the bottom.
        void DrawPanelSides(DrawSurface surface, SpriteSheet edges, int f, int x, int y, int w, int height)
        {
            int e = scale.Edge;
            int down = height - 2 * e;
            int tiles = down / e;
            for (int j = 0; j < tiles; j++)
            {
                edges.DrawFrameSimple(f + 3, x, y + e + j * e, 0, surface);
                edges.DrawFrameSimple(f + 1, x + w - e, y + e + j * e, 0, surface);
            }
            if (down > 0)
            {
                int extra = down < e ? y + height / 2 - e / 2 : y + height - 2 * e;
                edges.DrawFrameSimple(f + 3, x, extra, 0, surface);
                edges.DrawFrameSimple(f + 1, x + w - e, extra, 0, surface);
            }
        }

        public void DrawListPanel(DrawSurface surface, int x, int y, int w, int h, int style)
        {
            DrawPanel(surface, x, y, w, h, ListMenu.frameColours[0], ListMenu.frameColours[1], style, -1);
        }

        public void DrawPopupBox(DrawSurface surface, int x, int y, int w, int h)
        {
            int m = scale.PopupMargin;
            DrawListPanel(surface, x, y - m, w, h + 2 * m, 0);
        }

        public void DrawListPanelHalfStyle(DrawSurface surface, int x, int y, int w, int h, int k)
        {
            DrawListPanel(surface, x, y, w, h, k / 2);
        }

        // A panel whose top-right corner is the top-left one mirrored, whose bottom edge ends in
        // a cut tile exactly up to the right corner, with a band along the bottom unless noBand.
        public void DrawTabPanel(DrawSurface surface, int x, int y, int w, int h, int style, int icon, bool noBand)
        {
            int fill = pictures.panelFillColours[style];
            int e = scale.Edge;
            int height = h + scale.TabHeightExtra;
            SpriteSheet corners = pictures.panelCorners, edges = pictures.panelEdges;
            int f = 4 * style;
            int across = w - 2 * e, down = height - 2 * e;
            corners.DrawFrameSimple(f, x, y, 0, surface);
            corners.DrawFrame(f, x + w - e, y, 2, 0, surface);
            corners.DrawFrameSimple(f + 2, x, y + height - e, 0, surface);
            corners.DrawFrameSimple(f + 3, x + w - e, y + height - e, 0, surface);
            int tiles = across / e;
            for (int i = 0; i < tiles; i++)
            {
                edges.DrawFrameSimple(f, x + e + i * e, y, 0, surface);
                edges.DrawFrameSimple(f + 2, x + e + i * e, y + height - e, 0, surface);
            }
            if (across > 0)
            {
                edges.DrawFrameSimple(f, x + w - 2 * e + (e - across % e) / 2, y, 0, surface);
                surface.DrawRegion(edges.image, 0, e * (f + 2), across % e, e, 0, x + e + tiles * e, y + height - e, 0);
            }
            DrawPanelSides(surface, edges, f, x, y, w, height);
            surface.SetColor(fill);
            surface.FillRect(x + e, y + e, across, down);
            if (!noBand)
            {
                int band = scale.BandHeight, sideW = scale.BandSideWidth, sideH = scale.BandSideHeight;
                surface.SetColor(0x0DAAB2);
                surface.FillRect(x, y + height - band, w, band);
                surface.FillRect(x, y + height - sideH, sideW, sideH);
                surface.FillRect(x + w - sideW, y + height - sideH, sideW, sideH);
            }
            if (icon != -1)
                pictures.panelIcons.DrawFrame(icon / 3, x + w - scale.TabIconX, y + scale.TabIconY, 3, 0, surface);
        }

        public void ClearRect(DrawSurface surface, int x, int y, int w, int h)
        {
            if (!scale.ClearsRects)
                return;
            surface.SetColor(0x000000);
            surface.FillRect(x, y, w, h);
        }

        public void DrawHighlightBar(DrawSurface surface, int x, int y, int w, int h)
        {
            surface.SetColor(0x6CEDDC);
            surface.FillRect(x - 3, y, w + 6, h);
        }

        public void FillSelection(DrawSurface surface, int x, int y, int w, int h)
        {
            surface.SetColor(0x50DBC5);
            surface.FillRect(x, y, w, h);
        }

        public void DrawBackdrop(DrawSurface surface)
        {
            // The whole screen: FullHeight, not the content height below the top bar.
            surface.DrawTextureScaled(pictures.backdrop, 0, 0, GameController.ScreenWidth, GameController.FullHeight, false);
        }

        // ---- Tiled frames -----------------------------------------------------------------

        public void DrawFrame(DrawSurface surface, int x, int y, int w, int h)
        {
            DrawTiledFrame(surface, pictures.framePieces, pictures.colourC, x, y, w, h, true);
        }

        public void DrawTitledFrame(DrawSurface surface, int x, int y, int w, int h)
        {
            DrawTiledFrame(surface, pictures.framePieces, pictures.colourC, x, y, w, h, false);
            GameImage[] title = pictures.titlePieces;
            int qw = title[0].width;
            surface.DrawImage(title[0], x, y, 0);
            int last = w / qw - 1;
            for (int k = 1; k < last; k++)
                surface.DrawImage(title[1], x + qw * k, y, 0);
            surface.DrawImage(title[1], x + w - 2 * qw, y, 0);
            surface.DrawImage(title[2], x + w - qw, y, 0);
        }

        public void FillAccentRect(DrawSurface surface, int x, int y, int w, int h)
        {
            surface.SetColor(pictures.colourA);
            surface.FillRect(x, y, w, h);
        }

        // Eight pieces (0 top-left, 1 top, 2 top-right, 3 left, 4 right, 5 bottom-left, 6
        // bottom, 7 bottom-right) placed as if all had piece 0's size; the closing pieces at
        // w - 2cw and h - 2ch may overlap the ones before; the inner fill is inset 20 at both
        // scales, sizes below 40 passed on as they come out.
        static void DrawTiledFrame(DrawSurface surface, GameImage[] pieces, int fill, int x, int y, int w, int h, bool withTop)
        {
            int cw = pieces[0].width, ch = pieces[0].height;
            int lastAcross = w / cw - 1;
            if (withTop)
            {
                surface.DrawImage(pieces[0], x, y, 0);
                for (int k = 1; k < lastAcross; k++)
                    surface.DrawImage(pieces[1], x + cw * k, y, 0);
                surface.DrawImage(pieces[1], x + w - 2 * cw, y, 0);
                surface.DrawImage(pieces[2], x + w - cw, y, 0);
            }
            int rows = h / ch;
            if (rows > 2)
            {
                for (int k = 1; k < rows; k++)
                {
                    surface.DrawImage(pieces[3], x, y + ch * k, 0);
                    surface.DrawImage(pieces[4], x + w - cw, y + ch * k, 0);
                }
                surface.DrawImage(pieces[3], x, y + h - 2 * ch, 0);
                surface.DrawImage(pieces[4], x + w - cw, y + h - 2 * ch, 0);
            }
            if (h > 2 * ch - 10 * ScreenScaler.Density && h <= 3 * ch)
            {
                surface.DrawImage(pieces[3], x, y + h / 2 - ch / 2, 0);
                surface.DrawImage(pieces[4], x + w - cw, y + h / 2 - ch / 2, 0);
            }
            surface.DrawImage(pieces[5], x, y + h - ch, 0);
            for (int k = 1; k < lastAcross; k++)
                surface.DrawImage(pieces[6], x + cw * k, y + h - ch, 0);
            surface.DrawImage(pieces[6], x + w - 2 * cw, y + h - ch, 0);
            surface.DrawImage(pieces[7], x + w - cw, y + h - ch, 0);
            surface.SetColor(fill);
            surface.FillRect(x + 20, y + 20, w - 40, h - 40);
        }

        // ---- Ticker -----------------------------------------------------------------------

        public void ShowTickerText(string text, bool flag) { }
        public void TickerOperation16() { }
        public void TickerOperation18() { }

        // Arms the countdown at 50 + 0..199 when it is not armed, counts down, and on reaching
        // -1 hands a random stored text on: a pick every (R + 51)-th call. An empty list leaves
        // the countdown alone.
        public void UpdateTicker()
        {
            int count = tickerTexts.Count();
            if (count == 0)
                return;
            if (tickerCountdown == -1)
                tickerCountdown = 50 + ScreenMath.Random(200);
            tickerCountdown--;
            if (tickerCountdown == -1)
                ShowTickerText((string)tickerTexts.Get(ScreenMath.Random(count)), true);
        }

        // ---- Resources and small operations -----------------------------------------------

        public void LoadScreenImages() { pictures.LoadScreenImages(); }
        public void ReleaseScreenImages() { pictures.ReleaseScreenImages(); }
        public void LoadSharedImages() { pictures.LoadSharedImages(); }
        public void ReleaseSharedImages() { pictures.ReleaseSharedImages(); }
        public void LoadAreaSheet(int kind) { pictures.LoadAreaSheet(kind); }
        public int GetFixedExtent() { return scale.FixedExtent; }
        public void EmptyHookA(int a, int b, int c, int d, bool flag, int e, int f) { }
        public void EmptyHookB(int a, int b, int c, int d) { }

        public void LoadTextTables()
        {
            new GameTextsOverlay();
        }

        // The area text from entry 299, or 301 under the overlay's alternate texts; the value for
        // the area handler. An index outside the list is the runtime's index error.
        public void SelectAreaText(int index, int value)
        {
            if (scale.StoresAreaTextNumber)
                AreaTextScreen.TextNumber = index;
            AreaTextScreen.CurrentText = OverlayScreen.AlternateText ? GameTexts.List301[index] : GameTexts.List299[index];
            AreaMessageHandler.Value = value;
        }

        // ---- Menu strip ---------------------------------------------------------------------
        // The shared strip menu's fields (ListMenu.Paint passes them all) drawn as panel pieces:
        // the box, the cells left of the selection, those from the right end down to the
        // selection, the widened selected cell's top, the list body below, the selected cell's
        // right end, soft button B, the caption's underline and caption, soft button A and the
        // close mark. Drawing a cell advances its tag (0 .. 20); while the tag is 0 .. 5 the
        // cell shows its value's highlight frame. At scale 2 cells out of view are skipped, tags
        // and all; at scale 1 every cell is drawn.
        public void DrawListMenu(DrawSurface surface, int x, int y, int height, int width, int selected, int itemWidth, int captionWidth,
                                 int stripHeight, int count, int visibleCount, int[] tags, int[] values, string caption, sbyte softAState,
                                 sbyte softBState, bool leadingInset, bool extraFlag, string[] labels, float currentOffset)
        {
            int e = scale.Edge;
            bool high = scale.Scale == 2;
            int inset = leadingInset ? scale.MenuInset : 0;
            SpriteSheet corners = pictures.panelCorners, edges = pictures.panelEdges;
            UiFont labelFont = GameController.Font10;
            int labelHeight = labelFont.LineHeight();
            // The boxes' inner margin that ApplyScaleMetrics sets (18 / 5), not the controller's
            // fixed TopMargin of 20.
            int margin = UiComponent.LayoutValueA;
            GameController.BeginScreenDraw(surface);
            if (!extraFlag)
            {
                DrawPanel(surface, x, y, width, height - scale.MenuPanelLess, ListMenu.frameColours[0], ListMenu.frameColours[1], 0, -1);
            }
            else
            {
                surface.SetColor(0x0DAAB2);
                surface.FillRect(x, y, width, height);
            }
            surface.SetClip(x, y, width - scale.MenuClipLess, 2 * stripHeight);
            surface.Translate(-(int)currentOffset, 0);
            int first = 0, last = count;
            if (scale.MenuCulls)
            {
                first = (int)(currentOffset / itemWidth);
                if (first < 0)
                    first = 0;
                last = first + width / itemWidth;
                if (last > count)
                    last = count;
            }
            int[] leftTags = ListMenu.GetInstance().tags;
            for (int k = first; k < selected; k++)
            {
                int v = AdvanceCell(leftTags, values, k);
                int cx = x + itemWidth * k + inset;
                corners.DrawFrameSimple(v + 4, cx, y, 0, surface);
                if (e < stripHeight + margin)
                    for (int j = 0; j <= (stripHeight + margin) / e; j++)
                        edges.DrawFrameSimple(v + 6, cx, y + e * (j + 1), 0, surface);
                if (itemWidth > e - 10)
                    edges.DrawFrameSimple(v + 4, cx + e, y, 0, surface);
                if (labels != null && labels[k] != null)
                {
                    if (high)
                        labelFont.DrawString(surface, labels[k], cx + 8 + itemWidth / 2, y + scale.MenuLabelY - labelHeight / 2, TextAlign.Centre);
                    else
                        labelFont.DrawString(surface, labels[k], cx + 15, y + scale.MenuLabelY - labelHeight / 2, TextAlign.Left);
                }
            }
            for (int k = last - 1; k >= selected; k--)
            {
                int v = AdvanceCell(tags, values, k);
                int cx = x + itemWidth * k + inset;
                int end = cx + captionWidth - e;
                if (k == selected)
                {
                    corners.DrawFrameSimple(v + 4, cx, y, 0, surface);
                    if (!high && (captionWidth - 2 * e) / e > 0)
                    {
                        for (int i = 0; i < (captionWidth - 2 * e) / e; i++)
                            edges.DrawFrameSimple(v + 4, cx + e + e * i, y, 0, surface);
                        edges.DrawFrameSimple(v + 4, cx + captionWidth - 2 * e, y, 0, surface);
                    }
                }
                else
                {
                    DrawFrameScaled(corners, v / 4 + 12, end, y, surface);
                    if (!high)
                        edges.DrawFrameSimple(v + 4, cx + captionWidth - 2 * e, y, 0, surface);
                }
                if (e < stripHeight)
                    for (int j = 0; j <= stripHeight / e; j++)
                        edges.DrawFrameSimple(v + 5, end, y + e * (j + 1), 0, surface);
                if (k != selected && itemWidth > (high ? 60 : 40))
                {
                    edges.DrawFrameSimple(v + 4, cx + captionWidth - 2 * e, y, 0, surface);
                    edges.DrawFrameSimple(v + 4, cx + captionWidth - 3 * e, y, 0, surface);
                    edges.DrawFrameSimple(v + 5, cx + captionWidth - 2 * e, y + e, 0, surface);
                }
                if (k != selected && labels != null && labels[k] != null)
                    labelFont.DrawString(surface, labels[k], cx + captionWidth - itemWidth / 2 + (high ? 10 : 5),
                                         y + scale.MenuLabelY - labelHeight / 2, TextAlign.Right);
            }
            int sx = x + itemWidth * selected + inset;
            int n = (captionWidth - 2 * e) / e, o = 0;
            if ((captionWidth - 2 * e) % e != 0)
            {
                n += 1;
                o = -(e - (captionWidth - 2 * e) % e) / 2;
            }
            for (int i = 0; i < n; i++)
                edges.DrawFrameSimple(4, sx + e * (i + 1) + o, y, 0, surface);
            if (e < stripHeight + margin)
                for (int j = 0; j <= (stripHeight + margin) / e; j++)
                    edges.DrawFrameSimple(7, sx, y + e * (j + 1), 0, surface);
            GameController.BeginFullScreenDraw(surface);
            DrawTabPanel(surface, x, y + scale.MenuBodyTop, width, height - scale.MenuBodyLess, 1, -1, !extraFlag);
            surface.SetClip(x, y, width - scale.MenuClipLess, 2 * stripHeight);
            surface.Translate(-(int)currentOffset, 0);
            DrawFrameScaled(corners, 12, sx + captionWidth - e, y, surface);
            if (high && softBState != -1)
                pictures.panelIcons.DrawFrame(softBState / 3, sx + captionWidth - e, y + stripHeight / 2 - GameController.Font0.LineHeight() / 2, 3, 0, surface);
            ListMenu.FillRect(sx + scale.MenuUnderlineInset, y + stripHeight, captionWidth - scale.MenuUnderlineLess, scale.MenuUnderlineHeight,
                              ListMenu.frameColours[2], surface);
            int g = softBState != -1 ? scale.MenuCaptionShift : 0;
            if (caption != null)
                labelFont.DrawString(surface, caption, sx + captionWidth / 2 - scale.MenuCaptionShift - g, y + scale.MenuCaptionY - labelHeight / 2, TextAlign.Centre);
            if (!high && softBState != -1)
                pictures.panelIcons.DrawFrame(softBState / 3, sx + captionWidth - e, y + stripHeight / 2 - labelHeight / 2 + 4, 3, 0, surface);
            GameController.BeginFullScreenDraw(surface);
            if (softAState != -1)
                pictures.panelIcons.DrawFrame(softAState / 3, x + width - scale.MenuSoftAX, y + scale.MenuSoftAY, 3, 0, surface);
            if (leadingInset)
                surface.DrawImage(pictures.closeIcon, x + scale.MenuCloseAt, y + scale.MenuCloseAt, DrawSurface.HCenter | DrawSurface.VCenter);
        }

        // One more frame of the cell's highlight animation: the tag runs 0 .. 20 and the cell
        // shows its value's frame offset while the tag is at most 5.
        static int AdvanceCell(int[] tags, int[] values, int k)
        {
            int tag = tags[k] + 1;
            if (tag > 20)
                tag = 0;
            tags[k] = tag;
            return tag <= 5 ? values[k] : 0;
        }

        // A sheet frame at the map zoom. The strip is drawn unzoomed, which is all the menu
        // needs; the zoomed form of the sheet's draw comes with the map's sprites.
        static void DrawFrameScaled(SpriteSheet sheet, int n, int x, int y, DrawSurface surface)
        {
            sheet.DrawFrame(n, x, y, 0, 0, surface);
        }

        // ---- Check marks and labels -------------------------------------------------------

        // The box (frame 0) and, when checked, the mark (frame 1) at (x, y + L / 2), L the line
        // height of the check font; then the form's fixed check text, whatever `ignored` says.
        public void DrawCheckOption(DrawSurface surface, int x, int y, int ignored, bool isChecked)
        {
            UiFont font = scale.Scale == 2 ? GameController.Font10 : GameController.Font0;
            DrawCheckBox(surface, x, y + font.LineHeight() / 2, isChecked);
            SpriteSheet marks = pictures.checkMarks;
            string text = GameTexts.CheckOptionText;
            if (scale.Scale == 2)
                GameController.Font10.DrawString(surface, text, x + 50, y + marks.frameHeight / 2, TextAlign.Left);
            else
                DrawLabel(surface, text, x + marks.frameWidth + 5, y + marks.frameHeight / 2, TextAlign.Left, false);
        }

        public void DrawCheckLabel(DrawSurface surface, int x, int y, string label, bool isChecked)
        {
            UiFont font = scale.Scale == 2 ? GameController.Font2 : GameController.Font0;
            DrawCheckBox(surface, x, y + font.LineHeight() / 2, isChecked);
            int textY = y + pictures.checkMarks.frameHeight / 2;
            if (scale.Scale == 2)
                GameController.Font0.DrawString(surface, label, x + 50, textY, TextAlign.Left);
            else
                DrawLabel(surface, label, x + 32, textY, TextAlign.Left, false);
        }

        void DrawCheckBox(DrawSurface surface, int x, int y, bool isChecked)
        {
            pictures.checkMarks.DrawFrameSimple(0, x, y, 0, surface);
            if (isChecked)
                pictures.checkMarks.DrawFrameSimple(1, x, y, 0, surface);
        }

        public void DrawLabel(DrawSurface surface, string text, int x, int y, TextAlign alignment, bool useFont0)
        {
            (useFont0 ? GameController.Font0 : GameController.Font2).DrawString(surface, text, x, y, alignment);
        }

        public int MeasureLabel(string text)
        {
            return GameController.Font2.MeasureString(text);
        }

        // ---- Tile labels ---------------------------------------------------------------------

        // The painter class's 27 tile labels (null until SelectLabelSet runs) from the first set,
        // or the second when alternate.
        public void SelectLabelSet(bool alternate)
        {
            pictures.tileLabels = (string[])(alternate ? TileLabelSets.Second : TileLabelSets.First).Clone();
        }
    }
}
