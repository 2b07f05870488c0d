using Game.Foundation;
using Game.Screens;

namespace Game.UI
{
    // The grid screen's paint: the screen beneath, the strip menu, then, relative to the grid's
    // top-left corner, the wide mode's header, the cells, the highlight, the visible entries
    // (only the visible rows plus one paint themselves; the cell backgrounds of every cell are
    // drawn under the clip), the description or the tooltip, the quantity popup, and the screen
    // base's overlay.
    public partial class TextListScreen
    {
        public override void Paint(DrawSurface surface)
        {
            int s = Scale;
            ScrollView view = GameController.ScrollView;
            if (previousScreen != null)
                previousScreen.PaintContent(surface);
            GameController.BeginScreenDraw(surface);
            ListMenu.GetInstance().Paint(surface);
            surface.SetColor(0x000000);
            surface.Translate(view.originX, view.originY);
            if (wideMode)
                PaintHeader(surface);
            ObjectList entries = CurrentEntries();
            if (entries != null)
            {
                int n = entries.Count();
                surface.SetClip(0, 0, 6 * cellSize, view.viewHeight);
                int shiftX = wideMode ? -(int)ScrollView.shownScrollX : 0;
                int shiftY = wideMode ? 0 : -(int)ScrollView.shownScrollY;
                surface.Translate(shiftX, shiftY);
                int cells = rows * columns;
                for (int i = 0; i < cells; i++)
                {
                    int cx = cellSize * (i % columns) + 2, cy = cellSize * (i / columns) + 2;
                    surface.SetColor(0x0DAAB2);
                    surface.FillRect(cx, cy, cellSize - 4, cellSize - 4);
                    if (cellImage != null)
                        surface.DrawImage(cellImage, cx, cy, 0);
                }
                if (!dragging)
                    ListMenu.FillRect((selected % columns) * cellSize + 3, (selected / columns) * cellSize + 3, cellSize - 5, cellSize - 5, 0x007183, surface);
                int first = (int)ScrollView.shownScrollY / cellSize * columns;
                if (first < 0)
                    first = 0;
                int last = first + (visibleRows + 1) * columns;
                if (last > n)
                    last = n;
                for (int i = first; i < last; i++)
                {
                    SoftCommand entry = (SoftCommand)entries.Get(i);
                    if (entry != null)
                        entry.Paint(surface, cellSize * (i % columns), cellSize * (i / columns));
                }
                surface.Translate(-shiftX, -shiftY);
                surface.SetClip(0, 0, panelWidth - 9, panelHeight);
                if (visibleRows == 2)
                {
                    if (wideMode && lines != null && selected < n && !dragging && GameScreen.PreviewCharacter != null)
                    {
                        int p = s == 1 ? 10 : 0;
                        GameScreen.PreviewCharacter.PaintAt(surface, 25 * s - p, visibleRows * cellSize + headerHeight + ListMenu.stripHeight);
                        surface.Translate(50 * s - 2 * p, 0);
                    }
                    if (!dragging)
                        PaintDescription(surface);
                }
                else if (visibleRows == 5)
                {
                    PaintTooltip(surface);
                }
                if (popupOpen)
                {
                    GameController.BeginScreenDraw(surface);
                    surface.Translate(panelX, view.originY);
                    GameController.Painter.DrawQuantityPopup(surface, selected, columns, cellSize, popupWidth, panelX, popupHeight, tab, quantity,
                                                             priceText, minusFlash, plusFlash);
                }
            }
            else
            {
                surface.SetClip(-5, 0, panelWidth - 10 * s, panelHeight);
                SoftCommand fallback = tabFallbacks != null && tab < tabFallbacks.Count() ? (SoftCommand)tabFallbacks.Get(tab) : null;
                if (fallback != null)
                    fallback.Paint(surface, 0, 0);
            }
            if (!dragging && !popupOpen && !GuideShowing())
                base.Paint(surface);
            GameController.BeginScreenDraw(surface);
        }

        // A guide that is current, active and not finished draws over the grid instead of the
        // screen base's overlay; a finished lesson's closing page leaves the soft keys shown.
        static bool GuideShowing()
        {
            TutorialGuide guide = GameController.Guide as TutorialGuide;
            return guide != null && TutorialGuide.Active && !TutorialGuide.Finished;
        }

        // The player's amounts 0 and 2 as decimal texts with their icons, above the grid.
        void PaintHeader(DrawSurface surface)
        {
            int s = Scale;
            int[] amounts = GameSettings.Player != null ? GameSettings.Player.counters : new int[3];
            string a = amounts[0].ToString(), b = amounts[2].ToString();
            UiFont font = GameController.Font10;
            int fh = font.LineHeight();
            int y = -2 - headerHeight + 13 * s;
            int wa = font.MeasureString(a);
            font.DrawString(surface, a, 30 * s + 5, y - fh / 2, TextAlign.Left);
            if (currencyIconA != null)
                surface.DrawImage(currencyIconA, 15 * s, y, DrawSurface.HCenter | DrawSurface.VCenter);
            if (currencyIconB != null)
                surface.DrawImage(currencyIconB, 60 * s + wa + 10, y, DrawSurface.HCenter | DrawSurface.VCenter);
            font.DrawString(surface, b, 60 * s + wa + 8 + 20 * s, y - fh / 2, TextAlign.Left);
        }

        // Five-row layout: the description in a box under (or, near the bottom, above) the
        // selected cell, one second after the selection, kept inside the screen.
        public void PaintTooltip(DrawSurface surface)
        {
            int n = EntryCount();
            if (GameController.NowSeconds() - selectedAt < 1 || popupOpen || lines == null || selected >= n)
                return;
            int s = Scale;
            int margin = UiComponent.LayoutValueA;
            int lh8 = UiComponent.FontHeight8;
            int x = (selected % columns) * cellSize - tooltipWidth / 2 + cellSize / 2;
            int y = (int)((selected / columns + 1) * cellSize - ScrollView.shownScrollY + 5);
            int h = lines.Count() * lh8 + 2 * margin + 2 * lh8;
            if (y + h + panelY + 12 > GameController.ScreenHeight)
                y -= h + cellSize + 10;
            if (y + panelY < 0)
                y = -panelY;
            if (x + panelX + 5 + tooltipWidth > GameController.ScreenWidth)
                x = GameController.ScreenWidth - (panelX + 5 + tooltipWidth);
            else if (x + panelX < 0)
                x = -panelX;
            surface.SetClip(x, y, tooltipWidth, h * s);
            GameController.Painter.DrawPanel(surface, x, y, tooltipWidth, h, ListMenu.frameColours[2], ListMenu.frameColours[3], 1, -1);
            x += margin;
            y += margin;
            UiFont font = GameController.Font10;
            for (int i = 0; i < lines.Count(); i++)
            {
                TextElement line = (TextElement)lines.Get(i);
                int o = 0;
                if (line.textWidth > tooltipWidth + 5)
                {
                    line.AdvanceMarquee(tooltipWidth - 30);
                    if (line.marqueeOffset >= 0)
                        o = line.marqueeOffset;
                }
                font.DrawString(surface, line.text, x - o, y + 5 + i * lineHeight, TextAlign.Left);
            }
        }

        // Two-row layout: the description under the grid (beside the preview in wide mode).
        public void PaintDescription(DrawSurface surface)
        {
            int s = Scale;
            int n = EntryCount();
            int avail = LeftCommand != null || RightCommand != null ? panelWidth / 2 : panelWidth;
            surface.SetClip(0, visibleRows * cellSize, panelWidth - 71 * s, 100 * s);
            if (lines == null || selected >= n)
                return;
            UiFont font = GameController.Font10;
            int fh = font.LineHeight();
            int k = lines.Count();
            for (int i = 0; i < k; i++)
            {
                TextElement line = (TextElement)lines.Get(i);
                int o = 0;
                if (line.textWidth > avail - 25 * s + 5)
                {
                    line.AdvanceMarquee(avail - 25 * s - 10 * s);
                    if (line.marqueeOffset >= 0)
                        o = line.marqueeOffset;
                }
                int y = wideMode ? visibleRows * cellSize + headerHeight + ListMenu.stripHeight - (k * fh) / 2 + fh * i - fh / 2
                                 : visibleRows * cellSize + cellSize / 2 + fh * i;
                font.DrawString(surface, line.text, 2 - o, y, TextAlign.Left);
            }
        }
    }
}
