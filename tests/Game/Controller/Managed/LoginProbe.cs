using System;
using System.Collections.Generic;
using System.Reflection;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The login form, the server list and the text field on the host level's controller (320 x
    // 240, scale 1): each entry starts from fresh screens (ControllerProbe.Reset first), no
    // stored settings and no stored password, and the shared request builders over a recorder,
    // so that what the screens send is read back as "<command> <body hex>" lines.
    public static class LoginProbe
    {
        sealed class Recorder : INetTransport
        {
            public readonly List<NetMessage> sent = new List<NetMessage>();
            public bool IsConnected() { return false; }
            public void SetListener(NetListener l) { }
            public void Connect(string host, int port) { }
            public void Send(NetMessage message) { sent.Add(message); }
            public void Disconnect() { }
        }

        static Recorder recorder;

        // The settings the cases change, put back afterwards.
        sealed class SavedSettings
        {
            readonly string[][][] hosts = GameSettings.ServerHosts, texts = GameSettings.ServerTexts;
            readonly int[][][] ports = GameSettings.ServerPorts;
            readonly bool fixedServer = GameSettings.UseFixedServer;
            readonly string fixedHost = GameSettings.FixedHost;
            readonly int fixedPort = GameSettings.FixedPort;
            readonly GameCharacter player = GameSettings.Player;
            readonly ScreenBase current = GameController.CurrentScreen;
            readonly Game.Screens.MessageBox box = GameController.MessageBox;

            public void Restore()
            {
                GameSettings.ServerHosts = hosts;
                GameSettings.ServerTexts = texts;
                GameSettings.ServerPorts = ports;
                GameSettings.UseFixedServer = fixedServer;
                GameSettings.FixedHost = fixedHost;
                GameSettings.FixedPort = fixedPort;
                GameSettings.Player = player;
                GameController.CurrentScreen = current;
                GameController.MessageBox = box;
                GameController.ActiveDialog = null;
            }
        }

        static SavedSettings saved;

        static void SetRequests(GameRequests requests)
        {
            typeof(GameRequests).GetField("instance", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, requests);
        }

        public static void Fresh()
        {
            TransportProbe.NameMainThread();
            NetTransport.GetInstance().Disconnect();
            NetTransport.GetInstance().SendQueue.Clear();
            if (saved == null)
                saved = new SavedSettings();
            GameSettings.ServerHosts = new string[][][] { new string[][] { new string[] { GameSettings.DefaultHost } } };
            GameSettings.ServerPorts = new int[][][] { new int[][] { new int[] { GameSettings.DefaultPort } } };
            GameSettings.ServerTexts = new string[][][] { new string[][] { new string[] { "Servers", "Game server" } } };
            GameSettings.UseFixedServer = true;
            GameSettings.FixedPort = 1;
            LoginScreen.ResetForTests();
            ServerSelectScreen.ResetForTests();
            VariantChoiceScreen.ResetForTests();
            TextField.Shared = null;
            TextField.Keyboard = null;
            PlayerPrefs.DeleteKey(LoginScreen.RecordKey);
            SecureCredentials.Remove(LoginScreen.RecordKey);
            NoticeScreen.GetInstance().Values[4] = 0;
            GameController.MessageBox = new Game.Screens.MessageBox();
            GameController.ActiveDialog = null;
            recorder = new Recorder();
            SetRequests(new GameRequests(recorder));
            DropDownload();
        }

        // Forgets a download a case left pending (its listener is never called).
        static void DropDownload()
        {
            FieldInfo pending = typeof(WebDownload).GetField("pending", BindingFlags.NonPublic | BindingFlags.Static);
            WWW www = (WWW)pending.GetValue(null);
            if (www != null)
                www.Dispose();
            pending.SetValue(null, null);
            typeof(WebDownload).GetField("listener", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, null);
        }

        public static void Restore()
        {
            DropDownload();
            SetRequests(null);
            if (saved != null)
                saved.Restore();
            saved = null;
            LoginScreen.ResetForTests();
            ServerSelectScreen.ResetForTests();
            TextField.Shared = null;
            TextField.Keyboard = null;
        }

        static string Hex(sbyte[] bytes)
        {
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            foreach (sbyte b in bytes)
                text.Append((b & 0xFF).ToString("X2"));
            return text.ToString();
        }

        // The login commands sent, "<command> <body hex>", without the login sequence.
        static string Sent()
        {
            List<string> lines = new List<string>();
            foreach (NetMessage message in recorder.sent)
                if (message.Command == -52 || message.Command == -2)
                    lines.Add(message.Command + " " + Hex(message.GetBodyBytes()));
            return lines.Count == 0 ? "nothing" : string.Join(" | ", lines.ToArray());
        }

        static string Current()
        {
            ScreenBase screen = GameController.CurrentScreen;
            if (screen == null)
                return "none";
            if (screen == LoginScreen.Instance)
                return "login";
            if (screen == ServerSelectScreen.Instance)
                return "servers";
            if (screen == VariantChoiceScreen.Instance)
                return "choice";
            return "other";
        }

        // ---- Text field ----------------------------------------------------------------------

        static TextField NewField(int mode, ScreenBase owner)
        {
            TextField field = new TextField("title", owner, null);
            field.X = 10;
            field.Y = 10;
            field.Width = 200;
            field.Height = 30;
            field.InputMode = mode;
            return field;
        }

        static void Type(TextField field, string keys)
        {
            foreach (char c in keys)
                field.KeyPressed(c);
        }

        static string Describe(TextField field)
        {
            return "text '" + field.Text + "' masked '" + field.MaskedText + "' cursor " + field.Cursor;
        }

        // A password field 100 wide holding `length` typed characters: {its scroll, the scroll
        // by the measured width of the masked text (the width it is drawn with), the scroll the
        // width table would give}, each (width - 12) - w(text), at most 0 and at least
        // -(w(text) - (width - 12)).
        public static int[] MaskedScroll(int length)
        {
            Fresh();
            ScreenBase owner = new ScreenBase();
            GameController.CurrentScreen = owner;
            try
            {
                TextField field = NewField(TextField.ModePassword, owner);
                field.Width = 100;
                Type(field, new string('a', length));
                UiFont font = GameController.Font3;
                int measured = font.MeasureString(field.MaskedText), table = font.StringWidth(field.MaskedText);
                return new int[] { field.ScrollX, System.Math.Min(0, 88 - measured), System.Math.Min(0, 88 - table) };
            }
            finally
            {
                Restore();
            }
        }

        // One named case of the text field: what it holds afterwards.
        public static string Field(string name)
        {
            Fresh();
            ScreenBase owner = new ScreenBase();
            GameController.CurrentScreen = owner;
            try
            {
                switch (name)
                {
                    case "mask":
                    {
                        TextField field = NewField(TextField.ModePassword, owner);
                        Type(field, "ab1");
                        return Describe(field);
                    }
                    case "secure keyboard":
                    {
                        TextField field = NewField(TextField.ModePassword, owner);
                        field.SetFocusShowKeyboard(true);
                        return "keyboard " + (TextField.Keyboard != null ? "open" : "closed") + " visible " + iPhoneKeyboard.visible;
                    }
                    case "clear button":
                    {
                        TextField field = NewField(TextField.ModeNormal, owner);
                        field.SetFocusShowKeyboard(true);
                        Type(field, "abc");
                        string before = TextField.Keyboard.text;
                        // A press on the clear button: its 24 x scale pixels at the right end.
                        GameController.PointerPressed = true;
                        GameController.PointerHeld = true;
                        GameController.PointerX = field.X + field.Width - 10;
                        GameController.PointerY = field.Y + 15;
                        field.Update();
                        return "keyboard before '" + before + "' " + Describe(field) + " keyboard '" + TextField.Keyboard.text + "'";
                    }
                    case "soft bar press":
                    {
                        // A field over the lower half of the soft-key bar at the screen's foot:
                        // a press there, inside the field, neither focuses the unfocused field,
                        // nor does a press there outside it unfocus the focused one; the same
                        // presses just above that half do.
                        float height = ScreenScaler.Height, width = ScreenScaler.Width;
                        int bar = ScreenBase.softBarSize;
                        try
                        {
                            ScreenScaler.Width = 320;
                            ScreenScaler.Height = 240;
                            ScreenBase.softBarSize = 40;
                            TextField field = NewField(TextField.ModeNormal, owner);
                            field.Y = 200;
                            field.Height = 40;
                            TextField other = NewField(TextField.ModeNormal, owner);
                            other.SetFocus(true);
                            System.Text.StringBuilder text = new System.Text.StringBuilder();
                            foreach (int y in new int[] { 225, 215 })
                            {
                                field.SetFocus(false);
                                other.SetFocus(true);
                                GameController.PointerPressed = GameController.PointerHeld = true;
                                GameController.PointerX = 50;
                                GameController.PointerY = y;
                                field.Update();
                                other.Update();
                                text.Append("y ").Append(y).Append(": field ").Append(field.Focused).Append(" other ").Append(other.Focused).Append("; ");
                            }
                            if (TextField.Keyboard != null)
                                TextField.Keyboard.active = false;
                            TextField.Keyboard = null;
                            return text.ToString().TrimEnd();
                        }
                        finally
                        {
                            ScreenScaler.Height = height;
                            ScreenScaler.Width = width;
                            ScreenBase.softBarSize = bar;
                            GameController.PointerPressed = GameController.PointerHeld = false;
                        }
                    }
                    case "cursor and backspace":
                    {
                        TextField field = NewField(TextField.ModeNormal, owner);
                        Type(field, "abcd");
                        field.KeyPressed(14);
                        field.KeyPressed(14);
                        field.KeyPressed(-8);
                        return Describe(field);
                    }
                    case "cursor keys locked":
                    {
                        TextField field = NewField(TextField.ModeNormal, owner);
                        Type(field, "abcd");
                        field.CursorKeysLocked = true;
                        field.KeyPressed(14);
                        field.KeyPressed(14);
                        field.KeyPressed(15);
                        field.KeyPressed(8);
                        return Describe(field);
                    }
                    case "keep case off":
                    {
                        TextField field = NewField(TextField.ModeNormal, owner);
                        Type(field, "ABc");
                        field.KeepCase = false;
                        string before = field.Text;
                        DrawSurface surface = new DrawSurface();
                        surface.Recorder = new FlowRecording();
                        // Without the text fonts: their text would be GUI text outside the
                        // engine's GUI pass.
                        Game.Screens.UiFont font3 = GameController.Font3;
                        GameController.Font3 = new RecordingFont(3) { draw = false };
                        try
                        {
                            field.Paint(surface);
                        }
                        finally
                        {
                            GameController.Font3 = font3;
                        }
                        return "before '" + before + "' after '" + field.Text + "' shown '" + field.DisplayText + "'";
                    }
                    case "long text":
                    {
                        TextField field = NewField(TextField.ModeNormal, owner);
                        field.SetFocusShowKeyboard(true);
                        string long45 = new string('x', 45);
                        field.SetText(long45);
                        int set = field.Text.Length;
                        field.SetText("");
                        TextField.Keyboard.text = long45;
                        field.Update();
                        return "set " + set + " copied " + field.Text.Length;
                    }
                    case "filter":
                    {
                        List<string> lines = new List<string>();
                        foreach (int mode in new int[] { 0, 2, 3 })
                        {
                            TextField field = NewField(mode, owner);
                            Type(field, "a-b c.1@");
                            lines.Add(mode + ":" + field.Text);
                        }
                        return string.Join(" ", lines.ToArray());
                    }
                    case "max length":
                    {
                        TextField field = NewField(TextField.ModeNormal, owner);
                        Type(field, new string('y', 45));
                        return "length " + field.Text.Length + " cursor " + field.Cursor;
                    }
                }
                return "unknown case " + name;
            }
            finally
            {
                GameController.PointerPressed = GameController.PointerHeld = false;
                if (TextField.Keyboard != null)
                    TextField.Keyboard.active = false;
                Restore();
            }
        }

        // ---- Login form ----------------------------------------------------------------------

        // The login command with the two fields: the focus, the screen shown and what was sent
        // once a server is chosen.
        public static string TryLogin(string name, string password, string serverText)
        {
            Fresh();
            try
            {
                LoginScreen login = LoginScreen.GetInstance();
                login.serverText = serverText;
                GameController.CurrentScreen = login;
                login.nameField.SetText(name);
                login.passwordField.SetText(password);
                login.TryLogin();
                string shown = Current();
                if (GameController.CurrentScreen == ServerSelectScreen.Instance)
                    login.ConnectAndLogin();
                return "focus name " + login.nameField.Focused + " password " + login.passwordField.Focused + " shown " + shown + " sent " + Sent();
            }
            finally
            {
                Restore();
            }
        }

        // The logo's y from -50 towards 150, frame by frame.
        public static int[] Logo(int frames)
        {
            Fresh();
            World world = GameController.World;
            try
            {
                LoginScreen login = LoginScreen.GetInstance();
                GameController.World = null;
                GameController.CurrentScreen = new ScreenBase();
                login.logoY = -50;
                login.logoTargetY = 150;
                int[] ys = new int[frames];
                for (int i = 0; i < frames; i++)
                {
                    login.Update();
                    ys[i] = login.logoY;
                }
                return ys;
            }
            finally
            {
                GameController.World = world;
                Restore();
            }
        }

        // Saves with the remember box as given, then reads back: the record's fields as read in
        // record order, the stored password, and the fields after a new start's LoadSettings.
        public static string[] SaveAndLoad(bool remember, string oldPassword)
        {
            Fresh();
            try
            {
                LoginScreen login = LoginScreen.GetInstance();
                login.nameField.SetText("Ann");
                login.passwordField.SetText("secret9");
                login.rememberPassword = remember;
                LoginScreen.variantChosen = true;
                ServerSelectScreen.selectedServer = 3;
                if (oldPassword != null)
                {
                    // A record of the earlier form: the password in field 6.
                    RecordWriter old = new RecordWriter();
                    old.WriteString(LoginScreen.VersionText);
                    old.WriteByte(0);
                    old.WriteString("server");
                    old.WriteBool(true);
                    old.WriteString("Ann");
                    old.WriteString(oldPassword);
                    old.WriteInt(1);
                    old.WriteBool(true);
                    old.WriteByte(3);
                    LocalStore.Save(LoginScreen.RecordKey, old.GetBytes());
                    LoginScreen.ResetForTests();
                    login = LoginScreen.GetInstance();
                    login.LoadSettings();
                    string loaded = login.passwordField.Text;
                    login.SaveSettings();
                    List<string> moved = Fields();
                    moved.Insert(0, "loaded " + loaded);
                    return moved.ToArray();
                }
                login.SaveSettings();
                List<string> lines = Fields();
                string preference = PlayerPrefs.GetString(LoginScreen.RecordKey);
                lines.Add("record holds the password " + (preference.IndexOf(Hex(ByteConvert.ToSignedBytes(System.Text.Encoding.UTF8.GetBytes("secret9")))) >= 0));
                LoginScreen.ResetForTests();
                LoginScreen again = LoginScreen.GetInstance();
                again.LoadSettings();
                lines.Add("next start '" + again.nameField.Text + "' '" + again.passwordField.Text + "' server " + ServerSelectScreen.selectedServer);
                return lines.ToArray();
            }
            finally
            {
                Restore();
            }
        }

        // The stored record field by field, then the credential store's password.
        static List<string> Fields()
        {
            List<string> lines = new List<string>();
            DataStream r = GameDataCache.OpenStored(LoginScreen.RecordKey);
            lines.Add("version " + r.ReadString());
            lines.Add("offset " + r.ReadUnsignedByte());
            lines.Add("server text " + r.ReadString());
            bool remember = r.ReadBool();
            lines.Add("remember " + remember);
            if (remember)
            {
                lines.Add("name " + r.ReadString());
                lines.Add("field 6 '" + r.ReadString() + "'");
            }
            lines.Add("checksum " + r.ReadInt());
            lines.Add("variant chosen " + r.ReadBool());
            lines.Add("server " + r.ReadUnsignedByte());
            lines.Add(r.Available() == 0 ? "end" : "more bytes " + r.Available());
            lines.Add("credential " + (SecureCredentials.Load(LoginScreen.RecordKey) ?? "none"));
            return lines;
        }

        // Menu code 3, then the command 55: the question, the flag, the stored flag, and the next
        // start-up's screen.
        public static string[] QuitToChoose()
        {
            Fresh();
            try
            {
                LoginScreen login = LoginScreen.GetInstance();
                LoginScreen.variantChosen = true;
                GameController.CurrentScreen = login;
                login.OnMenuItem(3);
                string question = GameController.MessageBox.text;
                login.OnCommand(55);
                bool flag = LoginScreen.variantChosen;
                LoginScreen.ResetForTests();
                ServerSelectScreen.ResetForTests();
                VariantChoiceScreen.ResetForTests();
                LoginScreen.variantChosen = true;
                VariantChoiceScreen.GetInstance().StartUp();
                return new string[] { "question " + question, "flag " + flag, "next start " + Current() + " chosen " + LoginScreen.variantChosen };
            }
            finally
            {
                Restore();
            }
        }

        // Start-up with a stored record (kind "none", "name only", "both", "both no tables",
        // "damaged", "other version"): the screen shown, a pending download, what is stored.
        public static string StartUp(string kind)
        {
            Fresh();
            try
            {
                PlayerPrefs.SetString("LoginProbe.Other", "41");
                if (kind != "none")
                {
                    if (kind == "damaged")
                        LocalStore.Save(LoginScreen.RecordKey, new sbyte[] { 0 });   // a text length cut short
                    else
                    {
                        LoginScreen writer = LoginScreen.GetInstance();
                        writer.nameField.SetText("Ann");
                        writer.passwordField.SetText(kind == "name only" ? "" : "pw");
                        LoginScreen.variantChosen = true;
                        writer.SaveSettings();
                        if (kind == "other version")
                        {
                            sbyte[] record = LocalStore.Load(LoginScreen.RecordKey);
                            record[2] = (sbyte)'M';   // the version text's first character
                            LocalStore.Save(LoginScreen.RecordKey, record);
                        }
                        LoginScreen.ResetForTests();
                    }
                }
                if (kind == "both no tables")
                    GameSettings.ServerHosts = null;
                LoginScreen.variantChosen = false;
                VariantChoiceScreen.GetInstance().StartUp();
                bool pending = WebDownload.Pending;
                return Current() + " download " + pending + " record " + (PlayerPrefs.GetString(LoginScreen.RecordKey) != "") + " other " + (PlayerPrefs.GetString("LoginProbe.Other") != "") +
                       " chosen " + LoginScreen.variantChosen;
            }
            finally
            {
                PlayerPrefs.DeleteKey("LoginProbe.Other");
                Restore();
            }
        }

        // What went out besides the login sequence (-1, -17, -79, -86), "<command> <body hex>".
        static string SentBesidesTheSequence()
        {
            List<string> lines = new List<string>();
            foreach (NetMessage message in recorder.sent)
                if (message.Command != -1 && message.Command != -17 && message.Command != -79 && message.Command != -86)
                    lines.Add(message.Command + " " + Hex(message.GetBodyBytes()));
            recorder.sent.Clear();
            return lines.Count == 0 ? "nothing" : string.Join(" | ", lines.ToArray());
        }

        static string BoxText()
        {
            return GameController.ActiveDialog == GameController.MessageBox ? "'" + GameController.MessageBox.text + "'" : "closed";
        }

        // The keyboards' listeners with an empty text and a code, under option 4 = 0 (a confirm
        // box whose yes sends) and 1 (sent at once); the box's no command (id 50).
        public static string[] Codes()
        {
            Fresh();
            try
            {
                LoginScreen login = LoginScreen.GetInstance();
                GameController.CurrentScreen = login;
                List<string> lines = new List<string>();
                new CodeEntryListener().OnTextEntered("");
                lines.Add("code empty: " + SentBesidesTheSequence());
                new CodeEntryListener().OnTextEntered("123");
                lines.Add("code 123: " + SentBesidesTheSequence());
                ITextEntryListener[] menus = { new MenuCodeListener(login), new ServerMenuCodeListener() };
                foreach (ITextEntryListener menu in menus)
                {
                    string name = menu.GetType().Name;
                    GameController.ActiveDialog = null;
                    NoticeScreen.GetInstance().Values[4] = 0;
                    menu.OnTextEntered("");
                    lines.Add(name + " empty: box " + BoxText() + " sent " + SentBesidesTheSequence());
                    menu.OnTextEntered("77");
                    lines.Add(name + " 77: box " + BoxText() + " sent " + SentBesidesTheSequence());
                    // Not connected (an earlier case's connection is closed): the action connects.
                    NetTransport.GetInstance().Disconnect();
                    GameController.MessageBox.Commands[0].Action.Run();
                    lines.Add(name + " yes: sent " + SentBesidesTheSequence());
                    NoticeScreen.GetInstance().Values[4] = 1;
                    GameController.ActiveDialog = null;
                    NetTransport.GetInstance().Disconnect();
                    menu.OnTextEntered("78");
                    lines.Add(name + " 78 in variant 1: box " + BoxText() + " sent " + SentBesidesTheSequence());
                }
                NoticeScreen.GetInstance().Values[4] = 0;
                // Command 100: the text of the controller's prompt dialog, sent when not empty.
                if (GameController.TextEntryDialog == null)
                    GameController.TextEntryDialog = new TextPromptDialog();
                GameController.ActiveDialog = null;
                GameController.TextEntryDialog.Field.SetText("");
                login.OnCommand(100);
                lines.Add("prompt empty: box " + BoxText() + " sent " + SentBesidesTheSequence());
                GameController.TextEntryDialog.Field.SetText("79");
                login.OnCommand(100);
                lines.Add("prompt 79: box " + BoxText() + " sent " + SentBesidesTheSequence());
                GameController.ActiveDialog = null;
                login.OnCommand(50);
                lines.Add("no: box " + BoxText());
                return lines.ToArray();
            }
            finally
            {
                NoticeScreen.GetInstance().Values[4] = 0;
                Restore();
            }
        }

        // ---- Server list ---------------------------------------------------------------------

        // The parsed tables of a text, or "refused: <reason>".
        public static string Parse(string text)
        {
            string reason;
            ServerListParser.Result result = ServerListParser.Parse(text, out reason);
            if (result == null)
                return "refused: " + reason;
            List<string> groups = new List<string>();
            for (int g = 0; g < result.names.Length; g++)
            {
                List<string> ports = new List<string>();
                foreach (int port in result.ports[g])
                    ports.Add(port.ToString());
                groups.Add("names (" + string.Join(", ", result.names[g]) + ") hosts (" + string.Join(", ", result.hosts[g]) + ") ports (" +
                           string.Join(", ", ports.ToArray()) + ")");
            }
            return string.Join(" / ", groups.ToArray());
        }

        static string Tables()
        {
            return GameSettings.ServerHosts[0][0][0] + ":" + GameSettings.ServerPorts[0][0][0] + " " + GameSettings.ServerTexts[0][0][0];
        }

        // Two download addresses; the texts arrive in turn: after each one, the address index,
        // whether a download is pending, the message box, the tables.
        public static string[] Download(string[] texts)
        {
            Fresh();
            try
            {
                ServerSelectScreen.ServerListUrls = new string[][] { new string[] { "http://127.0.0.1:1/a", "http://127.0.0.1:1/b" } };
                ServerSelectScreen screen = ServerSelectScreen.GetInstance();
                screen.urlIndex = 0;
                List<string> lines = new List<string>();
                lines.Add("before " + Tables());
                screen.DownloadServerList();
                foreach (string text in texts)
                {
                    screen.SubmitText(text);
                    bool failed = GameController.ActiveDialog == GameController.MessageBox && GameController.MessageBox.text == LoginTexts.ServerListFailed;
                    lines.Add("url " + screen.urlIndex + " failed " + failed + " tables " + Tables());
                }
                return lines.ToArray();
            }
            finally
            {
                ServerSelectScreen.ServerListUrls = new string[][] { new string[] { "http://127.0.0.1:19129/servers.txt" }, new string[] { "http://127.0.0.1:19129/servers.txt" } };
                DropDownload();
                Restore();
            }
        }

        // A real download (WWW over the engine's downloader) from the given addresses, in turn:
        // BeginHttp starts it, PollHttp hands a finished one to the screen (true while one is
        // pending), EndHttp says where it ended and puts everything back.
        public static void BeginHttp(string[] urls)
        {
            Fresh();
            ServerSelectScreen.ServerListUrls = new string[][] { urls };
            ServerSelectScreen screen = ServerSelectScreen.GetInstance();
            screen.urlIndex = 0;
            screen.DownloadServerList();
        }

        public static bool PollHttp()
        {
            WebDownload.Poll();
            return WebDownload.Pending;
        }

        public static string EndHttp()
        {
            bool failed = GameController.ActiveDialog == GameController.MessageBox && GameController.MessageBox.text == LoginTexts.ServerListFailed;
            string result = "url " + ServerSelectScreen.GetInstance().urlIndex + " failed " + failed + " tables " + Tables();
            ServerSelectScreen.ServerListUrls = new string[][] { new string[] { "http://127.0.0.1:19129/servers.txt" }, new string[] { "http://127.0.0.1:19129/servers.txt" } };
            Restore();
            return result;
        }

        // A list of n servers in one group, shown, name and password filled.
        static ServerSelectScreen ShowList(int servers)
        {
            string[] names = new string[servers + 1];
            string[] hosts = new string[servers];
            int[] ports = new int[servers];
            names[0] = "Group";
            for (int i = 0; i < servers; i++)
            {
                names[i + 1] = "S" + i;
                hosts[i] = "127.0.0.1";
                ports[i] = 1;
            }
            GameSettings.ServerTexts = new string[][][] { new string[][] { names } };
            GameSettings.ServerHosts = new string[][][] { new string[][] { hosts } };
            GameSettings.ServerPorts = new int[][][] { new int[][] { ports } };
            LoginScreen login = LoginScreen.GetInstance();
            login.nameField.SetText("ann");
            login.passwordField.SetText("pw");
            ServerSelectScreen screen = ServerSelectScreen.GetInstance();
            screen.Show();
            return screen;
        }

        // Touch events {kind, y} one a frame (0 press, 1 held, 2 release, 3 nothing) at the list's
        // x, y counted from the list's top: first the geometry, then per frame the -2 requests
        // sent so far; then the velocity, the scroll target and the selected server's index.
        public static string[] Touch(int servers, int[] events)
        {
            Fresh();
            try
            {
                ServerSelectScreen screen = ShowList(servers);
                List<string> lines = new List<string>();
                lines.Add("max scroll " + ServerSelectScreen.maxScroll + " list top " + ServerSelectScreen.listTop + " height " + ServerSelectScreen.listHeight);
                int x = ServerSelectScreen.listX + 20;
                for (int i = 0; i + 1 < events.Length; i += 2)
                {
                    int kind = events[i], y = ServerSelectScreen.listTop + events[i + 1];
                    GameController.PointerPressed = kind == 0;
                    GameController.PointerHeld = kind == 0 || kind == 1;
                    GameController.PointerReleased = kind == 2;
                    if (kind != 3)
                    {
                        GameController.PointerX = x;
                        GameController.PointerY = y;
                    }
                    if (kind == 0)
                    {
                        GameController.PressX = x;
                        GameController.PressY = y;
                    }
                    // The controller's order: the update, then the input step.
                    screen.Update();
                    screen.ProcessInput();
                    GameController.PointerPressed = GameController.PointerReleased = false;
                    int logins = 0;
                    foreach (NetMessage message in recorder.sent)
                        if (message.Command == -2)
                            logins++;
                    lines.Add(logins.ToString());
                }
                lines.Add("velocity " + screen.flingVelocity + " target " + ServerSelectScreen.scrollTarget + " index " + ServerSelectScreen.selectedIndex);
                return lines.ToArray();
            }
            finally
            {
                GameController.PointerHeld = false;
                Restore();
            }
        }

        // The login form as its screen lays it out on a screen of the given height: {the boxes'
        // inner margin, the lowest top above the keyboard, form x, y, width, height, name field
        // x, y, width, password field x, y, width, check box x, y}.
        public static int[] FormLayout(int height)
        {
            Fresh();
            int full = GameController.FullHeight, content = GameController.ScreenHeight;
            try
            {
                LoginScreen screen = LoginScreen.GetInstance();
                GameController.FullHeight = height;
                GameController.ScreenHeight = height - GameController.TopOffset;
                screen.Relayout();
                int lowest = GameController.StatusTextY - 10 - UiComponent.LayoutValueA + GameController.Font2.LineHeight();
                return new int[] {
                    UiComponent.LayoutValueA, lowest,
                    screen.formX, screen.formY, screen.formWidth, screen.formHeight,
                    screen.nameField.X, screen.nameField.Y, screen.nameField.Width,
                    screen.passwordField.X, screen.passwordField.Y, screen.passwordField.Width,
                    screen.checkBoxX, screen.checkBoxY,
                };
            }
            finally
            {
                GameController.FullHeight = full;
                GameController.ScreenHeight = content;
                Restore();
            }
        }

        // The list's geometry for n servers: the largest scroll and the list's height.
        public static int[] Geometry(int servers)
        {
            Fresh();
            try
            {
                ShowList(servers);
                return new int[] { ServerSelectScreen.maxScroll, ServerSelectScreen.listHeight, ServerSelectScreen.RowCount() };
            }
            finally
            {
                Restore();
            }
        }
    }
}
