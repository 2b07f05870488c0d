using System;
using Game.Foundation;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The game's one-line text input widget. Owners (screens, dialogs, the chat panel) create
    // their fields once, place them, forward key presses and the per-frame update and paint them.
    // Text comes as key codes, from the on-screen keyboard (copied back every frame into the
    // focused field) and from the clear button at the right end. At most one field of the game is
    // focused (Shared); only it receives the keyboard's text. Password mode (2) shows one mask
    // character per character and opens the keyboard as secure entry. Main thread only: the
    // keyboard is touched only when the current thread is the script host's main thread.
    public partial class TextField
    {
        public const int ModeNormal = 0;
        public const int ModeNumeric = 1;
        public const int ModePassword = 2;
        public const int ModeAlphanumeric = 3;
        // The one-character mask of password mode.
        public const string MaskText = "*";
        // Keyboard texts of this length or more are not copied into the field (fixed, whatever
        // MaxLength says).
        public const int KeyboardCopyLimit = 40;
        // Logged (followed by the title) when the keyboard opens; never the text.
        public const string KeyboardOpenedText = "On-screen keyboard opened for the field ";

        // The field that receives the on-screen keyboard's text; null until one takes the focus.
        public static TextField Shared;
        // The fields' open on-screen keyboard, or null.
        public static iPhoneKeyboard Keyboard;

        // Placeholder of the on-screen keyboard.
        public string Title = "";
        // Run by the controller when the on-screen keyboard closes while this is the focused field.
        public IUiAction KeyboardClosedAction;
        // Who receives the entered text (the chat panel keeps its listener here).
        public object Listener;
        public string Text = "";
        public string MaskedText = "";
        public string DisplayText = "";
        // Drawn while the displayed text is empty; set by the owner.
        public string Placeholder = "";
        // The screen that must be current for the on-screen keyboard to open.
        public UiComponent Owner;
        // False: every paint lowers the stored text.
        public bool KeepCase = true;
        public int X, Y, Width, Height;
        public bool Focused;
        public bool CursorKeysLocked;
        public bool UnfocusOnOutsideTouch = true;
        public int Cursor;
        public int BlinkCounter;
        public int MaxLength = 40;
        // Horizontal text offset in pixels, 0 or negative.
        public int ScrollX;
        // Frames during which the cursor shows without blinking.
        public int CursorHold = 10;
        // Non-zero while a keypad key waits for its next tap (multi-tap entry); the painter
        // hides the cursor meanwhile.
        public int KeyWait;
        // The two display flags an owner sets for the painter's field look (the input dialog
        // sets the first and clears the second).
        public bool DisplayFlagA;
        public bool DisplayFlagB;
        public int InputMode;
        // The pointer is held on the text area / on the clear button (painter highlights).
        public bool PressedInField;
        public bool PressedOnClear;
        // False: the on-screen keyboard hides its own input line.
        public bool ShowInputLine = true;
        // While this is the focused field, the controller shrinks the layout by the keyboard's area.
        public bool KeyboardEntry;
        // While set on the focused field the controller's Relayout does nothing.
        public bool SuspendRelayout;

        // A field with no title, owner or action (the controller's text entry dialog).
        public TextField() : this("", null, null) { }

        public TextField(string title, UiComponent owner, IUiAction action)
        {
            Title = title ?? "";
            Owner = owner;
            KeyboardClosedAction = action;
            Height = FrameStrip != null ? FrameStrip.frameHeight : 0;
            SetFocus(false);
        }

        static bool OnMainThread()
        {
            return RequestSlot.OnMainThread();
        }

        static bool KeyboardOpen()
        {
            return Keyboard != null;
        }

        // Focus on: this becomes the shared field and an open keyboard takes its text. Off does
        // not clear Shared.
        public void SetFocus(bool focused)
        {
            Focused = focused;
            if (!focused)
                return;
            Shared = this;
            if (KeyboardOpen())
                Keyboard.text = Text;
        }

        public void SetFocusedFlag(bool focused)
        {
            Focused = focused;
        }

        // Focuses or unfocuses the field and, on the main thread and for the focused field of the
        // current screen, opens the on-screen keyboard for it (secure in password mode, the
        // number pad in numeric mode).
        public void SetFocusShowKeyboard(bool focused)
        {
            Focused = focused;
            if (focused)
                Shared = this;
            else if (Shared == this)
                Shared = null;
            if (!OnMainThread() || Shared == null || GameController.CurrentScreen == null || GameController.CurrentScreen != Shared.Owner)
                return;
            TextField field = Shared;
            int type = 1;
            iPhoneKeyboard.hideInput = !field.ShowInputLine;
            if (field.InputMode == ModeNumeric)
            {
                type = 4;
                iPhoneKeyboard.hideInput = true;
            }
            Keyboard = iPhoneKeyboard.Open(field.Text, type, false, false, field.InputMode == ModePassword, false, field.Title);
            Keyboard.text = field.Text;
            Debug.LogWarning(KeyboardOpenedText + field.Title);
        }

        public static void CloseKeyboard()
        {
            if (!iPhoneKeyboard.visible)
                return;
            GameController.PointerReleased = false;
            GameController.KeyboardRelayoutPending = false;
            if (Keyboard != null)
                Keyboard.active = false;
            Keyboard = null;
        }

        public string GetText() { return Text; }
        public bool IsFocused() { return Focused; }
        public void SetMaxLength(int length) { MaxLength = length; }
        public void SetInputMode(int mode) { InputMode = mode; }

        public void KeyPressed(int key)
        {
            if (key == 8 || key == -8 || key == 204)
                Backspace();
            else if (key >= 32)
                Insert((char)key);
            else if (key == 14)
            {
                if (!CursorKeysLocked && Cursor > 0)
                {
                    Cursor--;
                    UpdateScroll();
                    CursorHold = 10;
                }
            }
            else if (key == 15)
            {
                if (!CursorKeysLocked && Cursor < Text.Length)
                {
                    Cursor++;
                    UpdateScroll();
                    CursorHold = 10;
                }
            }
            else if (key == 19)
                Backspace();
        }

        static bool IsAlphanumeric(char c)
        {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        }

        void Insert(char c)
        {
            if ((InputMode == ModePassword || InputMode == ModeAlphanumeric) && !IsAlphanumeric(c))
                return;
            if (Text.Length < MaxLength)
            {
                Text = Text.Substring(0, Cursor) + c + Text.Substring(Cursor);
                Cursor++;
                RebuildMask();
                UpdateScroll();
            }
            if (KeyboardOpen())
                Keyboard.text = Text;
        }

        void Backspace()
        {
            if (Cursor <= 0 || Text.Length == 0)
                return;
            Text = Text.Substring(0, Cursor - 1) + Text.Substring(Cursor);
            Cursor--;
            UpdateScroll();
            RebuildMask();
            if (KeyboardOpen())
                Keyboard.text = Text;
        }

        void RebuildMask()
        {
            if (InputMode != ModePassword)
                return;
            System.Text.StringBuilder mask = new System.Text.StringBuilder(Text.Length * MaskText.Length);
            for (int i = 0; i < Text.Length; i++)
                mask.Append(MaskText);
            MaskedText = mask.ToString();
        }

        // The measured width the painter draws the text and its cursor with.
        static int MeasureText(string text)
        {
            UiFont font = GameController.Font3;
            return font != null ? font.MeasureString(text) : 0;
        }

        // The cursor stays 12 pixels inside the right edge; a text that fits is not scrolled.
        void UpdateScroll()
        {
            string shown = InputMode == ModePassword ? MaskedText : Text;
            int before = Math.Min(Cursor, shown.Length);
            int scroll = (Width - 12) - MeasureText(shown.Substring(0, before));
            if (scroll > 0)
                scroll = 0;
            // A text that fits is not scrolled: its bound stays 0, not a shift to the right.
            int least = Math.Min(0, -(MeasureText(shown) - (Width - 12)));
            if (scroll < least)
                scroll = least;
            ScrollX = scroll;
        }

        // Null changes nothing. The whole text is kept (MaxLength limits typing only).
        public void SetText(string text)
        {
            if (text == null)
                return;
            Text = text;
            if (OnMainThread() && KeyboardOpen())
                Keyboard.text = text;
            DisplayText = text;
            RebuildMask();
            Cursor = text.Length;
            UpdateScroll();
        }

        // Once per frame from the owner's update: the keyboard's text, the blink, the touch.
        public void Update()
        {
            if (KeyboardInput.Keyboard == null && KeyboardOpen() && Shared == this)
            {
                string typed = Keyboard.text ?? "";
                // Copied only when it differs: the same text set again every frame would put the
                // cursor back at the end each frame, and the cursor keys could never move it
                // while the keyboard is open.
                if (typed.Length < KeyboardCopyLimit && typed != Text)
                    SetText(typed);
            }
            BlinkCounter++;
            if (CursorHold > 0)
                CursorHold--;
            bool menuClosed = GameController.PopupMenu == null || GameController.PopupMenu.OpenFlag == 0;
            UiComponent dialog = GameController.ActiveDialog;
            bool promptField = dialog != null && dialog == GameController.TextEntryDialog && GameController.TextEntryDialog.Field == this;
            if ((dialog == null && menuClosed) || promptField)
                TouchStep();
        }

        void TouchStep()
        {
            int s = UiComponent.Unit;
            int clearX = X + Width - 22 * s;
            if (GameController.PointerPressed &&
                InRect(GameController.PointerX, GameController.PointerY, 0, 0, (int)ScreenScaler.Width, (int)ScreenScaler.Height - ScreenBase.softBarSize / 2))
            {
                if (GameController.HitTestIfPressed(X, Y + 1, Width, Height - 2))
                {
                    if (Focused)
                    {
                        if (GameController.HitTestIfPressed(clearX, Y + 1, 24 * s, Height - 2))
                            SetText("");
                        // A field that has the focus but not the keyboard (the keyboard is down,
                        // or another field took it since) gets it back: a field focused from its
                        // construction would otherwise never open the keyboard, and the typing
                        // would go to the other field.
                        else if (Shared != this || !KeyboardOpen() || !iPhoneKeyboard.visible)
                            SetFocusShowKeyboard(true);
                    }
                    else
                        SetFocusShowKeyboard(true);
                }
                else if (UnfocusOnOutsideTouch)
                    SetFocus(false);
            }
            PressedInField = GameController.PointerHeld && InRect(GameController.PointerX, GameController.PointerY, X, Y + 1, Width - 22 * s, Height - 2);
            PressedOnClear = GameController.HitTestIfPressed(clearX, Y + 1, 24 * s, Height - 2);
        }

        static bool InRect(int px, int py, int x, int y, int w, int h)
        {
            return px >= x && px < x + w && py >= y && py < y + h;
        }

        public void Paint(DrawSurface g)
        {
            if (InputMode == ModePassword)
                DisplayText = MaskedText;
            else
            {
                if (!KeepCase)
                    Text = Text.ToLower();
                DisplayText = Text;
            }
            g.SetClip(0, 0, GameController.ScreenWidth + 20, GameController.FullHeight);
            GameController.Painter.DrawTextField(g, X, Y, Width, Height, this, Focused, PressedInField, (sbyte)(PressedOnClear ? 1 : 0));
        }
    }
}
