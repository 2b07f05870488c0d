using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The server list between the login form and the game: the groups of the current server set
    // as a scrolling list (a title row per group, a row per server) over the login screen's live
    // map; a tap on a server logs in through LoginScreen.ConnectAndLogin. It can replace the
    // built-in tables (GameSettings.ServerHosts, ServerPorts, ServerTexts) with a list downloaded
    // from ServerListUrls, tried in order; the tables change only after a whole text parsed. One
    // shared instance; main thread only.
    public class ServerSelectScreen : ScreenBase, IDownloadListener
    {
        public const string GroupIconName = "Ui/ServerGroup";
        public const string ServerIconName = "ServerIcon";

        // Per server set: the download addresses of the server list, tried in order.
        public static string[][] ServerListUrls = { new string[] { "http://127.0.0.1:19129/servers.txt" }, new string[] { "http://127.0.0.1:19129/servers.txt" } };

        public static ServerSelectScreen Instance;
        // Selected row over all rows of the set (title rows included), its group, and the
        // server's index within the group.
        public static int selectedServer;
        public static int selectedGroup;
        public static int selectedIndex;
        public static int scrollTarget, scrollPos;
        public static int springAcc, springVelocity;
        public static int maxScroll;
        public static int listX, listTop, listHeight;

        public GameImage serverIcon, groupIcon;
        public int urlIndex;
        public long frameCounter, pressFrame, flingStartFrame = -1;
        public int flingStartY;
        public int flingVelocity;
        public bool tracking;
        public int dragBase;
        public int lastY;
        public bool onServerRow;
        public bool wasFlinging;
        public int activateDelay;
        // The content height the list was placed for: the screen may be shown while the
        // on-screen keyboard still shrinks the layout, and is placed again when that ends.
        int laidOutHeight = -1;

        public static ServerSelectScreen GetInstance()
        {
            if (Instance == null)
                Instance = new ServerSelectScreen();
            return Instance;
        }

        ServerSelectScreen()
        {
            // A picture that cannot be made is left out of the drawing: the list works without it.
            try
            {
                groupIcon = GameImage.Load(GameTexts.GetAssetPrefix() + GroupIconName);
            }
            catch (Exception failure)
            {
                Debug.LogWarning("The server group icon is not available: " + failure.Message);
            }
            try
            {
                AssetCache.GetOrLoad(GameTexts.Text76);
                serverIcon = AssetCache.Load(ServerIconName);
            }
            catch (Exception failure)
            {
                Debug.LogWarning("The server icon is not available: " + failure.Message);
            }
            AssetCache.Release();
        }

        // The server set: option 4 of the options record, the first set when the tables have
        // no such set.
        public static int CurrentSet()
        {
            int set = NoticeScreen.GetInstance().Values[4];
            string[][][] names = GameSettings.ServerTexts;
            return names != null && set >= 0 && set < names.Length && names[set] != null ? set : 0;
        }

        static string[][] SetNames()
        {
            string[][][] names = GameSettings.ServerTexts;
            return names != null && names.Length > CurrentSet() ? names[CurrentSet()] ?? new string[0][] : new string[0][];
        }

        public override void Show()
        {
            GameController.CurrentScreen = this;
            Relayout();
            urlIndex = 0;
            scrollTarget = Math.Max(0, Math.Min(scrollTarget, maxScroll));
        }

        static int RowHeight() { return Math.Max(1, softBarSize); }
        static int Margin() { return UiComponent.LayoutValueA; }

        public void Relayout()
        {
            int s = Unit, h = RowHeight(), m = Margin(), c = ListMenu.stripHeight;
            dragging = true;
            ListMenu menu = ListMenu.GetInstance();
            menu.Open(LoginTexts.ServerListTitle, 210 * s, 7 * h - c - 2 * m, 1, 0, new string[0]);
            PlaceList();
            scrollTarget = scrollPos = 0;
        }

        // The list's area inside the shared menu, centred on the screen as it is now.
        void PlaceList()
        {
            int h = RowHeight(), m = Margin(), c = ListMenu.stripHeight;
            ListMenu menu = ListMenu.GetInstance();
            menu.CenterOnScreen();
            listX = menu.x + 4;
            listTop = menu.y + c + 2 * m;
            listHeight = menu.height - (c + 3 * m);
            maxScroll = Math.Max(0, RowCount() * h - listHeight + 10);
            laidOutHeight = GameController.ScreenHeight;
            Debug.Log("Server list at " + listX + " " + listTop + ", " + RowCount() + " rows of " + h + ", list height " + listHeight + ", scroll up to " + maxScroll);
        }

        public static int RowCount()
        {
            int rows = 0;
            foreach (string[] group in SetNames())
                rows += group != null ? group.Length : 0;
            return rows;
        }

        // The group of a row and the server's index within it (-1 on a title row); false past
        // the last row.
        static bool FindRow(int row, out int group, out int index)
        {
            string[][] names = SetNames();
            int before = 0;
            group = 0;
            index = -1;
            for (int g = 0; g < names.Length; g++)
            {
                int length = names[g] != null ? names[g].Length : 0;
                if (before + length > row)
                {
                    group = g;
                    index = row - before - 1;
                    return true;
                }
                before += length;
            }
            return false;
        }

        // ---- Download ------------------------------------------------------------------------

        public void DownloadServerList()
        {
            GameController.ShowLoading();
            MessageBox.dimBackground = false;
            string[] urls = ServerListUrls != null && CurrentSet() < ServerListUrls.Length ? ServerListUrls[CurrentSet()] : new string[0];
            if (urlIndex >= urls.Length)
            {
                GameController.ShowMessage(LoginTexts.ServerListFailed);
                urlIndex = 0;
                return;
            }
            WebDownload.Start(urls[urlIndex], this);
        }

        public void OnDownloadDone(string text)
        {
            SubmitText(text);
        }

        // The download's text ("" when it failed): a list that parses replaces the current set's
        // tables; anything else moves on to the next address.
        public void SubmitText(string text)
        {
            if (string.IsNullOrEmpty(text))
            {
                Debug.LogWarning("Server list download " + urlIndex + " failed");
                urlIndex++;
                DownloadServerList();
                return;
            }
            ServerListParser.Result parsed = null;
            try
            {
                string reason;
                parsed = ServerListParser.Parse(text, out reason);
                if (parsed == null)
                    Debug.LogError("Server list " + urlIndex + " refused: " + reason);
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
            if (parsed == null)
            {
                urlIndex++;
                DownloadServerList();
                return;
            }
            // The current set's slot takes the list; the other set keeps the tables it had, so
            // that a connection that reads another set's slot never meets an empty one.
            int set = Math.Max(0, Math.Min(NoticeScreen.GetInstance().Values[4], 1));
            GameSettings.ServerTexts = WithSlot(GameSettings.ServerTexts, set, parsed.names);
            GameSettings.ServerHosts = WithSlot(GameSettings.ServerHosts, set, parsed.hosts);
            GameSettings.ServerPorts = WithSlot(GameSettings.ServerPorts, set, parsed.ports);
            GameController.HideMessageBox();
            Relayout();
            Show();
            if (iPhoneKeyboard.visible)
            {
                if (TextField.Keyboard != null)
                    TextField.Keyboard.active = false;
                TextField.Keyboard = null;
            }
            if (selectedServer != 0)
                OnCommand(0);
        }

        // Two set slots (more when the old tables had more): the old slots, slot set replaced.
        static T[][][] WithSlot<T>(T[][][] old, int set, T[][] slot)
        {
            int count = Math.Max(2, old != null ? old.Length : 0);
            T[][][] tables = new T[count][][];
            for (int i = 0; i < count; i++)
                tables[i] = old != null && i < old.Length && old[i] != null ? old[i] : slot;
            tables[set] = slot;
            return tables;
        }

        // ---- Commands ------------------------------------------------------------------------

        public override void OnCommand(int id)
        {
            if (id == 0)
                LogIn();
            else if (id == 1)
                DownloadServerList();
        }

        void LogIn()
        {
            GameController.ShowMessageCancel(LoginTexts.LoggingIn);
            LoginScreen login = LoginScreen.GetInstance();
            login.lastActionTime = GameController.NowMillis();
            int group, index;
            if (FindRow(selectedServer, out group, out index))
            {
                selectedGroup = group;
                if (index >= 0)
                    selectedIndex = index;
            }
            login.ConnectAndLogin();
        }

        public void ActivateSelected()
        {
            string[][] names = SetNames();
            if (selectedGroup < names.Length && names[selectedGroup] != null && selectedIndex < names[selectedGroup].Length)
                OnCommand(0);
            dragging = true;
        }

        public override void OnMenuItem(int code)
        {
            if (code == 4)
                KeyboardInput.Open(LoginTexts.CodePrompt, KeyboardInput.ModePlain, "", new ServerMenuCodeListener());
            else if (code == 10)
                Hook();
            else if (code == 2 || code == 3 || code == 5 || code == 6 || code == 7 || code == 9)
                LoginScreen.GetInstance().OnMenuItem(code);
        }

        public override void OpenMenu()
        {
            LoginScreen.GetInstance().OpenMenu();
        }

        // Back to the login form with the keyboard on its name field.
        public override void Hook()
        {
            selectedGroup = 0;
            selectedServer = 0;
            LoginScreen login = LoginScreen.GetInstance();
            login.Show();
            login.nameField.SetFocusShowKeyboard(true);
        }

        public override void SetScrollOffset(int offset, bool byDrag)
        {
            selectedServer = offset;
            string[][] names = SetNames();
            int length = selectedGroup < names.Length && names[selectedGroup] != null ? names[selectedGroup].Length : 0;
            if (offset >= length || selectedServer <= 0)
            {
                selectedServer = 0;
                if (byDrag)
                    Relayout();
            }
        }

        // ---- Frame ---------------------------------------------------------------------------

        public override void ProcessInput()
        {
            int s = Unit, h = RowHeight();
            frameCounter++;
            ListMenu menu = ListMenu.GetInstance();
            menu.HandleTouch();
            if (GameController.PointerPressed && GameController.HitTest(listX, listTop, menu.width, listHeight))
            {
                wasFlinging = flingVelocity != 0;
                lastY = GameController.PressY;
                GameController.PointerPressed = false;
                dragBase = scrollPos;
                tracking = true;
                pressFrame = frameCounter;
                onServerRow = false;
                selectedServer = (scrollTarget + GameController.PointerY - listTop) / h;
                int group, index;
                if (FindRow(selectedServer, out group, out index))
                {
                    selectedGroup = group;
                    if (index >= 0)
                    {
                        selectedIndex = index;
                        onServerRow = true;
                    }
                }
            }
            if (tracking)
            {
                long dt = frameCounter - pressFrame;
                int dy = lastY - GameController.PointerY;
                lastY = GameController.PointerY;
                if (GameController.PointerHeld)
                {
                    if (frameCounter % 2 == 0)
                    {
                        flingStartY = GameController.PointerY;
                        flingStartFrame = frameCounter;
                    }
                    flingVelocity = 0;
                    if (Math.Abs(GameController.PressY - GameController.PointerY) >= 10 * s)
                        dragging = true;
                    else if (dt > 3 && dt < 8 && onServerRow && !wasFlinging)
                        dragging = false;
                    int target = dragBase + dy;
                    if (target < 0 || target > maxScroll)
                        target = dragBase + dy / 2;
                    scrollTarget = target;
                    dragBase = scrollPos = scrollTarget;
                }
                else if (GameController.PointerReleased && GameController.HitTest(listX, listTop, menu.width, listHeight))
                {
                    wasFlinging = false;
                    long df = frameCounter - flingStartFrame;
                    int fy = flingStartY - GameController.PointerY;
                    if (Math.Abs(fy) > 40 && df > 0 && df < 10 && scrollTarget > 0 && scrollTarget < maxScroll)
                        flingVelocity = (int)(fy / df) * 10;
                    flingStartFrame = -1;
                    if (Math.Abs(GameController.PressY - GameController.PointerY) < 10 * s && onServerRow)
                    {
                        if (dt <= 4)
                        {
                            dragging = false;
                            activateDelay = 5;
                        }
                        else if (!dragging)
                            ActivateSelected();
                    }
                    onServerRow = false;
                }
                if (GameController.PointerReleased)
                    tracking = false;
            }
            base.ProcessInput();
        }

        public override void Update()
        {
            if (laidOutHeight != GameController.ScreenHeight)
                PlaceList();
            ListMenu.GetInstance().UpdateScroll();
            if (activateDelay > 0)
            {
                activateDelay--;
                if (activateDelay == 0)
                    ActivateSelected();
            }
            if (flingVelocity != 0)
            {
                int v = flingVelocity;
                if (scrollPos < 0 || scrollPos > maxScroll)
                {
                    v = Math.Max(-500, Math.Min(500, v));
                    v -= v / 5;
                    if (Math.Abs(v / 10) <= 10)
                        v = 0;
                }
                scrollPos += v / 15;
                scrollTarget = scrollPos;
                v -= v / 20;
                flingVelocity = v;
            }
            else if (scrollPos < 0)
                scrollTarget = 0;
            else if (scrollPos > maxScroll)
                scrollTarget = maxScroll;
            if (scrollPos != scrollTarget)
            {
                springVelocity = (scrollTarget - scrollPos) * 4;
                springAcc += springVelocity;
                scrollPos += springAcc >> 4;
                springAcc &= 15;
            }
            if (GameController.World != null)
                GameController.World.Update();
        }

        public override void PaintContent(DrawSurface g)
        {
            LoginScreen.PaintMapBehind(g);
        }

        public override void Paint(DrawSurface g)
        {
            int s = Unit, h = RowHeight(), m = Margin(), c = ListMenu.stripHeight;
            g.SetColor(0);
            g.FillRect(0, 0, GameController.ScreenWidth, GameController.ScreenHeight);
            PaintContent(g);
            GameController.BeginScreenDraw(g);
            if (GameController.ActiveDialog != null)
            {
                LoginScreen.GetInstance().PaintLogo(g);
                return;
            }
            ListMenu menu = ListMenu.GetInstance();
            menu.Paint(g);
            g.Translate(listX, listTop);
            g.SetClip(0, 0, menu.width - 9, menu.height - (c + 3 * m));
            g.Translate(0, -scrollPos);
            if (!dragging)
                GameController.Painter.DrawHighlightBar(g, 2 * s, selectedServer * h, menu.width - 8 - 4 * s, h);
            UiFont font = GameController.Font0;
            int line = font != null ? font.LineHeight() : 0;
            int y = (h - line) / 2;
            foreach (string[] group in SetNames())
            {
                if (group == null)
                    continue;
                for (int i = 0; i < group.Length; i++)
                {
                    bool title = i == 0;
                    if (font != null)
                        font.DrawString(g, group[i] ?? "", (title ? 24 : 36) * s, y, TextAlign.Left);
                    GameImage icon = title ? groupIcon : serverIcon;
                    if (icon != null)
                        g.DrawImage(icon, (title ? 14 : 24) * s, y + line / 2, DrawSurface.HCenter | DrawSurface.VCenter);
                    y += h;
                }
            }
            g.Translate(-listX, scrollPos - listTop);
            base.Paint(g);
        }

        // Tests: forgets the shared screen and the statics.
        internal static void ResetForTests()
        {
            Instance = null;
            selectedServer = selectedGroup = selectedIndex = 0;
            scrollTarget = scrollPos = springAcc = springVelocity = maxScroll = 0;
        }
    }
}
