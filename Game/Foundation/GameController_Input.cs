using Game.Areas;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Foundation
{
    // The controller's second half: the key and pointer state the game reads, the routing of a
    // key to exactly one receiver, the pointer hit tests, the message-box operations, number
    // formatting, the menu and chat permission checks, the notice ticker and the floating texts.
    // Main thread only.
    public partial class GameController
    {
        // Slots of the three key arrays, laid out like a phone keypad.
        public const int KeySlotCount = 14;

        // Set when the key goes down; cleared only by ClearKeyPressed.
        public static bool[] KeyPressed = new bool[KeySlotCount];
        // Set when the key goes down, cleared when it goes up.
        public static bool[] KeyHeld = new bool[KeySlotCount];
        // Set when the key goes up; cleared only by ClearKeyReleased.
        public static bool[] KeyReleased = new bool[KeySlotCount];
        // A touch began / ended this frame; both cleared at the end of every update.
        public static bool PointerPressed;
        // The game's phase value (0 until the server sets another); the tile labels of code 77
        // follow it at display scale 2.
        public static int PhaseValue;
        public static bool PointerReleased;
        public static bool PointerHeld;
        // Logical units.
        public static int PointerX;
        public static int PointerY;
        public static int PressX;
        public static int PressY;

        // TextElement notices; the first one scrolls.
        public static ObjectList NoticeList = new ObjectList();
        // 0 (hidden) up to the notice font's height + 2.
        public static sbyte NoticeBarHeight;
        // Set by the painter's constructor.
        public static Texture2D NoticeBarTexture;

        // ---- Input entry points (ScriptHost.PollInput) ----------------------------------------

        public static void OnPointerPressed(int x, int y)
        {
            PointerPressed = true;
            PointerHeld = true;
            PressX = PointerX = x;
            PressY = PointerY = y;
        }

        public static void OnPointerReleased(int x, int y)
        {
            PointerHeld = false;
            PointerReleased = true;
            PointerX = x;
            PointerY = y;
        }

        // The key's receiver, then its slot.
        public static void OnKeyPressed(int code)
        {
            RouteKey(code);
        }

        public static void OnKeyReleased(int code)
        {
            RouteKeyRelease(code);
        }

        // The slot of a game key code; -1 for a code without one.
        public static int KeySlot(int code)
        {
            switch (code)
            {
                case -1: case -38: return 2;
                case -3: return 4;
                case -5: case 10: return 5;
                case -4: return 6;
                case -2: case -39: return 8;
                case 42: return 10;
                case 35: return 11;
                case -6: case -21: return 12;
                case -7: case -22: return 13;
                default: return -1;
            }
        }

        // First receiver wins: the overlay panel, the dialog, nobody while the slide-in menu is
        // open (it works by touch), the current screen. The slot is set whoever received it.
        public static void RouteKey(int code)
        {
            if (OverlayPanel != null)
                OverlayPanel.KeyPressed(code);
            else if (ActiveDialog != null)
                ActiveDialog.KeyPressed(code);
            else if (PopupMenu != null && PopupMenu.IsOpen)
            {
            }
            else if (ChatInputPanel.IsOpen)
                ChatInputPanel.GetInstance().Close(code);
            else if (CurrentScreen != null)
                CurrentScreen.KeyPressed(code);
            int slot = KeySlot(code);
            if (slot < 0)
                return;
            KeyHeld[slot] = true;
            KeyPressed[slot] = true;
        }

        // No receiver: the slot leaves KeyHeld for KeyReleased.
        public static void RouteKeyRelease(int code)
        {
            int slot = KeySlot(code);
            if (slot < 0)
                return;
            KeyHeld[slot] = false;
            KeyReleased[slot] = true;
        }

        // ---- Pointer tests and flag resets ----------------------------------------------------

        // Edges inclusive.
        public static bool HitTest(int x, int y, int w, int h)
        {
            return x <= PointerX && PointerX <= x + w && y <= PointerY && PointerY <= y + h;
        }

        public static bool HitTestIfPressed(int x, int y, int w, int h)
        {
            return (PointerHeld || PointerReleased) && HitTest(x, y, w, h);
        }

        public static void ClearKeyPressed()
        {
            PointerReleased = false;
            System.Array.Clear(KeyPressed, 0, KeySlotCount);
        }

        public static void ClearKeyStates()
        {
            PointerReleased = false;
            PointerHeld = false;
            System.Array.Clear(KeyHeld, 0, KeySlotCount);
        }

        public static void ClearKeyReleased()
        {
            PointerHeld = false;
            System.Array.Clear(KeyReleased, 0, KeySlotCount);
        }

        // ---- Message box ----------------------------------------------------------------------

        public static void HideMessageBox()
        {
            if (MessageBox != null)
                MessageBox.SetMode(MessageBox.Closed);
            ActiveDialog = null;
        }

        // The text with an OK command whose plain action hides the box.
        public static void ShowMessage(string text)
        {
            MessageBox.Show(text, new SoftCommand(GameTexts.OkLabel, new CommandAction()));
        }

        public static void ShowMessageOk(string text, IUiAction action)
        {
            MessageBox.Show(text, new SoftCommand(GameTexts.OkLabel, action));
        }

        public static void ShowMessageWithId(string text, int id)
        {
            MessageBox.Show(text, SoftCommand.CreateWithId(GameTexts.OkLabel, (sbyte)id));
        }

        public static void ShowMessageCancel(string text)
        {
            MessageBox.Show(text, SoftCommand.CreateWithId(GameTexts.CancelLabel, -1));
        }

        public static void ShowMessageWithAction(string text, IUiAction action)
        {
            MessageBox.ShowWithOptions(text, new SoftCommand(GameTexts.ConfirmLabel, action), BackCommand);
        }

        public static void ShowMessageWithChoice(string text, int id)
        {
            MessageBox.ShowWithOptions(text, SoftCommand.CreateWithId(GameTexts.ConfirmLabel, (sbyte)id), BackCommand);
        }

        public static void ShowMessageWithListenerChoice(string text, UiComponent listener, int id)
        {
            MessageBox.ShowWithOptions(text, SoftCommand.CreateWithListener(GameTexts.ConfirmLabel, (sbyte)id, listener), BackCommand);
        }

        // The text without a command; the box waits.
        public static void ShowWaitMessage(string text)
        {
            MessageBox.Show(text, null);
            MessageBox.SetMode(MessageBox.Waiting);
        }

        public static void ShowLoading()
        {
            ShowWaitMessage(GameTexts.WaitingText);
        }

        // A pay command per amount of at least 1 (labelled for its currency when both are
        // offered), then the back command (BackCommand, or backAction under the back label).
        public static void ShowAmountChoice(int amountA, int amountB, IUiAction actionA, IUiAction actionB, IUiAction backAction)
        {
            ObjectList commands = new ObjectList();
            if (amountA >= 1)
                commands.Add(new SoftCommand(amountB >= 1 ? GameTexts.FirstPayLabel : GameTexts.PayLabel, actionA));
            if (amountB >= 1)
                commands.Add(new SoftCommand(amountA >= 1 ? GameTexts.SecondPayLabel : GameTexts.PayLabel, actionB));
            commands.Add(backAction == null ? BackCommand : new SoftCommand(GameTexts.BackLabel, backAction));
            string text;
            if (amountA >= 1 && amountB >= 1)
                text = GameTexts.AmountQuestionStart + FormatNumber(amountA) + GameTexts.FirstUnit + GameTexts.AmountQuestionOr +
                       FormatNumber(amountB) + GameTexts.SecondUnit + GameTexts.AmountQuestionEnd;
            else
                text = GameTexts.AmountQuestionStart + FormatNumber(amountA >= 1 ? amountA : amountB) +
                       (amountA >= 1 ? GameTexts.FirstUnit : GameTexts.SecondUnit) + GameTexts.AmountQuestionEnd;
            if (commands.Count() == 1)
                MessageBox.Show(text, (SoftCommand)commands.Get(0));
            else if (commands.Count() == 2)
                MessageBox.ShowWithOptions(text, (SoftCommand)commands.Get(0), (SoftCommand)commands.Get(1));
            else
                MessageBox.ShowWithThreeCommands(text, (SoftCommand)commands.Get(0), (SoftCommand)commands.Get(1), (SoftCommand)commands.Get(2));
        }

        // ---- Formatting -----------------------------------------------------------------------

        // Digit groups of three from the right; values below 1000 print plainly. Not defined for
        // -1000 or less.
        public static string FormatNumber(int n)
        {
            string groups = "";
            int loops = n / 1000 + 1;
            for (int i = 0; i < loops; i++)
            {
                if (n < 1000)
                    return n + groups;
                int group = n % 1000;
                groups = GameTexts.GroupSeparator + (group < 10 ? "00" : group < 100 ? "0" : "") + group + groups;
                n /= 1000;
            }
            return groups;
        }

        public static string FormatAmounts(int a, int b)
        {
            string text = "";
            if (a > 0)
                text += FormatNumber(a) + GameTexts.FirstUnit;
            if (b >= 1)
            {
                if (a > 0)
                    text += GameTexts.AmountSeparator;
                text += FormatNumber(b) + GameTexts.SecondUnit;
            }
            return text;
        }

        // ---- Permission checks (the painters' soft-key bars) --------------------------------

        public static bool CanOpenMainMenu()
        {
            if (IsCurrent(LoginScreen.Instance) || IsCurrent(ServerSelectScreen.Instance) || IsCurrent(ShopScreen.Instance) ||
                IsCurrent(TextListScreen.Instance) || IsCurrent(OptionDialog.Instance) || IsCurrent(ConversationScreen.Instance) || IsCurrent(ScrollListScreen.Instance) ||
                IsCurrent(RadialMenuScreen.Instance) || IsCurrent(AreaTextScreen.Instance) || IsCurrent(NoticeScreen.Instance) ||
                IsCurrent(ListOverlayScreen.Instance))
                return false;
            if (PopupMenu != null && PopupMenu.IsSliding)
                return false;
            if (GameScreenAlt.BlockFlagA || GameScreenAlt.BlockFlagB || ChatInputPanel.IsOpen)
                return false;
            return OverlayPanel == null && ActiveDialog == null;
        }

        public static bool CanOpenQuickMenu()
        {
            if ((LoginScreen.Instance != null && LoginScreen.Instance.InputFlag) || ActiveDialog != null || ChatInputPanel.IsOpen)
                return false;
            return IsCurrent(GameScreen.Instance) || IsCurrent(FarmScreen.instance) ||
                   (IsCurrent(GameScreenAlt.Instance) && !GameScreenAlt.BlockFlagA && !GameScreenAlt.BlockFlagB) ||
                   IsCurrent(AssetLoadingScreen.Instance) || IsCurrent(LoginScreen.Instance) || IsCurrent(ServerSelectScreen.Instance);
        }

        public static bool CanOpenChat()
        {
            if (ActiveDialog != null || (PopupMenu != null && PopupMenu.IsSliding))
                return false;
            if (IsCurrent(OptionDialog.Instance) || IsCurrent(ConversationScreen.Instance) || IsCurrent(ServerSelectScreen.Instance) || IsCurrent(LoginScreen.Instance) ||
                IsCurrent(TextListScreen.Instance) || IsCurrent(ScrollListScreen.Instance) || IsCurrent(RadialMenuScreen.Instance) ||
                IsCurrent(OverlayScreen.Instance) || IsCurrent(ShopScreen.Instance) || IsCurrent(AssetLoadingScreen.Instance) ||
                IsCurrent(NoticeScreen.Instance) || IsCurrent(FarmScreen.instance) || IsCurrent(ListOverlayScreen.Instance))
                return false;
            if (OverlayPanel != null || GameScreenAlt.BlockFlagA || GameScreenAlt.BlockFlagB || ChatInputPanel.IsOpen)
                return false;
            // Game mode 8 (logged out, or the connection lost) forbids the chat.
            return GameSettings.GameMode != 8;
        }

        // ---- Notices --------------------------------------------------------------------------

        // A notice enters at the right edge and scrolls until it has left on the left; a hidden
        // bar starts sliding in.
        public static void AddNotice(string text)
        {
            if (OverlayScreen.SuppressNotices || string.IsNullOrEmpty(text))
                return;
            TextElement notice = new TextElement();
            notice.InitAt(ScreenWidth + 10, 0, text);
            notice.endX = -Font2.StringWidth(text);
            NoticeList.Add(notice);
            if (NoticeBarHeight == 0)
                NoticeBarHeight = 1;
            TopOffset = 0;
        }

        // Every update with a current screen: the bar grows or shrinks one pixel, the first
        // notice moves 2 pixels left and leaves past its end.
        static void UpdateNoticeBar()
        {
            if (NoticeList.Count() == 0)
            {
                if (NoticeBarHeight > 0)
                {
                    NoticeBarHeight--;
                    CurrentScreen.OnLayoutChanged();
                }
                return;
            }
            if (NoticeBarHeight < Font9.LineHeight() + 2)
            {
                NoticeBarHeight++;
                CurrentScreen.OnLayoutChanged();
            }
            TextElement first = (TextElement)NoticeList.Get(0);
            first.x -= 2;
            if (first.x < first.endX)
                NoticeList.RemoveAt(0);
        }

        // The bar slides down from above the top edge: its 30 pixels end at NoticeBarHeight.
        static void PaintNoticeBar(DrawSurface surface)
        {
            BeginFullScreenDraw(surface);
            surface.SetClip(0, NoticeBarHeight - 30, ScreenWidth, 33);
            if (NoticeBarTexture != null)
            {
                GameImage bar = new GameImage();
                bar.texture = NoticeBarTexture;
                bar.width = NoticeBarTexture.width;
                bar.height = NoticeBarTexture.height;
                surface.DrawTextureScaled(bar, 0, NoticeBarHeight - 30, ScreenWidth, 30, false);
            }
            TextElement first = (TextElement)NoticeList.Get(0);
            int y = NoticeBarHeight / 2 - UiComponent.FontHeight3 / 2 - 2 + (UiComponent.Unit == 2 ? 3 : 0);
            Font9.DrawString(surface, first.text, first.x, y, TextAlign.Left);
            BeginScreenDraw(surface);
        }

        // ---- Floating texts -------------------------------------------------------------------

        public static void AddFloatingAmount(int amount, int x, int y, int speed, int delay)
        {
            FloatingTexts.Add(new FloatingText(x, y, amount, (sbyte)speed, null, delay));
        }

        // The colour names the picture beside the amount; the pictures come with the data tables.
        public static void AddFloatingAmountWithColor(int amount, int x, int y, int speed, int color, int delay)
        {
            FloatingTexts.Add(new FloatingText(x, y, amount, (sbyte)speed, null, delay));
        }

        public static void AddFloatingLabel(string text, int x, int y, int speed, int alpha, int delay)
        {
            FloatingTexts.Add(new FloatingText(x, y, text, (sbyte)speed, (byte)alpha, delay));
        }

        // Backwards, so that a text leaving the list does not skip the next one.
        static void UpdateFloatingTexts()
        {
            for (int i = FloatingTexts.Count() - 1; i >= 0; i--)
                ((FloatingText)FloatingTexts.Get(i)).Update();
        }

        // In map coordinates: the screen set-up, then minus the camera position.
        static void PaintFloatingTexts(DrawSurface surface)
        {
            if (FloatingTexts.Count() == 0)
                return;
            BeginScreenDraw(surface);
            MapCamera camera = MapCamera.GetInstance();
            surface.Translate(-(int)camera.x, -(int)camera.y);
            for (int i = 0; i < FloatingTexts.Count(); i++)
                ((FloatingText)FloatingTexts.Get(i)).Paint(surface);
        }
    }
}
