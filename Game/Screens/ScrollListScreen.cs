using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The full screen of a list the server describes: a title in the strip menu, a scrolling list
    // of entries (characters with figure, name and a second line, or text entries with an icon),
    // a row command for the selected entry and an optional slide-in menu of server-defined
    // actions. Every list arrives as a keyed record (-81), is cached by key when the key names a
    // page (two '-') or the player's own list (DefaultKey), and is shown over the screen it was
    // opened from, whose Update goes on underneath. The own list is a list of characters kept
    // across openings, with a delete mode whose strip at the right edge of the rows offers to
    // delete the touched entry (-20). Choices go back with -81; pages not cached are asked for
    // with -59 by their requesters. One instance for the run; painting is in
    // ScrollListScreen_Paint.cs, the one-method actions in ScrollListActions.cs. Main thread only.
    public partial class ScrollListScreen : ScreenBase
    {
        // Modes: the own list, text entries, character entries.
        public const int OwnListMode = 0;
        public const int TextMode = 5;
        public const int CharacterMode = 6;
        // The strip at the right edge of the rows that offers deletion in delete mode.
        public const int DeleteZoneWidth = 70;
        // The marquee rests this many pixels (10 frames) before moving.
        public const int MarqueeStart = -20;

        // ---- Class-wide state -----------------------------------------------------------------

        // Null until GetInstance.
        public static ScrollListScreen Instance;
        // The entries shown: GameCharacter (modes 0 and 6) or TextElement (mode 5); null after
        // the screen is left.
        public static ObjectList items = new ObjectList();
        // The entries last received under the default key; null until then and after ClearCache.
        public static ObjectList ownList;
        public static bool ownListReady;
        // What follows when the own list arrives: 0 nothing, 1 the map screen's request to its
        // selected character, 2 the map request -67.
        public static sbyte pendingAction;
        // The key naming the player's own list (never two '-', so it is no page key).
        public static string DefaultKey = "ownlist";
        // Key to the record bytes of that list.
        public static ObjectTable cache = new ObjectTable();

        // ---- Instance state -------------------------------------------------------------------

        public ScreenBase previousScreen;
        public SoftCommand rowCommand;
        public SoftCommand backCommand;
        public string title;
        public int mode;
        public int listKind;
        public int rowHeight;
        public int selected;
        public bool pickMode;
        public bool deleteMode;
        public int marquee;
        public bool deleteArmed;
        // The y of the press that armed the delete zone.
        public int deletePressY;
        // The touch the scroll view reports on: open from its first report to its tap, the
        // scroll view's press frame it began at, the selection before it.
        bool touchOpen;
        long touchPressFrame = -1;
        int selectionAtTouch;

        static int Scale { get { return UiComponent.Unit; } }

        public static ScrollListScreen GetInstance()
        {
            if (Instance == null)
                Instance = new ScrollListScreen();
            return Instance;
        }

        ScrollListScreen()
        {
            marquee = MarqueeStart;
            mode = OwnListMode;
            rowHeight = 60 * Scale;
            backCommand = SoftCommand.CreateWithId(ScrollListTexts.BackText, 1);
        }

        public static int Count { get { return items != null ? items.Count() : 0; } }

        // ---- Receiving lists ------------------------------------------------------------------

        // Parses a list record and shows it. A short or malformed record is logged; what was
        // changed before the fault stays, nothing is shown in its place.
        public void LoadList(sbyte[] bytes, string key)
        {
            try
            {
                ByteReader r = new ByteReader(bytes);
                string listTitle = r.ReadString();
                int listId = r.ReadInt();
                sbyte kind = r.ReadByte();
                sbyte extra = r.ReadByte();
                int count = r.ReadShort();
                ObjectList list = new ObjectList();
                mode = kind == 0 ? TextMode : CharacterMode;
                for (int i = 0; i < count; i++)
                    list.Add(kind == 0 ? (object)ReadTextEntry(r) : ReadCharacterEntry(r));
                int actionCount = r.ReadByte();
                if (actionCount < 0)
                    throw new FormatException("Negative action count " + actionCount + " in list '" + key + "'");
                string[] labels = new string[actionCount];
                sbyte[] codes = new sbyte[actionCount];
                for (int i = 0; i < actionCount; i++)
                {
                    codes[i] = r.ReadByte();
                    labels[i] = r.ReadString();
                }
                bool own = key == DefaultKey;
                if (own)
                    mode = OwnListMode;
                SetList(mode, list, GameController.CurrentScreen);
                title = listTitle;
                Show();
                LeftCommand = null;
                if (actionCount > 0)
                    LeftCommand = new SoftCommand(ScrollListTexts.PlainCommandLabel, new ListMenuAction(labels, key, codes, listId, extra));
                if (!pickMode)
                {
                    if (own)
                        rowCommand = SoftCommand.CreateWithId(ScrollListTexts.OwnListRowText, 0);
                    else
                        rowCommand = new SoftCommand(ScrollListTexts.SelectText, new ListEntryAction(listId, extra));
                }
                pickMode = false;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // Icon id, title, text; visible, of element kind 1, the text's width in font 8 held to
        // the screen width.
        static ListTextEntry ReadTextEntry(ByteReader r)
        {
            short icon = r.ReadShort();
            string entryTitle = r.ReadString();
            string text = r.ReadString();
            UiFont font = GameController.Font8;
            int width = font != null ? font.MeasureString(text) : 0;
            ListTextEntry element = new ListTextEntry(text, Math.Min(width, GameController.ScreenWidth));
            element.visible = true;
            element.kind = 1;
            element.iconId = icon;
            element.title = entryTitle;
            return element;
        }

        // Item ids, id, icon id (-1 none), name, second line.
        static GameCharacter ReadCharacterEntry(ByteReader r)
        {
            GameCharacter character = new GameCharacter();
            int n = r.ReadByte();
            for (int i = 0; i < n; i++)
            {
                ItemEntry item = new ItemEntry();
                item.itemId = r.ReadShort();
                character.AddItem(item);
            }
            character.id = r.ReadInt();
            character.iconId = r.ReadShort();
            character.SetName(r.ReadString());
            character.listLine = r.ReadString();
            return character;
        }

        // The list becomes the entries; in the own-list mode also the own list, with its
        // follow-up. Characters are normalised (the companion out of the items, the layers
        // sorted).
        public void SetList(int kind, ObjectList list, ScreenBase previous)
        {
            if (GameController.CurrentScreen != this)
                previousScreen = previous;
            if (mode == OwnListMode)
            {
                ownListReady = true;
                ownList = list;
                sbyte action = pendingAction;
                pendingAction = 0;
                switch (action)
                {
                    case 1:
                        GameScreen.GetInstance().SendRequestToCharacter(GameScreen.selectedObject);
                        break;
                    case 2:
                        ownListReady = false;
                        GameController.ShowLoading();
                        GameScreen.Maps.SendCmdM67(1);
                        break;
                    default:
                        if (GameController.CurrentScreen != this)
                            Show();
                        break;
                }
            }
            items = list;
            if (mode != TextMode)
            {
                for (int i = 0; i < list.Count(); i++)
                {
                    GameCharacter character = list.Get(i) as GameCharacter;
                    if (character == null)
                        continue;
                    character.ExtractCompanion();
                    character.SortItemsByLayer();
                }
            }
            listKind = kind;
            selected = 0;
            SetupScroll();
        }

        // The cached list of the key, shown; false when the cache holds none. The message box
        // closes either way.
        public bool ShowCached(string key)
        {
            sbyte[] bytes = key != null ? cache.Get(key) as sbyte[] : null;
            GameController.HideMessageBox();
            if (bytes == null)
                return false;
            LoadList(bytes, key);
            return true;
        }

        // The -81 handler's entry: a page key (exactly two '-') or the default key is cached and
        // shown from the cache, any other key shown directly; the message box closes.
        public static void ReceiveList(string key, sbyte[] bytes)
        {
            ScrollListScreen screen = GetInstance();
            if (IsCachedKey(key))
            {
                cache.Put(key, bytes);
                screen.ShowCached(key);
            }
            else
            {
                screen.LoadList(bytes, key);
            }
            GameController.HideMessageBox();
        }

        public static bool IsCachedKey(string key)
        {
            if (key == null)
                return false;
            if (key == DefaultKey)
                return true;
            int dashes = 0;
            foreach (char c in key)
                if (c == '-')
                    dashes++;
            return dashes == 2;
        }

        // The own list: asked for (-18) while none is held, else shown from the cache. In pick
        // mode the row command picks the selected character's farm.
        public void OpenOwnList(bool pick)
        {
            mode = OwnListMode;
            if (ownList == null)
            {
                GameController.ShowLoading();
                AreaRequests.GetInstance().SendCmdM18();
            }
            else
            {
                previousScreen = GameController.CurrentScreen == this ? previousScreen : GameController.CurrentScreen;
                ShowCached(DefaultKey);
                Show();
            }
            if (pick)
            {
                pickMode = true;
                rowCommand = SoftCommand.CreateWithListener(ScrollListScreen.ScrollListTexts.SelectText, 1, this);
            }
        }

        public static GameCharacter FindOwnCharacter(int id)
        {
            if (ownList == null)
                return null;
            for (int i = 0; i < ownList.Count(); i++)
            {
                GameCharacter character = ownList.Get(i) as GameCharacter;
                if (character != null && character.id == id)
                    return character;
            }
            return null;
        }

        // Forgets the own list: the next OpenOwnList asks the server again.
        public void ClearCache()
        {
            cache.Remove(DefaultKey);
            ownList = null;
        }

        // The selected character, or null.
        public GameCharacter SelectedCharacter()
        {
            if (items == null || selected < 0 || selected >= items.Count())
                return null;
            return items.Get(selected) as GameCharacter;
        }

        // The conversation with the selected character (made when there is none), returning to the
        // screen this list was opened over; nothing without a valid selection.
        public void OpenConversationWithSelected()
        {
            GameCharacter selected = SelectedCharacter();
            if (selected == null)
                return;
            ConversationScreen screen = ConversationScreen.GetInstance();
            screen.OpenConversation(selected.id, selected.name);
            screen.Open(previousScreen);
        }

        // ---- Layout ---------------------------------------------------------------------------

        public void LayoutMenu()
        {
            ListMenu menu = ListMenu.GetInstance();
            menu.Open(title, GameController.ScreenWidth, GameController.FullHeight - GameController.TopOffset, 1, 0, null);
            menu.y = GameController.TopOffset;
            menu.leadingInset = true;
            menu.extraFlag = true;
            if (items != null)
                SetupScroll();
        }

        public void SetupScroll()
        {
            int s = Scale;
            ListMenu menu = ListMenu.GetInstance();
            int count = Count;
            int margin = UiComponent.LayoutValueA;
            ScrollBar.GetInstance().SetRange(menu.height - 5 - (ListMenu.stripHeight + 2 * margin), count * rowHeight, (int)ScrollView.shownScrollY);
            ScrollView view = GameController.ScrollView;
            if (view == null)
                return;
            int w = GameController.ScreenWidth;
            if (OverlayScreen.IsActive)
                view.Init(0, 50 * s, w, rowHeight, w, count * rowHeight, w, GameController.ScreenHeight - 50 * s - 4, count);
            else
                view.Init(4 * s, menu.y + 40 * s, w - 8 * s, rowHeight, w - 8 * s, count * rowHeight, w - 8 * s, menu.height - 40 * s - 15, count);
        }

        // ---- Screen protocol ------------------------------------------------------------------

        public override void Show()
        {
            selected = 0;
            if (GameController.CurrentScreen != this)
                previousScreen = GameController.CurrentScreen;
            LayoutMenu();
            base.Show();
            dragging = true;
            if (OverlayScreen.IsActive)
                RightCommand = backCommand;
        }

        public override void OnLayoutChanged()
        {
            if (!OverlayScreen.IsActive)
                LayoutMenu();
        }

        // The controller's re-layout after a size change.
        public void Relayout()
        {
            OnLayoutChanged();
        }

        // Back: the overlay screen while the overlay is active, else the map screen.
        public override void Hook()
        {
            rowCommand = null;
            RightCommand = null;
            LeftCommand = null;
            items = null;
            if (OverlayScreen.IsActive)
            {
                OverlayScreen.GetInstance().Show();
                return;
            }
            if (GameController.ScrollView != null)
                GameController.ScrollView.active = false;
            GameScreen.GetInstance().Show();
        }

        public override void OnCommand(int id)
        {
            if (id == 0)
                OpenConversationWithSelected();
            else if (id == 1)
                Hook();
        }

        public override void OnListenerCommand(int id, int option)
        {
            switch (id)
            {
                case 0:
                    deleteMode = false;
                    break;
                case 1:
                {
                    // The waiting box stands until the farm arrives (entering it closes the box).
                    GameCharacter visited = SelectedCharacter();
                    if (visited != null)
                    {
                        GameController.ShowLoading();
                        FarmScreen.GetInstance().RequestFarm(visited.id, true);
                    }
                    break;
                }
                case 2:
                    deleteMode = true;
                    break;
                case 3:
                    AreaRequests.GetInstance().SendCmdM18();
                    break;
            }
        }

        public override void OnCloseButton()
        {
            if (LeftCommand != null)
                LeftCommand.Execute();
        }

        // From the scroll view: the entry under the pointer becomes the selection; a tap on the
        // entry that was selected when the touch began runs the row command. The scroll view
        // reports the entry under a pressing finger before it confirms the tap, so the selection
        // of the touch's start is what the tap is compared with: a tap on another entry only
        // selects it.
        public override void SetScrollOffset(int offset, bool tapped)
        {
            base.SetScrollOffset(offset, tapped);
            bool newTouch = !touchOpen;
            ScrollView view = GameController.ScrollView;
            if (view != null && view.pressFrame != touchPressFrame)
            {
                touchPressFrame = view.pressFrame;
                newTouch = true;
            }
            if (newTouch)
            {
                touchOpen = true;
                selectionAtTouch = selected;
            }
            if (tapped)
            {
                touchOpen = false;
                if (offset == selectionAtTouch && rowCommand != null)
                    rowCommand.Execute();
            }
            marquee = MarqueeStart;
            if (offset >= 0 && offset < Count)
                selected = offset;
        }

        public override void Update()
        {
            ListMenu.GetInstance().UpdateScroll();
            if (previousScreen != null && previousScreen != this)
                previousScreen.Update();
            if (mode == TextMode)
                StepTextMarquee();
            ScrollView view = GameController.ScrollView;
            if (view != null)
                ScrollBar.GetInstance().Update((int)ScrollView.shownScrollY, (int)ScrollView.targetScrollY, (int)view.velocityY);
        }

        void StepTextMarquee()
        {
            if (dragging || items == null || selected < 0 || selected >= items.Count())
                return;
            TextElement entry = items.Get(selected) as TextElement;
            if (entry == null)
                return;
            int menuWidth = ListMenu.GetInstance().width;
            if (entry.textWidth <= menuWidth - 10 * Scale)
                return;
            marquee += 2;
            if (marquee > menuWidth)
                marquee = MarqueeStart;
        }

        // The strip menu, then in delete mode the delete zone: a press inside it arms it, the
        // release inside it with less than 5 x scale of vertical movement offers to delete the
        // row under it; then the soft keys.
        public override void ProcessInput()
        {
            ListMenu.GetInstance().HandleTouch();
            ScrollView view = GameController.ScrollView;
            if (deleteMode && view != null)
            {
                int zoneX = view.originX + view.viewWidth - DeleteZoneWidth;
                if (GameController.PointerPressed && GameController.HitTest(zoneX, view.originY, DeleteZoneWidth, view.viewHeight))
                {
                    GameController.PointerPressed = false;
                    deleteArmed = true;
                    deletePressY = GameController.PressY;
                }
                if (deleteArmed && GameController.PointerReleased)
                {
                    deleteArmed = false;
                    bool hit = GameController.HitTest(zoneX, view.originY, DeleteZoneWidth, view.viewHeight);
                    if (hit && Math.Abs(GameController.PointerY - deletePressY) < 5 * Scale)
                    {
                        int row = (int)((ScrollView.targetScrollY + GameController.PointerY - view.originY) / rowHeight);
                        if (row >= 0 && row < Count)
                        {
                            GameController.MessageBox.ShowWithOptions(ScrollListTexts.ConfirmDeleteText,
                                new SoftCommand(ScrollListTexts.YesText, new DeleteEntryAction(row)),
                                SoftCommand.CreateWithListener(ScrollListTexts.NoText, 0, this));
                            GameController.PointerReleased = false;
                        }
                    }
                }
            }
            base.ProcessInput();
        }

        // Tests: forgets the shared instance and the class-wide state.
        internal static void Forget()
        {
            Instance = null;
            items = new ObjectList();
            ownList = null;
            ownListReady = false;
            pendingAction = 0;
            cache = new ObjectTable();
        }

        // The screen's fixed texts.
        public static class ScrollListTexts
        {
            public static string BackText { get { return GameTexts.BackLabel; } }
            public const string PlainCommandLabel = "Menu";
            public const string SelectText = "Select";
            public const string OwnListRowText = "Talk";
            public const string RefreshText = "Refresh";
            public const string DeleteModeText = "Delete";
            public const string ConfirmDeleteText = "Delete this entry?";
            public const string YesText = "Yes";
            public const string NoText = "No";
        }
    }
}
