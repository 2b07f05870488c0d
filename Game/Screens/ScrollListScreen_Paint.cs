using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Painting of the scroll list: the strip menu and the rows that the scroll view shows, or,
    // while the overlay is active, the overlay's backdrop, title plate and soft keys. Rows are
    // drawn at their index times the row height, shifted by the scroll view's offset; the
    // selected row (while no drag runs) gets the selection bar and its marquee offset.
    public partial class ScrollListScreen
    {
        // The band above the strip menu, not scaled.
        public const int TopBandHeight = 50;

        public override void Paint(DrawSurface surface)
        {
            int s = Scale;
            int w = GameController.ScreenWidth;
            int h = GameController.ScreenHeight;
            bool overlay = OverlayScreen.IsActive;
            ListMenu menu = ListMenu.GetInstance();
            ScrollView view = GameController.ScrollView;
            surface.Translate(-surface.GetTranslateX(), -surface.GetTranslateY());
            surface.SetClip(0, 0, w, h);
            int offset = (int)ScrollView.shownScrollY;
            if (!overlay)
            {
                surface.SetColor(0);
                surface.FillRect(0, 0, w, TopBandHeight);
                menu.Paint(surface);
                surface.SetClip(5 * s, 0, w - 10 * s, h);
                surface.Translate(0, view != null ? view.originY : 0);
            }
            else
            {
                GameController.Painter.DrawBackdrop(surface);
                int density = ScreenScaler.Density;
                GameController.Painter.DrawPopupBox(surface, GameController.CenterX - 100 * density, 5 * density - offset, 200 * s, 45 * s);
                UiFont titleFont = GameController.Font9;
                if (titleFont != null && title != null)
                    titleFont.DrawString(surface, title, GameController.CenterX, 5 * s - offset + 22 * s - titleFont.LineHeight() / 2, TextAlign.Centre);
                surface.Translate(0, 50 * s);
            }
            int first, last;
            DrawnRows(out first, out last);
            for (int i = first; i < last; i++)
            {
                if (mode == TextMode)
                    PaintTextRow(surface, i, offset, overlay);
                else
                    PaintCharacterRow(surface, i, offset, overlay);
            }
            if (overlay)
            {
                GameController.BeginFullScreenDraw(surface);
                GameController.Painter.DrawBottomBar(surface);
                if (GameController.ActiveDialog != OverlayScreen.HallMessageBox)
                    GameController.Painter.DrawSoftKeys(surface, LeftCommand, MiddleCommand, RightCommand);
            }
            else
            {
                base.Paint(surface);
            }
        }

        // The first row drawn and one past the last: from the row at the scroll offset (one
        // earlier with the overlay) for a screen height of rows and one more (two with it).
        public void DrawnRows(out int first, out int last)
        {
            bool overlay = OverlayScreen.IsActive;
            first = rowHeight > 0 ? (int)ScrollView.shownScrollY / rowHeight : 0;
            if (overlay)
                first--;
            if (first < 0)
                first = 0;
            last = first + (rowHeight > 0 ? (GameController.ScreenHeight - 40) / rowHeight : 0) + 1;
            if (overlay)
                last++;
            last = Math.Min(last, Count);
        }

        // Clip of the rows without the overlay: inside the menu below its caption.
        void ClipRow(DrawSurface surface, int offset)
        {
            int s = Scale;
            ListMenu menu = ListMenu.GetInstance();
            int clipHeight = menu.height - ListMenu.stripHeight - 2 * UiComponent.LayoutValueA - 5;
            surface.SetClip(5 * s, offset, GameController.ScreenWidth - 10 * s, clipHeight);
        }

        // The selection bar under the selected row while no drag runs; the row's marquee offset.
        int PaintSelection(DrawSurface surface, int index, int y, bool overlay)
        {
            if (index != selected || dragging)
                return 0;
            int s = Scale;
            if (overlay)
                GameController.Painter.FillSelection(surface, 4 * s, y + 2, GameController.ScreenWidth - 8 * s, rowHeight - 4);
            else
                GameController.Painter.DrawHighlightBar(surface, 4 * s, y + 2, GameController.ScreenWidth - 8 * s, rowHeight - 4);
            return Math.Max(0, marquee);
        }

        void PaintCharacterRow(DrawSurface surface, int index, int offset, bool overlay)
        {
            GameCharacter character = items.Get(index) as GameCharacter;
            if (character == null)
                return;
            int s = Scale;
            int h = rowHeight;
            int y = index * h;
            int lineHeight = UiComponent.FontHeight0;
            surface.Translate(0, -offset);
            if (!overlay)
                ClipRow(surface, offset);
            int m = PaintSelection(surface, index, y, overlay);
            if (!overlay)
                ClipRow(surface, offset);
            if (deleteMode && ListMenu.MarkSheet != null)
                ListMenu.MarkSheet.DrawFrame(0, GameController.ScreenWidth - 40, y + h / 2, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
            character.PaintAt(surface, 20 * s + 25, y + h / 2 + 35 * s / 2);
            string second = character.listLine ?? "";
            int nameLine = second.Length == 0 ? y + h / 2 - lineHeight / 2 : y + h / 2 - h / 5 - lineHeight / 2;
            int a = 0;
            if (character.iconId != -1)
            {
                GameDataCache.GetInstance().DrawIconById(surface, character.iconId, 36 * s + 30, nameLine + lineHeight / 2, DrawSurface.HCenter | DrawSurface.VCenter);
                a = 12 * s;
            }
            UiFont nameFont = overlay ? GameController.Font11 : GameController.Font0;
            if (nameFont != null && character.name != null)
                nameFont.DrawString(surface, character.name, overlay ? a + 40 * s + 30 : a + 30 * s + 30, overlay ? nameLine + 10 : nameLine, TextAlign.Left);
            UiFont lineFont = overlay ? GameController.Font1 : GameController.Font8;
            if (lineFont != null && second.Length > 0)
            {
                if (index == selected)
                    StepCharacterMarquee(second);
                int lineY;
                if (overlay)
                {
                    UiFont f11 = GameController.Font11;
                    lineY = y + h / 2 + h / 5 - (f11 != null ? f11.LineHeight() / 2 : 0) - 10;
                }
                else
                {
                    lineY = y + h / 2 + h / 5 - lineHeight / 2;
                }
                lineFont.DrawString(surface, second, (overlay ? 40 * s : 30 * s) - m + 30, lineY, TextAlign.Left);
            }
            surface.Translate(0, offset);
        }

        // The selected character's second line, wider than the menu less its left part, moves.
        void StepCharacterMarquee(string second)
        {
            if (dragging)
                return;
            UiFont font = GameController.Font8;
            int width = font != null ? font.MeasureString(second) : 0;
            int s = Scale;
            int usable = ListMenu.GetInstance().width - ((s - 1) * 30 + 57);
            if (width <= usable)
                return;
            marquee += 2;
            if (marquee > width - usable)
                marquee = MarqueeStart;
        }

        void PaintTextRow(DrawSurface surface, int index, int offset, bool overlay)
        {
            ListTextEntry entry = items.Get(index) as ListTextEntry;
            if (entry == null)
                return;
            int s = Scale;
            int h = rowHeight;
            int y = index * h;
            surface.Translate(0, -offset);
            if (!overlay)
                ClipRow(surface, offset);
            int m = PaintSelection(surface, index, y, overlay);
            if (!overlay)
                ClipRow(surface, offset);
            ImageEntry icon = GameDataCache.GetInstance().GetOrRequestIcon(entry.iconId);
            int iw = icon != null ? icon.width : 0;
            UiFont f11 = GameController.Font11;
            int f11Height = f11 != null ? f11.LineHeight() : 0;
            GameDataCache.GetInstance().DrawIconById(surface, entry.iconId, (iw + 4) / 2 + 30, y + h / 2 + f11Height / 2 - 12 * s, DrawSurface.HCenter | DrawSurface.VCenter);
            UiFont titleFont = overlay ? f11 : GameController.Font0;
            if (titleFont != null && entry.title != null)
                titleFont.DrawString(surface, entry.title, iw + 34, y + h / 2 - (overlay ? 5 * s : 12 * s), TextAlign.Left);
            UiFont textFont = overlay ? GameController.Font1 : GameController.Font8;
            if (textFont != null && entry.text != null)
                textFont.DrawString(surface, entry.text, 30 - m, overlay ? y + h / 2 : y + h / 2 + 3 * s, TextAlign.Left);
            surface.Translate(0, offset);
        }
    }
}
