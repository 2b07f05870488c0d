using Game.Areas;
using Game.Foundation;
using MirelEngine;

namespace Game.Screens
{
    // The screen on which the player picks the game's variant (0 or 1): two large buttons side by
    // side on white; the left one shows and picks variant 1, the right one variant 0. It also
    // owns the start-up flow that runs once at program start. One shared instance. The choice is
    // kept as option 4 of the options record (NoticeScreen.Values, written at once) and in
    // LoginScreen.variantChosen; it selects the painter's tile label set. Main thread only.
    public class VariantChoiceScreen : ScreenBase
    {
        // The pictures, under the asset folder prefix: the two buttons (frame v shows variant v,
        // 75 x 72 per scale unit) and the highlight under the pressed one.
        public const string ButtonSheetName = "Ui/VariantButtons";
        public const string HighlightName = "Ui/VariantHighlight";
        // Command ids: 50 chooses variant 0, 51 variant 1.
        public const int ChooseZeroCommand = 50;
        public const int ChooseOneCommand = 51;

        // Null until GetInstance.
        public static VariantChoiceScreen Instance;
        // The button under the finger: 0 the left one, 1 the right one, -1 none.
        public static int pressedChoice = -1;
        public static SpriteSheet buttonSheet;
        public static GameImage highlightImage;
        // The choice is on screen and waits for the player.
        public static bool choiceShown;

        // A touch that went down on one of the buttons is in progress.
        public bool pressed;

        public static VariantChoiceScreen GetInstance()
        {
            if (Instance == null)
                Instance = new VariantChoiceScreen();
            return Instance;
        }

        // The start-up flow, once from the start hook after the controller's relayout: the login
        // settings, then the choice (no variant chosen yet; it waits for the player) or the
        // login form, and on to the server list when the stored name and password are filled.
        public void StartUp()
        {
            LoginScreen login = LoginScreen.GetInstance();
            login.LoadSettings();
            NoticeScreen.GetInstance().LoadTable();
            if (!LoginScreen.variantChosen)
            {
                choiceShown = true;
                Show();
                Debug.Log("Start-up: the variant choice is shown");
                return;
            }
            Debug.Log("Start-up: variant " + NoticeScreen.GetInstance().Values[4] + " was chosen before");
            // The stored choice selects its tile labels as the choice itself does: a map tap
            // reads them.
            if (GameController.Painter != null)
                GameController.Painter.SelectLabelSet(NoticeScreen.GetInstance().Values[4] == 1);
            if (GameController.CurrentScreen != ServerSelectScreen.Instance || ServerSelectScreen.Instance == null)
            {
                login.Show();
                login.FocusNameField();
            }
            else
                login.ResetForm();
            GoOnToServers(login);
        }

        // With both login fields filled the server list follows (downloaded first when there is
        // no table); otherwise the name field takes the focus and the keyboard.
        static void GoOnToServers(LoginScreen login)
        {
            if (login.nameField.Text.Length == 0 || login.passwordField.Text.Length == 0)
            {
                login.nameField.SetFocus(true);
                login.nameField.SetFocusShowKeyboard(true);
                return;
            }
            if (GameSettings.ServerHosts == null)
                ServerSelectScreen.GetInstance().DownloadServerList();
            else
                ServerSelectScreen.GetInstance().Show();
        }

        // The two pictures of the current resource set; a missing one is logged by the loader
        // and left null, and the screen is drawn without it.
        public static void LoadImages()
        {
            int s = UiComponent.Unit;
            string prefix = Game.UI.GameTexts.GetAssetPrefix();
            GameImage buttons = GameImage.Load(prefix + ButtonSheetName);
            buttonSheet = buttons != null ? new SpriteSheet(buttons, 75 * s, 72 * s) : null;
            highlightImage = GameImage.Load(prefix + HighlightName);
        }

        // Records the variant (v true: variant 1), selects its tile labels and stores option 4.
        public void Choose(bool v)
        {
            LoginScreen.variantChosen = true;
            choiceShown = false;
            GameController.PointerPressed = false;
            GameController.Painter.SelectLabelSet(v);
            NoticeScreen notices = NoticeScreen.GetInstance();
            notices.Values[4] = v ? 1 : 0;
            // The volume stays as it is: the record is written with the current one.
            notices.SaveSelection(notices.Volume);
            Debug.Log("Variant " + (v ? 1 : 0) + " chosen");
            LoginScreen login = LoginScreen.GetInstance();
            login.Show();
            login.FocusNameField();
            login.ResetForm();
            buttonSheet = null;
            highlightImage = null;
            GoOnToServers(login);
        }

        public override void Show()
        {
            if (GameController.CurrentScreen == this)
                return;
            if (!LoginScreen.variantChosen)
                LoadImages();
            GameController.CurrentScreen = this;
        }

        public override void OnCommand(int id)
        {
            if (id == ChooseZeroCommand)
                Choose(false);
            else if (id == ChooseOneCommand)
                Choose(true);
        }

        // A press on a button arms it; sliding off disarms it, sliding back onto a button
        // before the release arms that one; the release chooses the armed button, or nothing
        // when the finger is on neither. No soft keys.
        public override void ProcessInput()
        {
            int s = UiComponent.Unit, cx = GameController.CenterX, cy = GameController.CenterY;
            int leftX = cx - 50 * s - 30 * s, rightX = cx + 50 * s - 30 * s, top = cy - 20 * s, size = 60 * s;
            if (GameController.PointerPressed)
            {
                if (GameController.HitTestIfPressed(leftX, top, size, size))
                {
                    pressedChoice = 0;
                    pressed = true;
                }
                if (GameController.HitTestIfPressed(rightX, top, size, size))
                {
                    pressedChoice = 1;
                    pressed = true;
                }
            }
            if (!pressed)
                return;
            if (GameController.PointerHeld)
            {
                // The touch stays tracked while off both buttons, so that sliding back on
                // counts; only the armed button is cleared.
                if (GameController.HitTestIfPressed(leftX, top, size, size))
                    pressedChoice = 0;
                else if (GameController.HitTestIfPressed(rightX, top, size, size))
                    pressedChoice = 1;
                else
                    pressedChoice = -1;
            }
            else if (GameController.PointerReleased)
            {
                if (pressedChoice == 0)
                    Choose(true);
                else if (pressedChoice == 1)
                    Choose(false);
                pressed = false;
                pressedChoice = -1;
            }
        }

        // White, then the highlight under the pressed button and the two buttons; no soft keys.
        public override void Paint(DrawSurface surface)
        {
            int s = UiComponent.Unit, cx = GameController.CenterX, cy = GameController.CenterY;
            surface.SetColor(0xFFFFFF);
            surface.FillRect(0, 0, (int)ScreenScaler.Width, (int)ScreenScaler.Height);
            if (!choiceShown)
                return;
            if (pressedChoice != -1 && highlightImage != null)
                surface.DrawImage(highlightImage, cx - 50 * s + 100 * s * pressedChoice, cy + 40 * s, DrawSurface.HCenter | DrawSurface.VCenter);
            if (buttonSheet != null)
            {
                buttonSheet.DrawFrame(1, cx - 50 * s, cy, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
                buttonSheet.DrawFrame(0, cx + 50 * s, cy, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
            }
        }

        public override void Update() { }

        // Tests: forgets the shared screen and the statics.
        internal static void ResetForTests()
        {
            Instance = null;
            pressedChoice = -1;
            buttonSheet = null;
            highlightImage = null;
            choiceShown = false;
        }
    }
}
