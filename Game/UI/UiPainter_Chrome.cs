using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace Game.UI
{
    // The screen chrome both painters share, with their scale's numbers:
    //   [Layout]          Relayout, ApplyScaleMetrics
    //   [Command buttons] DrawCommandButton, DrawCommandButtons, HitTestCommandButtons,
    //                     TrackCommandButtonPress
    //   [Top bar]         DrawScreenFrame, HandleHudButtons (the corner buttons)
    //   [Soft keys]       DrawBottomBar, DrawSoftKeys, FillBarArea, HandleSoftKeys, HitTestSoftKeys
    //   [Panels]          DrawPanelBackground, DrawPanelEmblem, DrawTitledPanel, DrawProgressBar,
    //                     PickBackgroundColour
    // Names of the controller's geometry here: the content height is GameController.ScreenHeight,
    // the whole height FullHeight, the half width CenterX, the top bar's height TopOffset, the
    // pending press PointerPressed; UiComponent's top margin is LayoutValueA, its bar margin
    // LayoutValueB, the command-button height CommandBarHeight, Font0's line height FontHeight0,
    // the three command-button states LeftKeyState, MiddleKeyState, RightKeyState; a command's own
    // x and y are its OptionA and OptionB (-1: its default slot); the display scale the bar fill
    // tests is ScreenScaler.Density.
    public abstract partial class UiPainter
    {
        // ---- [Layout] ---------------------------------------------------------------------

        // The bottom bar from the content height, the margins, the command buttons' width and
        // slots and the corner slot; the screens' reserve above the footer goes to 0.
        public virtual void Relayout()
        {
            int bar = GameController.ScreenHeight / 12;
            if (bar < scale.BarMin)
                bar = scale.BarMin;
            if (bar > scale.BarMax)
                bar = scale.BarMax;
            ScreenBase.softBarSize = bar;
            UiComponent.LayoutValueB = 0;
            ScreenBase.BarInset = scale.BarInset;
            GameController.BottomBarHeight = bar;
            if (GameController.LayoutFlag)
            {
                UiComponent.LayoutValueB = GameController.BottomBarHeight / 6;
                GameController.ScreenHeight -= 5 * UiComponent.LayoutValueB;
            }
            int w = scale.CommandButtonWidth;
            ScreenBase.softButtonWidth = w;
            // The buttons' tops: the whole button stands on the screen, its bottom 5 pixels
            // above the content's end (a top at that line would leave only 5 rows showing).
            int yc = GameController.ScreenHeight - UiComponent.LayoutValueB - 5 - scale.CommandBarHeight;
            GameController.SlotEntries = new SlotEntry[] {
                new SlotEntry(2, yc, 2),
                new SlotEntry(GameController.CenterX - w / 2, yc, 2),
                new SlotEntry(GameController.ScreenWidth - w - 2, yc, 2),
            };
            GameController.TitleAnchor = new SlotEntry(GameController.ScreenWidth - 2, 1, 1);
            if (GameController.LayoutFlag)
                ScreenBase.BarInset = 0;
            ScreenBase.topReserve = 0;
        }

        public virtual void ApplyScaleMetrics()
        {
            UiComponent.LayoutValueA = scale.TopMargin;
        }

        // ---- [Command buttons] ------------------------------------------------------------

        static bool Placed(SoftCommand command) { return command.OptionA != -1; }

        static byte ButtonState(int k)
        {
            return k == 0 ? UiComponent.LeftKeyState : k == 1 ? UiComponent.MiddleKeyState : UiComponent.RightKeyState;
        }

        static void SetButtonState(int k, byte state)
        {
            if (k == 0)
                UiComponent.LeftKeyState = state;
            else if (k == 1)
                UiComponent.MiddleKeyState = state;
            else
                UiComponent.RightKeyState = state;
        }

        // Slot-placed buttons give way to the on-screen keyboard at scale 2.
        bool SlotsHidden()
        {
            return scale.SlotButtonsYieldToKeyboard && iPhoneKeyboard.visible;
        }

        // One button centred on x with its top at y, its label in Font0 around its middle.
        public void DrawCommandButton(DrawSurface surface, int x, int y, int frame, string label)
        {
            pictures.commandButtons.DrawFrame(frame, x - ScreenBase.softButtonWidth / 2, y, 0, 0, surface);
            int textY = y + UiComponent.CommandBarHeight / 2 - UiComponent.FontHeight0 / 2 - scale.CommandLabelRaise;
            GameController.Font0.DrawString(surface, label, x, textY, TextAlign.Centre);
        }

        // A button without a label is not drawn; one without its own place goes to its slot.
        public virtual void DrawCommandButtons(DrawSurface surface, SoftCommand button0, SoftCommand button1, SoftCommand button2)
        {
            // The three buttons without an array a frame.
            for (int k = 0; k < 3; k++)
            {
                SoftCommand b = k == 0 ? button0 : k == 1 ? button1 : button2;
                if (b == null || b.Label == null)
                    continue;
                int frame = ButtonState(k) / 3;
                if (Placed(b))
                {
                    DrawCommandButton(surface, b.OptionA, b.OptionB, frame, b.Label);
                }
                else if (!SlotsHidden())
                {
                    SlotEntry slot = GameController.SlotEntries[k];
                    DrawCommandButton(surface, slot.X + ScreenBase.softButtonWidth / 2, slot.Y, frame, b.Label);
                }
            }
        }

        // The first button whose rectangle holds the pointer (labels are not looked at); slot
        // rectangles lie TopOffset lower on the screen. -1 for none.
        public virtual int HitTestCommandButtons(SoftCommand button0, SoftCommand button1, SoftCommand button2)
        {
            int w = ScreenBase.softButtonWidth, h = UiComponent.CommandBarHeight;
            SoftCommand[] buttons = { button0, button1, button2 };
            for (int k = 0; k < 3; k++)
            {
                SoftCommand b = buttons[k];
                if (b == null)
                    continue;
                if (Placed(b))
                {
                    if (GameController.HitTest(b.OptionA - w / 2, b.OptionB, w, h))
                        return k;
                }
                else if (!SlotsHidden())
                {
                    SlotEntry slot = GameController.SlotEntries[k];
                    if (GameController.HitTest(slot.X, slot.Y + GameController.TopOffset, w, h))
                        return k;
                }
            }
            return -1;
        }

        // While held only the button under the finger keeps its state; a new press on a button
        // takes the press and marks the button pressed.
        public virtual void TrackCommandButtonPress(SoftCommand button0, SoftCommand button1, SoftCommand button2)
        {
            IUiPainter painter = GameController.Painter;
            if (GameController.PointerHeld)
            {
                int k = painter.HitTestCommandButtons(button0, button1, button2);
                for (int i = 0; i < 3; i++)
                    if (i != k)
                        SetButtonState(i, 0);
            }
            if (GameController.PointerPressed)
            {
                int k = painter.HitTestCommandButtons(button0, button1, button2);
                SoftCommand hit = k == 0 ? button0 : k == 1 ? button1 : k == 2 ? button2 : null;
                if (hit != null)
                {
                    GameController.PointerPressed = false;
                    SetButtonState(k, UiComponent.KeyDown);
                }
            }
        }

        // ---- [Top bar] --------------------------------------------------------------------

        // The quick-menu, main-menu and chat buttons from the left, one step apart; the two
        // corner buttons on the right with chat, unless the overlay hides them.
        public void DrawScreenFrame(DrawSurface surface)
        {
            int c = scale.HudCentre, step = scale.HudStep;
            int y = GameController.HudOffsetY + c;
            int p = 0;
            // A button whose picture the transition into the overlay dropped (ReleaseScreenImages)
            // keeps its place and is not drawn until the pictures are loaded again.
            if (GameController.CanOpenQuickMenu())
            {
                if (pictures.quickButton != null)
                    pictures.quickButton.DrawFrame(quickButtonFrame, c, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
                p += step;
            }
            if (GameController.CanOpenMainMenu() && ScreenBase.unreadCount > 0)
            {
                pictures.menuButton.DrawFrame(0, p + c, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
                pictures.menuButton.DrawFrame(1, p + c, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
                p += step;
            }
            if (GameController.CanOpenChat())
            {
                ScreenBase.iconSheet.DrawFrame(0, p + c, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
                if (!OverlayScreen.HidesCornerButtons)
                {
                    int w = GameController.ScreenWidth;
                    if (pictures.frameButtonA != null)
                        pictures.frameButtonA.DrawFrame(frameButtonAFrame, w - 3 * c, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
                    if (pictures.frameButtonB != null)
                        pictures.frameButtonB.DrawFrame(frameButtonBFrame, w - c, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
                }
            }
        }

        // The corner buttons: a press arms one (its frame 1), leaving its square while held
        // disarms it, a release while armed runs it. The menu button and the chat entry act on
        // the press.
        public virtual void HandleHudButtons()
        {
            int w = GameController.ScreenWidth, hud = GameController.HudOffsetY, size = scale.HudButtonSize;
            bool quick = GameController.CanOpenQuickMenu();
            bool main = GameController.CanOpenMainMenu();
            bool chat = GameController.CanOpenChat();
            bool menuShown = main && ScreenBase.unreadCount > 0;
            if (GameController.PointerPressed && menuShown && GameController.HitTestIfPressed(quick ? size : 0, hud, size, size))
            {
                if (scale.HighHud)
                {
                    // The option dialog over the current screen (which shows the conversations).
                    OptionDialog.GetInstance().OpenFor(GameController.CurrentScreen);
                }
                else
                {
                    SoftCommand menu = GameScreen.GetInstance().MenuCommand;
                    if (menu != null)
                        menu.Execute();
                }
                GameController.PointerPressed = false;
            }
            if (GameController.PointerPressed)
            {
                if (scale.HighHud)
                {
                    frameButtonAFrame = frameButtonBFrame = quickButtonFrame = 0;
                    PressChatEntry(quick, menuShown, chat);
                    PressCornerButtons(w, hud, size, chat);
                }
                else
                {
                    PressCornerButtons(w, hud, size, chat);
                    PressChatEntry(quick, menuShown, chat);
                }
                if (quick && GameController.HitTestIfPressed(0, 0, size, size))
                {
                    frameFlag = true;
                    quickButtonFrame = 1;
                    if (scale.HighHud)
                        GameController.PointerPressed = false;
                }
            }
            if (frameFlag)
            {
                if (GameController.PointerHeld)
                {
                    if (frameButtonAFrame == 1 && !GameController.HitTestIfPressed(w - 2 * size, hud, size, size))
                        frameButtonAFrame = 0;
                    else if (frameButtonBFrame == 1 && !GameController.HitTestIfPressed(w - size, 0, size, size))
                        frameButtonBFrame = 0;
                    else if (quickButtonFrame == 1 && !GameController.HitTestIfPressed(0, 0, size, size))
                        quickButtonFrame = 0;
                }
                if (GameController.PointerReleased)
                {
                    frameFlag = false;
                    if (frameButtonAFrame == 1)
                        GameScreen.GetInstance().OpenShortcutMenu();
                    else if (frameButtonBFrame == 1)
                        GameScreen.GetInstance().OpenActionMenu();
                    else if (quickButtonFrame == 1 && GameController.CurrentScreen != null)
                        GameController.CurrentScreen.OpenMenu();
                    frameButtonAFrame = frameButtonBFrame = quickButtonFrame = 0;
                    if (!scale.HighHud)
                        GameController.PointerReleased = false;
                }
            }
            if (!scale.HighHud && GameController.PointerReleased)
            {
                frameButtonAFrame = frameButtonBFrame = quickButtonFrame = 0;
                frameFlag = false;
            }
        }

        // The chat entry right of the top bar's left buttons (the same numbers at both scales)
        // opens the chat panel for the current screen, or for the game screen when the current
        // one takes no text, and takes the press and the release.
        void PressChatEntry(bool quick, bool menuShown, bool chat)
        {
            int c = (quick ? 100 : 0) + (menuShown ? 100 : 0);
            if (!chat || ChatInputPanel.IsOpen || !GameController.HitTestIfPressed(c, GameController.TopOffset + GameController.HudOffsetY, 100, 100))
                return;
            ChatInputPanel panel = ChatInputPanel.GetInstance();
            ScreenBase screen = GameController.CurrentScreen;
            TextInputListener listener = screen as TextInputListener;
            panel.Listener = listener ?? GameScreen.GetInstance();
            ChatInputPanel.IsOpen = true;
            panel.Field.Owner = screen;
            panel.Field.SetFocusShowKeyboard(true);
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
        }

        // Shortcut (A) left of action (B) in the top-right corner, with chat and without the
        // overlay's alternate texts.
        void PressCornerButtons(int w, int hud, int size, bool chat)
        {
            if (!chat || OverlayScreen.AlternateText)
                return;
            if (GameController.HitTestIfPressed(w - 2 * size, hud, size, size))
            {
                frameFlag = true;
                frameButtonAFrame = 1;
                GameController.PointerPressed = false;
            }
            else if (GameController.HitTestIfPressed(w - size, 0, size, size))
            {
                frameButtonBFrame = 1;
                frameFlag = true;
                GameController.PointerPressed = false;
            }
        }

        // ---- [Soft keys] ------------------------------------------------------------------

        // The band from a third of the bar below its top, under a two-pixel light line.
        public void DrawBottomBar(DrawSurface surface)
        {
            int w = GameController.ScreenWidth, h = GameController.FullHeight, b = GameController.BottomBarHeight;
            surface.SetColor(pictures.colourB);
            surface.FillRect(0, h - 2 * (b / 3), w, b);
            surface.SetColor(pictures.colourD);
            surface.FillRect(0, h - 2 * (b / 3) - 1, w, 2);
        }

        // Key k's (1..3) button position, hit rectangle and label centre, the default places
        // for a command without its own x.
        void SoftKeyPlace(int k, SoftCommand c, out int buttonX, out int buttonY, out int hitX, out int hitY, out int labelX, out int labelY)
        {
            int s = ScreenScaler.Density;
            int key = scale.SoftKeyWidth, w = GameController.ScreenWidth, h = GameController.FullHeight;
            int b = GameController.BottomBarHeight;
            if (Placed(c))
            {
                int half = pictures.softKeySheet.frameWidth / 2;
                buttonX = hitX = c.OptionA - half;
                buttonY = hitY = c.OptionB;
                labelX = c.OptionA;
                labelY = c.OptionB + pictures.softKeySheet.frameHeight / 2 - GameController.Font9.LineHeight() / 2;
                return;
            }
            buttonY = h - b + (b - scale.SoftKeyHeight) / 2;
            hitY = h - b;
            labelY = (h - b / 2) - GameController.Font9.LineHeight() / 2;
            if (k == 1)
            {
                buttonX = 4 * s;
                hitX = 0;
                labelX = 4 * s + key / 2;
            }
            else if (k == 2)
            {
                buttonX = GameController.CenterX - key / 2;
                hitX = buttonX - 4 * s;
                labelX = GameController.CenterX;
            }
            else
            {
                buttonX = hitX = w - key - 4 * s;
                labelX = w - key / 2 - 4 * s;
            }
        }

        static bool Shown(SoftCommand c) { return c != null && c.Label != ""; }

        bool Armed(int k) { return k == 1 ? softKeyArmed1 : k == 2 ? softKeyArmed2 : softKeyArmed3; }

        public void DrawSoftKeys(DrawSurface surface, SoftCommand left, SoftCommand middle, SoftCommand right)
        {
            // The three keys without an array a frame.
            for (int k = 1; k <= 3; k++)
            {
                SoftCommand c = k == 1 ? left : k == 2 ? middle : right;
                if (!Shown(c))
                    continue;
                int buttonX, buttonY, hitX, hitY, labelX, labelY;
                SoftKeyPlace(k, c, out buttonX, out buttonY, out hitX, out hitY, out labelX, out labelY);
                pictures.softKeySheet.DrawFrame(Armed(k) ? 1 : 0, buttonX, buttonY, 0, 0, surface);
                GameController.Font9.DrawString(surface, c.Label, labelX, labelY, TextAlign.Centre);
            }
        }

        // The first shown key (1..3) whose rectangle holds a held or just released pointer; 0.
        int HitTestSoftKeys(SoftCommand left, SoftCommand middle, SoftCommand right)
        {
            SoftCommand[] keys = { left, middle, right };
            int width = scale.SoftKeyWidth + 4 * ScreenScaler.Density;
            for (int k = 1; k <= 3; k++)
            {
                SoftCommand c = keys[k - 1];
                if (!Shown(c))
                    continue;
                int buttonX, buttonY, hitX, hitY, labelX, labelY;
                SoftKeyPlace(k, c, out buttonX, out buttonY, out hitX, out hitY, out labelX, out labelY);
                if (GameController.HitTestIfPressed(hitX, hitY, width, GameController.BottomBarHeight))
                    return k;
            }
            return 0;
        }

        // A press arms its key; sliding disarms every key but the one under the finger (and
        // arms none); a release on the armed key takes the release and runs its command.
        public void HandleSoftKeys(SoftCommand left, SoftCommand middle, SoftCommand right)
        {
            if (GameController.PointerPressed)
            {
                int k = HitTestSoftKeys(left, middle, right);
                if (k >= 1)
                {
                    SetArmed(k, true);
                    GameController.PointerPressed = false;
                }
            }
            if (GameController.PointerHeld)
            {
                int k = HitTestSoftKeys(left, middle, right);
                for (int i = 1; i <= 3; i++)
                    if (i != k)
                        SetArmed(i, false);
            }
            if (GameController.PointerReleased)
            {
                int k = HitTestSoftKeys(left, middle, right);
                if (k >= 1 && Armed(k))
                {
                    SetArmed(k, false);
                    GameController.PointerReleased = false;
                    (k == 1 ? left : k == 2 ? middle : right).Execute();
                }
            }
        }

        void SetArmed(int k, bool armed)
        {
            if (k == 1)
                softKeyArmed1 = armed;
            else if (k == 2)
                softKeyArmed2 = armed;
            else
                softKeyArmed3 = armed;
        }

        // The bar colour between two corners, one row taller where the display scale is not 1
        // (asked at run time, whichever painter runs).
        public void FillBarArea(DrawSurface surface, int x1, int y1, int x2, int y2)
        {
            surface.SetColor(pictures.colourB);
            int rows = ScreenScaler.Density == 1 ? y2 - y1 + 1 : y2 - y1 + 2;
            surface.FillRect(x1, y1 + 1, x2 - x1, rows);
        }

        // ---- [Panels] ---------------------------------------------------------------------

        // The left half stretched, the right half the same picture mirrored leftwards from the
        // right edge: the two meet mirrored in the middle.
        public void DrawPanelBackground(DrawSurface surface)
        {
            int w = GameController.ScreenWidth, h = GameController.FullHeight;
            GameImage background = PanelScreen.BackgroundImage;
            surface.DrawTextureScaled(background, 0, 0, w / 2, h, false);
            surface.DrawTextureScaled(background, w, 0, w - w / 2, h, true);
        }

        public void DrawPanelEmblem(DrawSurface surface, int x, int y)
        {
            surface.DrawImage(PanelScreen.EmblemImage, x, y, DrawSurface.HCenter | DrawSurface.VCenter);
        }

        // Clipped to the content area (the caller restores the clip): background, title, the
        // band under it and its two captions; the same numbers at both scales.
        public void DrawTitledPanel(DrawSurface surface, string title, string leftText, string rightText)
        {
            int w = GameController.ScreenWidth;
            surface.SetClip(0, 0, w, GameController.ScreenHeight);
            GameController.Painter.DrawPanelBackground(surface);
            GameController.Font1.DrawString(surface, title, w / 2, 2, TextAlign.Centre);
            surface.SetColor(0x5E7E92);
            surface.FillRect(0, 25, w, ScreenBase.headerHeight);
            GameController.Font2.DrawString(surface, leftText, 10, 28, TextAlign.Left);
            GameController.Font2.DrawString(surface, rightText, w - 10, 28, TextAlign.Right);
        }

        // The bar picture with its label on the left and the percentage on the right; the fill,
        // its light line and its end mark, the fill clamped to the picture less its rims.
        public void DrawProgressBar(DrawSurface surface, string label, int cx, int y, int percent)
        {
            GameImage bar = GameScreen.ProgressBarImage;
            int iw = bar.width, ih = bar.height;
            surface.DrawImage(bar, cx, y + 2, DrawSurface.HCenter | DrawSurface.Top);
            int fill = iw * percent / 100;
            if (fill > iw - scale.BarFillLess)
                fill = iw - scale.BarFillLess;
            if (fill < 0)
                fill = 0;
            bool high = scale.Scale == 2;
            UiFont font = high ? GameController.Font8 : GameController.Font3;
            int lineHeight = high ? UiComponent.FontHeight8 : UiComponent.FontHeight3;
            font.DrawString(surface, label, cx - iw / 2 - 5, y + 2 + ih / 2 - lineHeight / 2, TextAlign.Right);
            int x = cx - iw / 2 + scale.BarFillX;
            ListMenu.FillRect(x, y + scale.BarFillTop, fill, scale.BarFillHeight, 0x00B7EC, surface);
            ListMenu.FillRect(x, y + scale.BarLineTop, fill, 1, 0x82DBF6, surface);
            ListMenu.FillRect(x + fill, y + scale.BarFillTop, 1, scale.BarFillHeight, 0x003443, surface);
            font.DrawString(surface, percent.ToString(), cx + iw / 2 + 5, y + scale.BarValueDrop + ih / 2 - lineHeight / 2, TextAlign.Left);
        }

        // The screens' plain background: pixel (0, 0) of the picture of the tile at column 1 of
        // the map's bottom row, its top-left corner (the texture's rows count upward, so that is
        // its last row); a missing tile (-1) changes nothing. A layer shorter than that index is
        // the runtime's index error, before anything changes.
        public void PickBackgroundColour()
        {
            int t = World.cellGraphics[(World.mapHeight - 1) * World.mapWidth + 1];
            if (t == -1)
                return;
            SpriteSheet sheet = World.tileSheet;
            int size = scale.TileSize;
            int perColumn = sheet.image.height / sheet.frameHeight;
            GameImage tile = ScreenMath.ImageRegion((t / perColumn) * size, (t % perColumn) * size, size, size, sheet.image);
            ScreenBase.BackgroundColour = tile.texture.GetPixel(0, tile.texture.height - 1);
            ScreenBase.BackgroundMode = -1;
        }
    }
}
