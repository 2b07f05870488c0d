using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace Game.UI
{
    // The shared grid screen the game's other screens open over themselves: entries (each a
    // SoftCommand that paints itself into a square cell, carries its action and, once selected,
    // fills the shared description lines) in a grid, grouped into tabs that are the cells of the
    // shared strip menu. The screen beneath stays alive: it goes on updating and paints its
    // content under the grid. Two layouts: two rows with a description panel below (short grids,
    // compact, wide mode) and five rows with a tooltip one second after a selection; wide mode
    // adds a header with the player's two amounts, a character preview and sideways paging. A
    // quantity popup (0..99, with its price) is drawn and hit-tested by the painter.
    //
    // One instance for the run; almost all state is class-wide and survives between uses. The
    // controller's shared scroll view (GameController.ScrollView) scrolls the grid and picks its
    // cells, reporting through SetScrollOffset and SetDragging. Painting is in
    // TextListScreen_Paint.cs. Main thread only.
    public partial class TextListScreen : ScreenBase
    {
        // Written before every description line by RefreshSelection.
        public const string SelectionLogPrefix = "Grid selection: ";
        // The four pictures under the asset prefix.
        public const string CurrencyIconAName = "Ui/CurrencyIconA";
        public const string CurrencyIconBName = "Ui/CurrencyIconB";
        public const string CellImageName = "Ui/GridCell";
        public const string SmallIconsName = "Ui/SmallIcons";

        // ---- Instance state -------------------------------------------------------------------

        // The entries of each tab (SoftCommand each); a null element: that tab shows no grid.
        public ObjectList[] tabEntries;
        // Per tab, may be null: the right command when the selection is no entry, and what a tab
        // without an entry list paints in place of the grid.
        public ObjectList tabFallbacks;
        // The left command of each tab; empty from OpenList, filled by SetTabCommand.
        public SoftCommand[] tabCommands;
        // Seconds (GameController.NowSeconds) at the last Show or selection change.
        public int selectedAt;
        // Set by the caller before OpenList: the two-row layout; cleared by Close.
        public bool compact;
        // The inherited `dragging` (SetDragging) hides the highlight, description, base input and
        // the screen base's overlay while the scroll view follows a drag.
        public int tooltipWidth;
        // Frames the popup's minus and plus buttons show pressed (5 from the painter's input).
        public int minusFlash, plusFlash;

        // ---- Class-wide state -----------------------------------------------------------------

        // Null until GetInstance.
        public static TextListScreen Instance;
        public static string[] tabLabels;
        public static int tabCount;
        // The panel: the strip menu's box after OpenList; its size from ComputeMetrics.
        public static int panelX, panelY, panelWidth, panelHeight;
        // Side of a grid cell, 45 x scale.
        public static int cellSize;
        public static int columns = 6;
        public static int rows;
        public static int visibleRows = 5;
        // The tooltip's line spacing.
        public static int lineHeight;
        public static int tab;
        // Index within the current tab.
        public static int selected;
        public static bool popupOpen;
        // 0..99.
        public static int quantity;
        // The description lines (TextElement).
        public static ObjectList lines = new ObjectList();
        public static ScreenBase previousScreen;
        // The selected entry is to (re)build the description lines on the next Update.
        public static bool linesWanted;
        public static bool wideMode;
        // Copied into the scroll view's page snap by Relayout.
        public static bool pagedScroll;
        public static int popupWidth, popupHeight;
        // 25 x scale in wide mode, else 0.
        public static new int headerHeight;
        public static string priceText = "";
        public static GameImage currencyIconA, currencyIconB;
        // Drawn in every grid cell.
        public static GameImage cellImage;
        // Small icons (6 x scale square frames) the entry classes paint with; null when missing.
        public static SpriteSheet smallIcons;
        // Set by the popup's close button; the popup closes when it runs down to 0.
        public static sbyte popupCloseCountdown;

        static int Scale { get { return UiComponent.Unit; } }

        public static TextListScreen GetInstance()
        {
            if (Instance == null)
                Instance = new TextListScreen();
            return Instance;
        }

        TextListScreen()
        {
            int s = Scale;
            tooltipWidth = 120 * s;
            lineHeight = UiComponent.FontHeight3 + 2;
            cellSize = 45 * s;
            ComputeMetrics();
            InitSoftCommands();
            popupHeight = 25 * (2 - s) + 40 * (GameController.ResourceSet + 1) + 10 * (s - 1) + MessageBox.ArrowBarHeight + 40 * (s - 1);
            string prefix = GameTexts.GetAssetPrefix();
            currencyIconA = GameImage.Load(prefix + CurrencyIconAName);
            currencyIconB = GameImage.Load(prefix + CurrencyIconBName);
            cellImage = GameImage.Load(prefix + CellImageName);
            // A missing picture is the loader's error line; it is then left out of the drawing.
            GameImage icons = GameImage.Load(prefix + SmallIconsName);
            smallIcons = icons != null ? new SpriteSheet(icons, 6 * s, 6 * s) : null;
        }

        // ---- Class-wide operations ------------------------------------------------------------

        // The panel's size and place for the current screen size.
        public static void ComputeMetrics()
        {
            int s = Scale;
            int margin = UiComponent.LayoutValueA;
            panelWidth = 6 * cellSize + 11 + margin + 2;
            panelHeight = 5 * cellSize + 10 + margin * s;
            if (panelHeight > GameController.ScreenHeight)
                panelHeight = GameController.ScreenHeight - 20;
            panelX = GameController.CenterX - (6 * cellSize) / 2;
            panelY = (GameController.ScreenHeight - ScreenBase.BarInset) / 2 - panelHeight / 2;
        }

        // A line of the description, measured once now; a null text is ignored.
        public static void AddLine(string text)
        {
            if (text == null)
                return;
            lines.Add(new TextElement(text, GameController.Font10.MeasureString(text)));
        }

        public static void ClearLines()
        {
            linesWanted = false;
            lines.Clear();
            if (popupOpen)
                UpdatePrice();
        }

        public static int GetQuantity() { return quantity; }
        public static bool IsPopupOpen() { return popupOpen; }

        public static void OpenQuantityPopup()
        {
            popupOpen = true;
            UpdatePrice();
        }

        // The price of `quantity` units of the selected entry: on tab 1 from the offer list's two
        // prices, on the others from the item table's first two; then the popup's width. A
        // selection the table does not hold is the runtime's index error, before anything changes.
        public static void UpdatePrice()
        {
            if (tab == 1)
            {
                KeyedEntry offer = DataTables.KeyedEntries[selected];
                priceText = GameController.FormatAmounts(offer.value[0] * quantity, offer.value[1] * quantity);
            }
            else
            {
                MapObjectType item = DataTables.Items[selected];
                priceText = GameController.FormatAmounts(item.extra[0] * quantity, item.extra[1] * quantity);
            }
            popupWidth = 40 * GameController.ResourceSet + 46 + 40 * Scale;
        }

        // ---- Opening and layout ---------------------------------------------------------------

        public void OpenList(string[] labels, ObjectList[] entries, ObjectList fallbacks)
        {
            tab = 0;
            tabEntries = entries;
            tabCommands = new SoftCommand[entries.Length];
            tabFallbacks = fallbacks;
            tabLabels = labels;
            tabCount = entries.Length;
            popupOpen = false;
            ListMenu menu = ListMenu.GetInstance();
            menu.Open(labels[0], panelWidth, panelHeight, tabCount, 0, labels);
            panelX = menu.x;
            panelY = menu.y;
            Relayout();
        }

        // The current tab's entries, or null.
        ObjectList CurrentEntries()
        {
            return tabEntries != null && tab >= 0 && tab < tabEntries.Length ? tabEntries[tab] : null;
        }

        int EntryCount()
        {
            ObjectList entries = CurrentEntries();
            return entries != null ? entries.Count() : 0;
        }

        // Grid size, layout and scroll view for the current tab. Every step runs in one guard: a
        // failure is logged and what was done before it stays done.
        public void Relayout()
        {
            try
            {
                int s = Scale;
                selected = 0;
                headerHeight = wideMode ? 25 * s : 0;
                ObjectList entries = CurrentEntries();
                int count;
                if (entries != null)
                {
                    int n = entries.Count();
                    // By 5, not by the column count.
                    rows = n / 5;
                    visibleRows = rows < 3 || compact || wideMode ? 2 : 5;
                    if (n % 5 != 0)
                        rows += 1;
                    if (rows < visibleRows || wideMode)
                        rows = visibleRows;
                    count = n;
                    columns = 6;
                    if (wideMode)
                        columns = Math.Max(n / 2 + 1, 6);
                }
                else
                {
                    columns = 1;
                    count = 1;
                }
                ListMenu menu = ListMenu.GetInstance();
                int margin = UiComponent.LayoutValueA;
                int viewHeight = visibleRows == 5 ? panelHeight - ListMenu.stripHeight - 2 * margin : visibleRows * cellSize;
                ScrollView view = GameController.ScrollView;
                view.Init(menu.x + (panelWidth - 6 * cellSize) / 2, menu.y + ListMenu.stripHeight + headerHeight + margin,
                          cellSize, cellSize, cellSize * columns, cellSize * rows, 6 * cellSize, viewHeight, count);
                view.pageSnap = pagedScroll;
                RefreshSelection();
                menu.SetTitleAndSelection(tabLabels[tab], tab);
                PositionSoftCommands();
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        // Another tab, wrapping around at both ends (a step of more than one tab wraps modulo
        // the tab count); the selection goes back to the first entry.
        public void MoveSelection(int step)
        {
            if (tabCount <= 0)
                return;
            // One past the last is the first, one before the first the last.
            tab = ((tab + step) % tabCount + tabCount) % tabCount;
            Relayout();
        }

        // The selected entry becomes the right command; a selection past the entries gives the
        // tab's fallback (unchanged when it is null), no entries and no fallbacks none at all.
        public void RefreshSelection()
        {
            ObjectList entries = CurrentEntries();
            if (entries != null && selected < entries.Count())
            {
                SoftCommand entry = (SoftCommand)entries.Get(selected);
                RightCommand = entry;
                DebugLog.LogValue(SelectionLogPrefix + (entry != null ? entry.Label : null));
                PositionSoftCommands();
            }
            else if (tabFallbacks != null && tab < tabFallbacks.Count())
            {
                SoftCommand fallback = (SoftCommand)tabFallbacks.Get(tab);
                if (fallback != null)
                {
                    RightCommand = fallback;
                    PositionSoftCommands();
                }
            }
            else
            {
                RightCommand = null;
            }
            linesWanted = true;
            selectedAt = GameController.NowSeconds();
        }

        // The selected entry's action, when it has one; the selection is refreshed either way.
        public void ActivateSelected()
        {
            ObjectList entries = CurrentEntries();
            if (entries != null && selected < entries.Count())
            {
                SoftCommand entry = (SoftCommand)entries.Get(selected);
                if (entry != null && entry.Action != null)
                    entry.Action.Run();
            }
            RefreshSelection();
        }

        // 0..99, wrapping at both ends.
        public void ChangeQuantity(int step)
        {
            quantity += step;
            if (quantity < 0)
                quantity = 99;
            if (quantity > 99)
                quantity = 0;
            RefreshSelection();
            UpdatePrice();
        }

        public void SetTabCommand(SoftCommand command, int index)
        {
            tabCommands[index] = command;
        }

        public void SetWideMode(bool flag)
        {
            wideMode = flag;
        }

        public void ClearSoftCommands()
        {
            LeftCommand = null;
            RightCommand = null;
        }

        public void InitSoftCommands()
        {
            RightCommand = SoftCommand.CreateWithId(GameTexts.OkLabel, 1);
            PositionSoftCommands();
        }

        // The commands' buttons inside the panel (a button is centred on its x, its top at its y):
        // a command without a label is dropped; one command at the bottom right, two one above
        // the other.
        public void PositionSoftCommands()
        {
            int s = Scale;
            if (RightCommand != null && string.IsNullOrEmpty(RightCommand.Label))
                RightCommand = null;
            if (LeftCommand != null && string.IsNullOrEmpty(LeftCommand.Label))
                LeftCommand = null;
            int x = panelX + panelWidth - ScreenBase.softButtonWidth / 2 - 15 * s;
            int b = panelY + panelHeight - UiComponent.CommandBarHeight;
            if (LeftCommand == null)
            {
                if (RightCommand != null)
                    Place(RightCommand, x, b - 28 * s);
            }
            else
            {
                if (RightCommand != null)
                    Place(RightCommand, x, b - 48 * s);
                Place(LeftCommand, x, b - 10 * s);
            }
        }

        static void Place(SoftCommand command, int x, int y)
        {
            command.OptionA = x;
            command.OptionB = y;
        }

        // ---- Screen protocol ------------------------------------------------------------------

        public override void Show()
        {
            // Shown again while current, it keeps the screen it returns to.
            if (GameController.CurrentScreen != this)
                previousScreen = GameController.CurrentScreen;
            selectedAt = GameController.NowSeconds();
            linesWanted = true;
            popupWidth = 60 * GameController.ResourceSet + 86;
            wideMode = false;
            pagedScroll = false;
            base.Show();
        }

        // The popup only, when it is open; else back to the screen beneath.
        public void Close()
        {
            if (popupOpen)
            {
                popupOpen = false;
                return;
            }
            if (GameController.ScrollView != null)
                GameController.ScrollView.active = false;
            compact = false;
            if (previousScreen != null)
                previousScreen.Show();
            GameScreen.PreviewCharacter = null;
            wideMode = false;
            RightCommand = null;
            ContinueLesson();
        }

        // Back from the grid in a lesson: the second lesson goes on in area 25, the fourth in 57.
        static void ContinueLesson()
        {
            if (!GameController.TutorialFlag)
                return;
            if (World.mapId == 25 && TutorialGuide.SecondStep != 0)
            {
                TutorialGuide guide = new TutorialGuide();
                GameController.Guide = guide;
                if (TutorialGuide.SecondStep == 2)
                    TutorialGuide.SecondStep = 3;
                guide.NextStepSecondLesson(GameScreen.GetInstance());
                GameSettings.Player.facing = MapWalker.faceBack;
            }
            else if (World.mapId == 57)
            {
                TutorialGuide guide = new TutorialGuide();
                GameController.Guide = guide;
                guide.NextStepFourthLesson(GameScreen.GetInstance());
            }
        }

        // The strip menu's close corner.
        public override void OnCloseButton()
        {
            Close();
        }

        public override void OnCommand(int id)
        {
            if (id == 1)
                ActivateSelected();
        }

        // Notifications addressed to the current screen (a popup menu's or the area menu's
        // entry without action or listener) belong to the screen beneath, which opened this one:
        // they are passed on unchanged.
        public override void OnMenuItem(int code)
        {
            if (previousScreen != null)
                previousScreen.OnMenuItem(code);
        }

        // From the scroll view: a press on cell `offset` (byDrag false) selects it, a completed
        // tap (true) on the cell already selected also runs it. Nothing while the popup is open.
        public override void SetScrollOffset(int offset, bool byDrag)
        {
            base.SetScrollOffset(offset, byDrag);
            if (popupOpen)
                return;
            if (offset == selected && RightCommand != null && byDrag)
                RightCommand.Execute();
            SoftCommand tabCommand = tabCommands != null && tab >= 0 && tab < tabCommands.Length ? tabCommands[tab] : null;
            LeftCommand = tabCommand;
            if (tabCommand != null)
                PositionSoftCommands();
            selected = offset;
            RefreshSelection();
        }

        public override void Update()
        {
            ListMenu.GetInstance().UpdateScroll();
            if (previousScreen != null)
                previousScreen.Update();
            ObjectList entries = CurrentEntries();
            if (entries == null)
                return;
            for (int i = 0; i < entries.Count() && linesWanted; i++)
            {
                SoftCommand entry = (SoftCommand)entries.Get(i);
                if (entry != null)
                    entry.Update();
            }
        }

        public override void ProcessInput()
        {
            if (popupOpen)
                PopupInput();
            else
                GridInput();
            if (!dragging && !popupOpen)
                base.ProcessInput();
        }

        void GridInput()
        {
            int d = ListMenu.GetInstance().HandleTouch();
            if (d != 0)
            {
                MoveSelection(d);
                GameController.PointerPressed = false;
            }
        }

        void PopupInput()
        {
            if (popupCloseCountdown > 0)
            {
                popupCloseCountdown--;
                if (popupCloseCountdown == 0)
                    Close();
            }
            if (GameController.PointerPressed)
                GameController.Painter.HandleTextListInput(cellSize, selected, panelX, panelY, columns, popupWidth, popupHeight);
            int band = UiComponent.LayoutValueB != 0 ? UiComponent.LayoutValueB : GameController.BottomBarHeight;
            // A press anywhere above the bottom band is the popup's.
            if (GameController.HitTestIfPressed(0, 0, GameController.ScreenWidth, GameController.ScreenHeight - band))
                GameController.PointerPressed = false;
            if (minusFlash > 0)
                minusFlash--;
            if (plusFlash > 0)
                plusFlash--;
        }
    }
}
