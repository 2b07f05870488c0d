using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.UI
{
    // The layouts the painters work out for particular screens (the three-field form dialog and
    // the main area's slot tables) and the grid screen's quantity popup: its drawing beside the
    // selected cell, its taps, and the currency line. The two scales differ in more than numbers
    // here (the plus button's place, whether a hit ends the tap, the currency line), so the
    // steps ask the scale themselves.
    public abstract partial class UiPainter
    {
        bool High { get { return scale.Scale == 2; } }

        // ---- Form dialog and slot tables ------------------------------------------------------

        public void LayoutFormDialog(KeyboardFormScreen dialog)
        {
            int margin = UiComponent.LayoutValueA;
            bool high = High;
            dialog.width = high ? 510 : 255;
            dialog.height = high ? 310 : 155;
            // Centred on the whole screen height (FullHeight), not on the content height below
            // the top bar, which the raised-bar layout also shortens.
            dialog.y = GameController.FullHeight / 2 - dialog.height / 2 - (high ? 3 : 0);
            dialog.x = GameController.CenterX - dialog.width / 2;
            int fieldWidth = high ? 230 : 115;
            int fieldX = dialog.x + dialog.width - fieldWidth - (high ? 60 : 30);
            int[] fieldY = high
                ? new int[] { dialog.y + 10 + margin, dialog.y + margin + 95, dialog.y + margin + 177 }
                : new int[] { dialog.y + 10 + margin, dialog.y + 5 + margin + 47, dialog.y + 5 + margin + 88 };
            for (int i = 0; i < 3; i++)
            {
                TextField field = dialog.fields[i];
                field.X = fieldX;
                field.Y = fieldY[i];
                field.Width = fieldWidth;
            }
            dialog.buttonX = dialog.x + (high ? 130 : 65);
            dialog.buttonY = dialog.y + dialog.height - (high ? 115 : 52);
        }

        // Five new tables of the top, left, bottom and right positions (x, y, anchor).
        public void LayoutAreaSlots()
        {
            int c = GameController.ScreenHeight;
            int hw = GameController.CenterX, w = GameController.ScreenWidth;
            int sw = AreaBase.SpriteWidth, sh = AreaBase.SpriteHeight;
            int ay = MainArea.Anchor.Y;
            int barMargin = UiComponent.LayoutValueB;
            int y1 = c - barMargin;
            int b = c - (barMargin != 0 ? barMargin : 24);
            int l6 = GameController.Font6.LineHeight();
            MainArea.SlotTableA = Table(hw + 5, 5, 0, 5, c / 2, 0, hw + 5, c - 50, 0, w - 5, c / 2, 1);
            MainArea.SlotTableB = Table(hw, 2, 3, 10, c / 2, DrawSurface.Top | DrawSurface.Left, hw - 10, c - 75 - ScreenBase.BarInset, 3, w - 60, c / 2, 3);
            if (High)
            {
                MainArea.SlotTableC = Table(hw, sh / 2, 0, sw, b / 2, 0, hw, ay - 2 * (sh / 3), 0, w - sw, b / 2, 0);
                MainArea.SlotTableD = Table(hw, 0, 0, sw / 2, b / 2, 0, hw, ay - sh / 3, 0, w - sw / 2, b / 2, 0);
                MainArea.SlotTableE = Table(hw, sh + 2, 2, sw + sw / 2 + 5, b / 2 - 10, 0, hw, ay - 2 * (sh / 3) - sh / 2 - l6 - 1, 2,
                                            w - sw / 2 - sw - 5, b / 2 - 10, 1);
            }
            else
            {
                MainArea.SlotTableC = Table(hw, sh / 2, 0, sw / 2, b / 2, 0, hw, y1 - sh, 0, w - sw / 2, b / 2, 0);
                MainArea.SlotTableD = Table(hw, 0, 0, 3 * (sw / 4), b / 2, 0, hw, y1 - sh / 2, 0, w - sw / 4, b / 2, 0);
                MainArea.SlotTableE = Table(hw, sh + 2, 2, 3 * (sw / 4) + sw / 2 + 5, b / 2 - 10, 0, hw, y1 - sh - sh / 2 - l6 - 1, 2,
                                            w - sw - 5, b / 2 - 10, 1);
            }
        }

        // Four (x, y, anchor) triples.
        static SlotEntry[] Table(params int[] v)
        {
            SlotEntry[] table = new SlotEntry[4];
            for (int i = 0; i < 4; i++)
                table[i] = new SlotEntry(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
            return table;
        }

        // ---- Quantity popup -------------------------------------------------------------------

        // The popup below the selected cell's row, moved right to start at -(panelX + 5) or left
        // to end at the screen's right edge (only the left test counts panelX); the tab panel with
        // the close icon, the confirm band and label, the price, the item's picture, the quantity
        // and the minus and plus arrows. The surface is already translated to the panel.
        public void DrawQuantityPopup(DrawSurface surface, int selected, int columns, int cellSize, int popupWidth, int panelX,
                                      int popupHeight, int tab, int quantity, string priceText, int minusState, int plusState)
        {
            bool high = High;
            int k = selected, p = cellSize, pw = popupWidth, ph = popupHeight;
            int margin = UiComponent.LayoutValueA;
            int bar = MessageBox.ArrowBarHeight;
            int cx = p * (k % columns);
            int top = p * (k / columns + 1);
            int left = cx + p / 2 - pw / 2;
            if (left + panelX + 5 < 0)
                cx = -p / 2 + pw / 2 - panelX - 5;
            else if (left + pw > GameController.ScreenWidth)
                cx = GameController.ScreenWidth - pw - p / 2 + pw / 2;
            left = cx + p / 2 - pw / 2;
            surface.SetClip(left, top, pw, ph);
            int q = (ph - 2 * margin) / 4;
            DrawTabPanel(surface, left, top, pw, ph, 0, TextListScreen.popupCloseCountdown, false);
            surface.SetColor(0x6CEDDC);
            surface.FillRect(left + 2, top + ph - bar - margin - (high ? 0 : 6), pw - 4, bar);
            int centre = cx + p / 2;
            UiFont font0 = GameController.Font0;
            font0.DrawString(surface, GameTexts.ConfirmLabel, centre, top + ph - bar - margin - (high ? 4 : 6) + bar / 2 - UiComponent.FontHeight0 / 2, TextAlign.Centre);
            font0.DrawString(surface, priceText, centre, high ? top + 45 : top + q / 2 + 20, TextAlign.Centre);
            int y2 = top + margin + 8;
            int iconY = high ? y2 : y2 + q / 2 - 5;
            // An entry the data tables do not hold (yet) shows no picture.
            if (tab == 1)
            {
                if (k >= 0 && k < DataTables.IconRefs.Count())
                    ((IconRef)DataTables.IconRefs.Get(k)).Draw(surface, centre, iconY, 0, DrawSurface.HCenter | DrawSurface.VCenter);
            }
            else if (k >= 0 && k < DataTables.Items.Length && DataTables.Items[k].frames != null)
            {
                DataTables.Items[k].DrawFrame(surface, 7, centre, iconY, DrawSurface.HCenter | DrawSurface.VCenter);
            }
            GameController.Font1.DrawString(surface, quantity.ToString(), centre, high ? y2 + q / 2 + q - 5 : y2 + q / 2 + q, TextAlign.Centre);
            int a = (GameController.ResourceSet + 1) * (high ? 40 : 35);
            int lh = font0.LineHeight();
            GameImage[][] arrows = ListMenu.arrowImages;
            surface.DrawImage(arrows[minusState / 3][2], centre - a / 2, high ? y2 + q / 2 + q - 5 + lh / 2 : y2 + q / 2 + q + lh / 2,
                              DrawSurface.HCenter | DrawSurface.VCenter);
            surface.DrawImage(arrows[plusState / 3][3], centre - a / 2 + a, y2 + q / 2 + q + lh / 2 - (high ? 6 : 1),
                              DrawSurface.HCenter | DrawSurface.VCenter);
        }

        // The popup's minus, plus, close and confirm buttons at the place DrawQuantityPopup drew
        // them, in screen pixels. At scale 2 the first button hit acts and takes the tap; at scale
        // 1 every hit acts and the tap stays pending for later handlers.
        public void HandleTextListInput(int cellSize, int selected, int panelX, int panelY, int columns, int popupWidth, int popupHeight)
        {
            bool high = High;
            int c = cellSize, i = selected, ox = panelX, oy = panelY, n = columns, w = popupWidth, h = popupHeight;
            int screenW = GameController.ScreenWidth, r = GameController.ResourceSet;
            int cb = UiComponent.CommandBarHeight, lh0 = UiComponent.FontHeight0, mb = MessageBox.ArrowBarHeight;
            int px = (i % n) * c;
            int rowBottom = c * (i / n + 1);
            if (px + c / 2 - w / 2 + ox + 5 < 0)
                px = (-c) / 2 + w / 2 - ox - 5;
            else if (px + c / 2 - w / 2 + w > screenW)
                px = (screenW - w) - c / 2 + w / 2;
            px += ox;
            int top = rowBottom + oy + ListMenu.stripHeight + cb;
            int q = (h - 2 * cb) / 4;
            top = top + cb + 8;
            int ax = px + c / 2 - ((r + 1) * 35) / 2 - 2 - 10 - (high ? 20 : 10);
            int ay = top + q / 2 + q + lh0 / 2;
            TextListScreen screen = TextListScreen.GetInstance();
            for (int button = 0; button < 4; button++)
            {
                bool hit;
                switch (button)
                {
                    case 0:
                        hit = high ? GameController.HitTestIfPressed(ax - 6, ay + 14, 60, 60) : GameController.HitTestIfPressed(ax, ay + 12, 40, 30);
                        break;
                    case 1:
                        hit = high ? GameController.HitTestIfPressed(ax + 115, ay + 14, 60, 60)
                                   : GameController.HitTestIfPressed(ax + (r + 1) * 35 + 2, ay + 12, 40, 30);
                        break;
                    case 2:
                        hit = high ? GameController.HitTestIfPressed(px + w / 2 - 12, top + 30, 44, 50)
                                   : GameController.HitTestIfPressed(px + w / 2 - 8, top + 15, 30, 30);
                        break;
                    default:
                        hit = high ? GameController.HitTestIfPressed(px - w / 2 + 44, top + 55 + h - cb - mb - mb / 2 - 1, w, mb)
                                   : GameController.HitTestIfPressed(px - w / 2 + 22, top + 30 + h - cb - 2 * mb + 3, w, mb);
                        break;
                }
                if (!hit)
                    continue;
                switch (button)
                {
                    case 0:
                        screen.ChangeQuantity(-1);
                        screen.minusFlash = 5;
                        break;
                    case 1:
                        screen.ChangeQuantity(1);
                        screen.plusFlash = 5;
                        break;
                    case 2:
                        TextListScreen.popupCloseCountdown = 5;
                        break;
                    default:
                        if (screen.RightCommand != null)
                            screen.RightCommand.Execute();
                        break;
                }
                if (high)
                {
                    GameController.PointerPressed = false;
                    return;
                }
            }
        }

        // The local player's amounts 0 and 2 with the grid screen's two currency icons on one
        // line (scale 2); nothing at scale 1.
        public void DrawCurrencyLine(DrawSurface surface, int x, int y)
        {
            if (!High)
                return;
            int[] amounts = GameSettings.Player.counters;
            string t0 = amounts[0].ToString(), t2 = amounts[2].ToString();
            UiFont font = GameController.Font10;
            int w0 = font.MeasureString(t0), w2 = font.MeasureString(t2);
            int lh = font.LineHeight();
            font.DrawString(surface, t0, x, y, TextAlign.Left);
            if (TextListScreen.currencyIconA != null)
                surface.DrawImage(TextListScreen.currencyIconA, x + w0 + 38, y + lh / 2, DrawSurface.HCenter | DrawSurface.VCenter);
            if (TextListScreen.currencyIconB != null)
                surface.DrawImage(TextListScreen.currencyIconB, x + w0 + w2 + 140, y + lh / 2, DrawSurface.HCenter | DrawSurface.VCenter);
            font.DrawString(surface, t2, x + w0 + 100, y, TextAlign.Left);
        }
    }
}
