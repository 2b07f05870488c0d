using System;
using System.Threading;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The login form: the player name and password fields and the remember box in a framed form
    // over the live map 26, with a logo that slides to its place, the login command (on to the
    // server list), the code command and the slide-in menu. Owns the login settings record kept
    // in the preferences between runs; the remembered password is kept in the platform's secure
    // credential storage, never in the record (field 6 is always written empty). One shared
    // instance; main thread only.
    public class LoginScreen : ScreenBase
    {
        // Preference key of the settings record; the password is stored under it in the
        // credential store.
        public const string RecordKey = "LoginSettings";
        // The record deleted while no variant is chosen: the options record holding the variant.
        public const string SecondRecordKey = NoticeScreen.OptionsRecordKey;
        // The client version text (the one the login request carries).
        public const string VersionText = NetTexts.ClientText;
        // Default of serverText until the server sends its own.
        public const string DefaultServerText = "server";
        // The two logo pictures under the asset prefix: the first for provider 6.
        public const string LogoName = "Ui/LoginLogo";
        public const string LogoNameAlt = "Ui/LoginLogoAlt";
        // The map behind the form and the camera's start.
        public const int FormMap = 26;
        public const float CameraStart = 100.0f;

        public static LoginScreen Instance;
        // 1 plus the string hashes of the command labels (ScreenMath.SumListValues); kept in the
        // record.
        public static int Checksum;
        // False: the next start-up offers the variant choice before the login form.
        public static bool variantChosen;

        public TextField nameField, passwordField;
        public SoftCommand loginCommand, codeCommand;
        public string serverText = DefaultServerText;
        // Written and read by the game network's handlers.
        public string ExtraText = "";
        public bool rememberPassword = true;
        public int logoY, logoTargetY;
        public int formX, formY, formWidth, formHeight;
        public int checkBoxX, checkBoxY;
        // The form's geometry as the painter's three-field form layout writes it: fields 0 and 1
        // are the name and password fields, the third place is not used, the button point is the
        // check box.
        public readonly KeyboardFormScreen form = new KeyboardFormScreen();
        public bool openMenuPending;
        public long lastActionTime;
        // The form's commands, whose labels give the checksum.
        public ObjectList Commands = new ObjectList();
        // The form takes typed input (the controller's key routing asks).
        public bool InputFlag;

        public static LoginScreen GetInstance()
        {
            if (Instance == null)
                Instance = new LoginScreen();
            return Instance;
        }

        LoginScreen()
        {
            rememberPassword = true;
            serverText = DefaultServerText;
            ExtraText = "";
            nameField = new TextField("", this, new LoginFieldAction());
            passwordField = new TextField("", this, new LoginFieldAction());
            foreach (TextField field in new TextField[] { nameField, passwordField })
            {
                field.UnfocusOnOutsideTouch = false;
                field.KeyboardEntry = true;
            }
            form.fields[0] = nameField;
            form.fields[1] = passwordField;
            Relayout();
            nameField.SetFocus(true);
            nameField.InputMode = TextField.ModeAlphanumeric;
            passwordField.InputMode = TextField.ModePassword;
        }

        // The player name as typed (the game network reads it for the player's record).
        public string FirstFieldText
        {
            get { return nameField.Text; }
            set { nameField.SetText(value ?? ""); }
        }

        // ---- Screen protocol -----------------------------------------------------------------

        public override void Show()
        {
            ResetForm();
            CreateCommands();
            GameController.Painter.LoadScreenImages();
            GameSettings.Player = new GameCharacter();
            GameController.CurrentScreen = this;
        }

        public void ResetForm()
        {
            OverlayScreen.IsActive = false;
            World.lastRequestCode = -1;
            lastActionTime = GameController.NowMillis();
            LoadLogo();
            logoY = -50;
            World world = GameController.World;
            if (world != null)
            {
                world.LoadMap(FormMap, true);
                GameCharacter player = GameSettings.Player;
                if (player != null)
                    player.x = player.targetX = (World.mapWidth * 24) / 2 + 30;
                MapCamera camera = MapCamera.GetInstance();
                camera.x = camera.targetX = CameraStart;
                Debug.Log("Login form over map " + (World.mapId + 1));
            }
            FocusNameField();
        }

        public static void LoadLogo()
        {
            formImage = GameImage.Load(GameTexts.GetAssetPrefix() + (GameSettings.ProviderId == 6 ? LogoName : LogoNameAlt));
        }

        public void CreateCommands()
        {
            int w = softButtonWidth, s = Unit;
            int y = formY + formHeight - CommandBarHeight / 2;
            loginCommand = SoftCommand.CreateWithOptions(LoginTexts.Login, 1, formX + w / 2 + 30 * s, y);
            codeCommand = SoftCommand.CreateWithOptions(LoginTexts.Code, 4, formX + formWidth - w / 2 - 30 * s, y);
            Commands.Clear();
            Commands.Add(loginCommand);
            Commands.Add(codeCommand);
        }

        // Also called by the controller when the screen size changes.
        public void Relayout()
        {
            if (GameController.Painter != null)
                LayoutForm();
            logoTargetY = logoY = formY / 2;
            Debug.Log("Login form at " + formX + " " + formY + " " + formWidth + " " + formHeight + (iPhoneKeyboard.visible ? " above the keyboard" : ""));
            if (GameController.World != null)
                MapCamera.GetInstance().Update();
            if (iPhoneKeyboard.visible)
                logoTargetY = formY - 100;
            if (GameController.CurrentScreen == this && openMenuPending)
            {
                OpenMenu();
                openMenuPending = false;
            }
        }

        // The form box, its two fields and the check box from the painter's form layout. Above
        // the on-screen keyboard the room may be lower than the form: the whole form then moves
        // down until its top stays on the screen, with the name field below the offline line
        // drawn at the top.
        void LayoutForm()
        {
            GameController.Painter.LayoutFormDialog(form);
            int lowest = GameController.StatusTextY - 10 - UiComponent.LayoutValueA +
                         (GameController.Font2 != null && GameController.Font2.font != null ? GameController.Font2.LineHeight() : 0);
            int shift = form.y < lowest ? System.Math.Max(lowest, 0) - form.y : 0;
            formX = form.x;
            formY = form.y + shift;
            formWidth = form.width;
            formHeight = form.height;
            nameField.Y += shift;
            passwordField.Y += shift;
            checkBoxX = form.buttonX;
            checkBoxY = form.buttonY + shift;
        }

        public void FocusNameField()
        {
            nameField.SetFocus(true);
            passwordField.SetFocus(false);
        }

        // The server's message -52: the new server text, saved at once.
        public void SetServerText(string text)
        {
            serverText = text ?? "";
            SaveSettings();
        }

        public void OnCmdM52(string text)
        {
            SetServerText(text);
        }

        // ---- Login ---------------------------------------------------------------------------

        // The login command and the fields' action: nothing without a name (blanks do not
        // count); without a password the password field takes the focus and the keyboard.
        public void TryLogin()
        {
            string name = nameField.Text.ToLower().Trim();
            if (name.Length == 0)
                return;
            if (passwordField.Text.Length == 0)
            {
                nameField.SetFocus(false);
                passwordField.SetFocusShowKeyboard(true);
                return;
            }
            if (GameSettings.ServerHosts == null)
                ServerSelectScreen.GetInstance().DownloadServerList();
            else
                ServerSelectScreen.GetInstance().Show();
        }

        // The string hash of the class library: h * 31 + c over the UTF-16 units, 32 bits.
        public static int TextHash(string text)
        {
            int h = 0;
            unchecked
            {
                foreach (char c in text ?? "")
                    h = h * 31 + c;
            }
            return h;
        }

        // Saves the settings, connects and sends -52 (the server text's hash) and -2 (the name
        // lower-cased with its blanks, the password as typed, the version text).
        public void ConnectAndLogin()
        {
            if (nameField.Text.Length == 0 || passwordField.Text.Length == 0)
                return;
            SaveSettings();
            GameController.StartConnection();
            GameRequests requests = GameRequests.GetInstance();
            requests.SendCmdM52(TextHash(serverText));
            requests.SendCmdM2(nameField.Text.ToLower(), passwordField.Text, VersionText);
            GameController.ShowLoading();
            MessageBox.dimBackground = false;
        }

        public void ConfirmAndSend(string text)
        {
            ConfirmedSendAction action = new ConfirmedSendAction(text);
            if (NoticeScreen.GetInstance().Values[4] == 0)
                GameController.MessageBox.ShowWithOptions(LoginTexts.ConfirmSend, new SoftCommand(LoginTexts.Yes, action),
                                                          SoftCommand.CreateWithId(LoginTexts.No, 50));
            else
                action.Run();
        }

        // ---- Settings record -----------------------------------------------------------------

        // Writes the record (fields 5 and 6 only with the remember box on; field 6 always empty)
        // and keeps the password in the credential store, or removes it there. A failure is
        // logged and nothing is saved.
        public void SaveSettings()
        {
            try
            {
                RecordWriter w = new RecordWriter();
                w.WriteString(VersionText);
                w.WriteByte(scrollOffset & 0xFF);
                w.WriteString(serverText);
                w.WriteBool(rememberPassword);
                if (rememberPassword)
                {
                    w.WriteString(nameField.Text);
                    w.WriteString("");
                }
                w.WriteInt(Checksum);
                w.WriteBool(variantChosen);
                w.WriteByte(ServerSelectScreen.selectedServer & 0xFF);
                LocalStore.Save(RecordKey, w.GetBytes());
                if (rememberPassword)
                    SecureCredentials.Save(RecordKey, passwordField.Text);
                else
                    SecureCredentials.Remove(RecordKey);
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // At start-up: reads the record back. No record: a first start, the variant counts as
        // chosen. A record that cannot be read is deleted; one of another version deletes every
        // stored record.
        public void LoadSettings()
        {
            DataStream record = GameDataCache.OpenStored(RecordKey);
            DebugLog.LogValue("Login settings " + (record == null ? "not stored" : "stored"));
            if (record == null)
            {
                variantChosen = true;
                return;
            }
            string version = VersionText;
            try
            {
                version = record.ReadString();
                scrollOffset = record.ReadUnsignedByte();
                serverText = record.ReadString();
                rememberPassword = record.ReadBool();
                if (rememberPassword)
                {
                    nameField.SetText(record.ReadString());
                    string oldPassword = record.ReadString();
                    // A record written before the password moved to the credential store holds
                    // it here; it is taken, and the next save moves it.
                    string password = oldPassword.Length > 0 ? oldPassword : SecureCredentials.Load(RecordKey);
                    passwordField.SetText(password ?? "");
                }
                Checksum = record.ReadInt();
                variantChosen = record.ReadBool();
                ServerSelectScreen.selectedServer = record.ReadUnsignedByte();
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                Debug.LogError("The login settings cannot be read (" + failure.GetType().Name + "); they are deleted");
                DeleteRecord(RecordKey);
            }
            if (!variantChosen)
                DeleteRecord(SecondRecordKey);
            if (version != VersionText)
            {
                Debug.LogWarning("The login settings are of another version; every stored record is deleted");
                GameDataCache.DeleteAllStored();
            }
            passwordField.SetFocusShowKeyboard(true);
            nameField.SetFocusShowKeyboard(true);
            if (TextField.Keyboard != null)
            {
                TextField.Keyboard.active = false;
                TextField.Keyboard = null;
            }
        }

        static void DeleteRecord(string key)
        {
            try
            {
                PlayerPrefs.DeleteKey(key);
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                Debug.LogError("The stored record " + key + " could not be deleted: " + failure.Message);
            }
        }

        // ---- Frame ---------------------------------------------------------------------------

        static bool MenuClosed()
        {
            return GameController.PopupMenu == null || GameController.PopupMenu.OpenFlag == 0;
        }

        public override void Update()
        {
            if (GameController.CurrentScreen == this && MenuClosed())
            {
                nameField.Update();
                passwordField.Update();
            }
            if (logoY != logoTargetY)
                logoY += (logoTargetY - logoY) >> 1;
            MiddleCommand = loginCommand;
            RightCommand = codeCommand;
            if (GameController.World != null)
                GameController.World.Update();
        }

        public override void ProcessInput()
        {
            if (GameController.PointerPressed)
            {
                int labelWidth = GameController.Font0 != null ? GameController.Font0.MeasureString(LoginTexts.Remember) : 0;
                if (GameController.HitTestIfPressed(checkBoxX - 10, checkBoxY, labelWidth + 70, 35 * Unit))
                {
                    rememberPassword = !rememberPassword;
                    GameController.PointerPressed = false;
                }
            }
            base.ProcessInput();
        }

        public override void KeyPressed(int key)
        {
            if (nameField.Focused)
                nameField.KeyPressed(key);
            else if (passwordField.Focused)
                passwordField.KeyPressed(key);
        }

        public override void OnCommand(int id)
        {
            switch (id)
            {
                case 1: TryLogin(); break;
                case 2: rememberPassword = !rememberPassword; break;
                case 4: KeyboardInput.Open(LoginTexts.CodePrompt, KeyboardInput.ModeNumeric, "", new CodeEntryListener()); break;
                case 50: GameController.ShowMessage(LoginTexts.SendCancelled); break;
                case 54: SaveSettings(); break;
                // The text of the controller's prompt dialog, sent when not empty.
                case 100:
                {
                    string text = GameController.TextEntryDialog != null ? GameController.TextEntryDialog.GetText() : "";
                    if (!string.IsNullOrEmpty(text))
                        ConfirmAndSend(text);
                    break;
                }
                case 55:
                    variantChosen = false;
                    SaveSettings();
                    DeleteRecord(SecondRecordKey);
                    Application.Quit();
                    break;
            }
        }

        // The slide-in menu's codes; the server list uses them too.
        public override void OnMenuItem(int code)
        {
            switch (code)
            {
                case 2: GameController.ShowMessageWithChoice(LoginTexts.SaveQuestion, 54); break;
                case 3: GameController.ShowMessageWithId(LoginTexts.QuitQuestion, 55); break;
                case 4: KeyboardInput.Open(LoginTexts.CodePrompt, KeyboardInput.ModePlain, "", new MenuCodeListener(this)); break;
                case 5: NoticeScreen.GetInstance().Show(); break;
                case 6: GameSettings.OpenUrl(LoginTexts.HelpLink + GameSettings.ProviderId); break;
                case 7:
                    GameSettings.OpenUrl(LoginTexts.SupportLink + GameSettings.ProviderId + LoginTexts.SupportLinkSeparator + GameSettings.Agent);
                    break;
                case 9:
                    GameController.ShowMessage(LoginTexts.ResetDone + LoginTexts.Reset);
                    GameDataCache.DeleteAllStored();
                    break;
            }
        }

        public override void Refresh()
        {
            GameController.ShowMessageWithChoice(LoginTexts.SaveQuestion, 54);
        }

        static void DropKeyboard()
        {
            GameController.PointerReleased = false;
            if (TextField.Keyboard != null)
                TextField.Keyboard.active = false;
            TextField.Keyboard = null;
        }

        public override void DismissKeyboard()
        {
            if (iPhoneKeyboard.visible)
            {
                DropKeyboard();
                openMenuPending = true;
            }
            NoticeScreen.GetInstance().Show();
        }

        // The slide-in menu: the account entry (only over the server list), code, notices, reset.
        public override void OpenMenu()
        {
            if (iPhoneKeyboard.visible)
            {
                GameController.KeyboardRelayoutPending = false;
                DropKeyboard();
                openMenuPending = true;
            }
            ObjectList entries = new ObjectList();
            if (GameController.CurrentScreen == ServerSelectScreen.Instance && ServerSelectScreen.Instance != null)
                entries.Add(SoftCommand.CreateWithId(LoginTexts.Account + LoginTexts.AccountSeparator + nameField.Text, 10));
            entries.Add(SoftCommand.CreateWithId(LoginTexts.CodeMenu, 4));
            entries.Add(SoftCommand.CreateWithId(LoginTexts.Notice, 5));
            entries.Add(SoftCommand.CreateWithId(LoginTexts.Reset, 9));
            if (GameController.PopupMenu != null)
                GameController.PopupMenu.Open(entries, 3, null);
        }

        // ---- Drawing -------------------------------------------------------------------------

        // The map behind, zoomed about the top-left corner.
        public override void PaintContent(DrawSurface g)
        {
            PaintMapBehind(g);
        }

        public static void PaintMapBehind(DrawSurface g)
        {
            World world = GameController.World;
            if (world == null)
                return;
            float z = Zoom;
            Matrix4x4 before = GUI.matrix;
            GUIUtility.ScaleAroundPivot(new Vector2(z, z), Vector2.zero);
            world.PaintMap(g);
            world.PaintObjects(g);
            GUI.matrix = before;
        }

        public override void Paint(DrawSurface g)
        {
            PaintContent(g);
            GameController.BeginScreenDraw(g);
            if (GameController.CurrentScreen == this && GameController.ActiveDialog == null)
                PaintForm(g);
            GameController.BeginScreenDraw(g);
            PaintLogo(g);
            base.Paint(g);
        }

        public void PaintLogo(DrawSurface g)
        {
            if (!iPhoneKeyboard.visible && formImage != null)
                g.DrawImage(formImage, GameController.CenterX, logoY, DrawSurface.HCenter | DrawSurface.VCenter);
        }

        void PaintForm(DrawSurface g)
        {
            int s = Unit;
            UiFont font = GameController.Font10;
            GameController.Painter.DrawPanel(g, formX, formY, formWidth, formHeight, 1, -1, 1, -1);
            g.SetClip(formX + 4, formY + 4, formWidth - 8, formHeight - 8);
            nameField.Paint(g);
            g.SetClip(formX + 4, formY + 4, formWidth - 8, formHeight - 8);
            if (font != null)
            {
                int w = font.MeasureString(LoginTexts.NameLabel + LoginTexts.LabelSeparator);
                int room = nameField.X - formX;
                int offset = w < room ? (room - w) / 2 : room - w - 5;
                int line = font.LineHeight();
                font.DrawString(g, LoginTexts.NameLabel + LoginTexts.LabelSeparator, formX + offset, nameField.Y + nameField.Height / 2 - line / 2 - 2 * s, TextAlign.Left);
                font.DrawString(g, LoginTexts.PasswordLabel + LoginTexts.LabelSeparator, formX + offset,
                                passwordField.Y + nameField.Height / 2 - line / 2 - 2 * s, TextAlign.Left);
            }
            GameController.Painter.DrawCheckLabel(g, checkBoxX, checkBoxY, LoginTexts.Remember, rememberPassword);
            passwordField.Paint(g);
        }

        // Tests: forgets the shared screen and the statics.
        internal static void ResetForTests()
        {
            Instance = null;
            Checksum = 0;
            variantChosen = false;
        }
    }
}
