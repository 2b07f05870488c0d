using System;
using Game.Areas;
using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The game's one shared modal message: a framed box in the middle of the screen with a
    // wrapped text and up to three command buttons along its lower edge, or, waiting, no buttons
    // and a spinner while a request is pending. The controller makes it once
    // (GameController.MessageBox); while shown it is the controller's open dialog, painted over
    // the current screen and given the input step in its place. While the overlay presentation
    // is on (OverlayScreen.IsActive) every show goes to the overlay's own box instead. The
    // painters' class initialisation installs its spinner sheet and arrow size. Main thread only.
    public partial class MessageBox : DialogBase
    {
        public const int Closed = 0;
        public const int Waiting = 1;
        // After each line of a waiting message that timed out.
        public const string TimeoutSeparator = " ";

        // The waiting spinner (its spinnerSheet), installed by the painters' class
        // initialisation: 40 x 40 frames at scale 2, 20 x 20 at scale 1.
        public static SpriteSheet IconSheet;
        // The strip's left arrow height (ListMenu.arrowImages [0][2]) plus 8 at scale 2, 4 at
        // scale 1 (its arrowSize): it sizes the confirm region.
        public static int ArrowBarHeight;
        // When true the paint first darkens the whole screen; every layout sets it to true.
        public static bool dimBackground = true;
        // Tests watch the box's shows and mode changes through it (one line each); null in the game.
        internal static Action<string> Observer;

        // The text broken into lines by the layout.
        public ObjectList lines = new ObjectList();
        public string text = "";
        public int width, height, x, y;
        // 0 a normal message, else a waiting one with the spinner.
        public int mode;
        // 0 to 15; the spinner shows frame spinnerFrame / 2.
        public int spinnerFrame;
        // GameController.NowSeconds when SetMode last ran.
        public long modeSince;
        // Tenths of a second: the last layout with no open dialog and no command.
        public long shownAt;
        public long timeoutStart = -1, timeoutLength = -1;

        // Tests: the buttons shown, left to right.
        internal SoftCommand[] Commands
        {
            get
            {
                System.Collections.Generic.List<SoftCommand> shown = new System.Collections.Generic.List<SoftCommand>();
                foreach (SoftCommand command in new SoftCommand[] { LeftCommand, MiddleCommand, RightCommand })
                    if (command != null)
                        shown.Add(command);
                return shown.ToArray();
            }
        }

        // The centre command alone (null: no button). Rule A; without a command at most 500.
        // The dialog's own show does nothing: the shows below, with their texts and commands, make
        // the box the open dialog.
        public override void Show() { }

        public void Show(string text, SoftCommand command)
        {
            Observe("MessageBox.Show '" + text + "'");
            if (PassToOverlay(text, null, command, null))
                return;
            Present(RuleA(), text, null, command, null);
            if (command == null && width > 500)
                width = 500;
            Finish();
        }

        // A left and a right button. Rule A.
        public void ShowWithOptions(string text, SoftCommand left, SoftCommand right)
        {
            Observe("MessageBox.ShowWithOptions '" + text + "'");
            if (PassToOverlay(text, left, null, right))
                return;
            Present(RuleA(), text, left, null, right);
            Finish();
        }

        // Three buttons. Rule B.
        public void ShowWithThreeCommands(string text, SoftCommand left, SoftCommand centre, SoftCommand right)
        {
            Observe("MessageBox.ShowWithThreeCommands '" + text + "'");
            if (PassToOverlay(text, left, centre, right))
                return;
            Present(Math.Min(GameController.ScreenWidth - 60 * UiComponent.Unit, 350 * UiComponent.Unit), text, left, centre, right);
            Finish();
        }

        public void SetMode(int mode)
        {
            Observe("MessageBox.SetMode " + mode);
            this.mode = mode;
            modeSince = GameController.NowSeconds();
        }

        // Records a length in tenths of a second from now; nothing acts on it yet.
        public void SetTimeout(int tenths)
        {
            Observe("MessageBox.SetTimeout " + tenths);
            timeoutLength = tenths;
            timeoutStart = GameController.NowMillis() / 100;
        }

        static int RuleA()
        {
            return Math.Min(GameController.ScreenWidth - 100 * UiComponent.Unit, 300 * UiComponent.Unit);
        }

        static void Observe(string line)
        {
            if (Observer != null)
                Observer(line);
        }

        // The popup menu closes first; with the overlay on, its box takes the message.
        bool PassToOverlay(string text, SoftCommand left, SoftCommand centre, SoftCommand right)
        {
            PopupMenu popup = GameController.PopupMenu;
            if (popup != null && (popup.IsOpen || popup.IsSliding))
                popup.Close();
            if (!OverlayScreen.IsActive)
                return false;
            OverlayMessageBox overlay = OverlayScreen.HallMessageBox;
            if (overlay == null)
            {
                // The painter that makes it has not run (or released it): the message is lost
                // rather than shown in the look the overlay does not use.
                MirelEngine.Debug.LogWarning("MessageBox: the overlay has no message box; '" + text + "' is not shown");
                return true;
            }
            overlay.SetMessage(text, left, centre, right);
            GameController.ActiveDialog = overlay;
            return true;
        }

        void Present(int width, string text, SoftCommand left, SoftCommand centre, SoftCommand right)
        {
            mode = 0;
            this.width = width;
            this.text = text ?? "";
            timeoutStart = timeoutLength = -1;
            LeftCommand = left;
            MiddleCommand = centre;
            RightCommand = right;
        }

        void Finish()
        {
            Layout();
            GameController.ActiveDialog = this;
        }

        // Lines, size, position and the buttons' centres; also after a screen size change. A box
        // laid out before the controller made its fonts keeps its text on one line of height 0.
        public void Layout()
        {
            int s = UiComponent.Unit;
            if (GameController.ActiveDialog == null && LeftCommand == null && MiddleCommand == null && RightCommand == null)
                shownAt = GameController.NowMillis() / 100;
            dimBackground = true;
            if (text == GameTexts.WaitingText)
                width = GameController.CenterX;
            UiFont font = GameController.Font10;
            if (font != null)
            {
                lines = font.WrapText(text, width - width / 3);
            }
            else
            {
                lines = new ObjectList();
                lines.Add(text);
            }
            int lineHeight = font != null ? font.LineHeight() : 0;
            int buttonHeight = UiComponent.CommandBarHeight;
            height = buttonHeight / 2 + 10 + lines.Count() * lineHeight + 30 * s;
            x = GameController.CenterX - width / 2;
            y = GameController.FullHeight / 2 - height / 2;
            int bw = ScreenBase.softButtonWidth, mid = x + width / 2, by = y + height - buttonHeight / 2;
            if (LeftCommand != null && RightCommand != null && MiddleCommand == null)
            {
                Place(LeftCommand, mid - bw / 2 - 10 * s, by);
                Place(RightCommand, mid + bw / 2 + 10 * s, by);
            }
            else if (LeftCommand != null && RightCommand != null)
            {
                Place(LeftCommand, mid - bw - 20, by);
                Place(RightCommand, mid + bw + 20, by);
                Place(MiddleCommand, GameController.CenterX, by);
            }
            else if (LeftCommand == null && RightCommand == null && MiddleCommand != null)
            {
                Place(MiddleCommand, GameController.CenterX, by);
            }
        }

        // A button's place is its top middle (where DrawCommandButton draws it from): with the
        // layout's by, half a button height above the box's bottom, each button stands across
        // the box's lower edge, below the text.
        static void Place(SoftCommand command, int cx, int cy)
        {
            command.OptionA = cx;
            command.OptionB = cy;
        }

        // Dim, box, spinner, lines, buttons. A waiting message stays invisible for 400 ms.
        public override void Paint(DrawSurface surface)
        {
            GameController.BeginScreenDraw(surface);
            if (mode != 0 && GameController.NowMillis() / 100 - shownAt < 4)
                return;
            IUiPainter painter = GameController.Painter;
            if (dimBackground)
                DrawDimOverlay(surface);
            painter.DrawPanel(surface, x, y, width, height, 0, 0, 1, -1);
            int s = UiComponent.Unit;
            UiFont font = GameController.Font10;
            int lh = font != null ? font.LineHeight() : 0, n = lines.Count();
            int buttonHeight = UiComponent.CommandBarHeight;
            bool anyCommand = LeftCommand != null || MiddleCommand != null || RightCommand != null;
            int t = anyCommand ? y + 4 * s + ((height - 4 * s) - buttonHeight / 2) / 2 - lh * n / 2 - 2 * s
                               : y + 4 * s + (height - 4 * s) / 2 - lh * n / 2 - 2 * s;
            if (mode != 0 && n > 0)
            {
                if (IconSheet != null && font != null)
                {
                    int mid = x + width / 2;
                    IconSheet.DrawFrame(spinnerFrame / 2, mid - font.MeasureString((string)lines.Get(0)) / 2 - 30 * s, t + lh / 2, 0,
                                        DrawSurface.HCenter | DrawSurface.VCenter, surface);
                }
                t -= 4;
            }
            if (font != null)
                for (int i = 0; i < n; i++)
                    font.DrawString(surface, (string)lines.Get(i), GameController.CenterX, t + i * lh, TextAlign.Centre);
            base.Paint(surface);
        }

        // The buttons, the spinner and its 30 seconds, the confirm region, the buttons again.
        public override void ProcessInput()
        {
            base.ProcessInput();
            if (mode != 0)
            {
                spinnerFrame++;
                if (spinnerFrame >= 16)
                    spinnerFrame = 0;
                if (GameController.NowSeconds() - modeSince > 30)
                {
                    mode = 0;
                    string joined = "";
                    for (int i = 0; i < lines.Count(); i++)
                        joined += (string)lines.Get(i) + TimeoutSeparator;
                    GameController.ShowMessageWithId(joined, -2);
                }
            }
            if (GameController.PointerPressed && mode == 0)
            {
                UiFont font = GameController.Font10;
                int lh = font != null ? font.LineHeight() : 0;
                int a = ArrowBarHeight;
                int d = GameController.ResourceSet == 2 ? 0 : lh / 2;
                int e = GameController.ResourceSet == 1 ? -7 : GameController.ResourceSet == 0 ? -3 : 0;
                if (GameController.HitTestIfPressed(GameController.CenterX - a, y + height + d - a - 15 * UiComponent.Unit + 5 + e, 2 * a, a))
                {
                    SoftCommand centre = MiddleCommand;
                    GameController.HideMessageBox();
                    HandleCommand(centre);
                    GameController.PointerReleased = false;
                }
            }
            base.ProcessInput();
        }

        // Half-transparent black over the whole screen (a 1 x 1 picture made once, stretched).
        static GameImage dimImage;

        // Also under the popup menu's strip.
        internal static void DrawDimOverlay(DrawSurface surface)
        {
            if (dimImage == null)
            {
                dimImage = GameImage.Create(1, 1);
                dimImage.texture.SetPixel(0, 0, new MirelEngine.Color(0f, 0f, 0f, 0.5f));
                dimImage.texture.Apply();
            }
            GameController.BeginFullScreenDraw(surface);
            surface.DrawImageStretched(dimImage, 0, 0, GameController.ScreenWidth, GameController.FullHeight);
            GameController.BeginScreenDraw(surface);
        }

        // -2 (a timed-out wait) asks the game screen's follow-up; -1 closes; others go to the
        // current screen.
        public override void OnCommand(int id)
        {
            if (id == -2)
            {
                GameScreen.GetInstance().ShowTimeoutChoice();
            }
            else if (id == -1)
            {
                mode = 0;
                GameController.ActiveDialog = null;
            }
            else if (GameController.CurrentScreen != null)
            {
                GameController.CurrentScreen.OnCommand(id);
            }
        }
    }
}
