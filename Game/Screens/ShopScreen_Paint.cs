using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The shop's painting: the backdrop (the hall's panel and header, or the previous screen's
    // content), the strip menu, then the balance page or the rows in the list area, then the
    // chrome.
    public partial class ShopScreen
    {
        // The entry rows' highlight in the hall presentation.
        public const int OverlayHighlightColour = 0xDAA417;
        // Font anchors: left, centred.
        const TextAlign AnchorLeft = TextAlign.Left;
        const TextAlign AnchorCentre = TextAlign.Centre;

        public override void Paint(DrawSurface surface)
        {
            GameController.BeginScreenDraw(surface);
            int[] balances = GameSettings.Player != null ? GameSettings.Player.counters : null;
            if (Overlay)
            {
                IUiPainter painter = GameController.Painter;
                painter.DrawPanelBackground(surface);
                string left = (balances != null ? balances[0].ToString() : "0") + ShopTexts.CurrencyAText;
                string right = (balances != null ? balances[2].ToString() : "0") + ShopTexts.CurrencyBText;
                painter.DrawTitledPanel(surface, ShopTexts.ShopTitle.ToUpperInvariant(), left, right);
            }
            else if (previousScreen != null && previousScreen != this)
            {
                previousScreen.PaintContent(surface);
            }
            if (FormOpen())
                return;
            int margin = UiComponent.LayoutValueA;
            ListMenu menu = ListMenu.GetInstance();
            if (!Overlay)
            {
                menu.Paint(surface);
                surface.Translate(0, y + ListMenu.stripHeight + margin);
                surface.SetClip(x + 5, 0, width - 10, menu.height - ListMenu.stripHeight - 2 * margin);
            }
            else
            {
                surface.Translate(0, y);
                surface.SetClip(x + 5, 0, width - 10, height);
            }
            if (tab == 1)
                PaintBalancePage(surface, balances);
            else
            {
                int offset = (int)ScrollView.shownScrollY;
                surface.Translate(0, -offset);
                if (mode == EntryMode)
                    PaintItemRows(surface, offset);
                else
                    PaintChoiceRows(surface);
            }
            base.Paint(surface);
        }

        void PaintBalancePage(DrawSurface surface, int[] balances)
        {
            UiFont font = GameController.Font10;
            if (font == null)
                return;
            int u = (height - ListMenu.stripHeight + 2 * UiComponent.LayoutValueA) / 6;
            int cx = x + width / 2;
            string name = GameSettings.Player != null ? GameSettings.Player.name : "";
            font.DrawString(surface, ShopTexts.NameLabel + name, cx, u / 2, AnchorCentre);
            string first = balances != null ? balances[0].ToString() : "0";
            GameController.Painter.DrawCurrencyLine(surface, cx - (font.MeasureString(first + "5") + 60), u / 2 + u);
            if (balances != null && balances[1] != -1)
                font.DrawString(surface, ShopTexts.MoneyLabel + GameController.FormatNumber(balances[1]) + ShopTexts.CurrencyText, cx, u / 2 + 2 * u,
                                AnchorCentre);
        }

        void PaintItemRows(DrawSurface surface, int offset)
        {
            int s = Scale, h = rowHeight;
            int iw = (rowImage != null ? rowImage.width : 0) + 14;
            int n = entries.Count();
            for (int i = 0; i < n; i++)
            {
                if (i == scrollOffset && !dragging)
                {
                    if (Overlay)
                    {
                        surface.SetColor(OverlayHighlightColour);
                        surface.FillRect(x, i * h, width - 3 * s, h);
                    }
                    else
                    {
                        GameController.Painter.DrawHighlightBar(surface, x + 6, i * h, width - 6 * s, h);
                    }
                }
                if (rowImage != null)
                    surface.DrawImage(rowImage, x + iw / 2 + 4 * s, i * h + h / 2, DrawSurface.HCenter | DrawSurface.VCenter);
            }
            UiFont font = GameController.Font0;
            if (font == null)
                return;
            int clipHeight = height - (Overlay ? 0 : ListMenu.stripHeight + 2 * UiComponent.LayoutValueA);
            for (int i = 0; i < n; i++)
            {
                surface.SetClip(x + 4 * s + iw - 3, offset, width - iw - 2 - 4 * s, clipHeight);
                ShopOffer entry = (ShopOffer)entries.Get(i);
                font.DrawString(surface, entry.label, x + iw + 4 * s, i * h + h / 2 - UiComponent.FontHeight0 / 2, AnchorLeft);
            }
        }

        void PaintChoiceRows(DrawSurface surface)
        {
            int s = Scale, h = rowHeight;
            UiFont font = GameController.Font0;
            for (int k = 0; k < 2; k++)
            {
                if (k == scrollOffset && !dragging)
                    GameController.Painter.DrawHighlightBar(surface, x + 3 * s, k * h + 10, width - 6 * s, h);
                if (font != null)
                    font.DrawString(surface, ShopTexts.ChoiceTexts[k], x + 10 * s + (k == scrollOffset ? marqueeX : 0),
                                    k * h + 10 + h / 2 - font.LineHeight() / 2, AnchorLeft);
            }
        }
    }
}
