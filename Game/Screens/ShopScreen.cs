using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The screen listing what the server offers for sale (its -23 reply), opened over the screen
    // that was current, which goes on updating and is painted underneath. Each row's code decides
    // what choosing it does: a web link (asked first, opened only through GameSettings.OpenUrl),
    // the two-field account form (-56), a map request (-76), a store purchase through the native
    // purchase plug-in (iOSPlugins.PurchaseItem; the screen itself buys nothing), else a plain
    // purchase request (-91) that closes the screen. A second tab shows the player's name and
    // balances. On map 25 the screen shows two fixed choice rows instead, and choosing one asks
    // for an amount with the number keyboard (75). Two presentations: inside the strip menu over
    // the previous screen, or filling the screen under the hall's header while the hall overlay
    // is active. One instance for the run; painting is in ShopScreen_Paint.cs, the actions in
    // ShopScreen_Actions.cs. Main thread only.
    public partial class ShopScreen : ScreenBase
    {
        // The map whose shop is the two exchange rows.
        public const int ExchangeMap = 25;
        public const int EntryMode = 0;
        public const int ChoiceMode = 1;

        // Null until GetInstance.
        public static ShopScreen Instance;

        // The rows (ShopOffer), in server order.
        public ObjectList entries = new ObjectList();
        public ScreenBase previousScreen;
        // Id 1: closes the screen.
        public SoftCommand closeCommand;
        // Drawn at the left of every entry row; loaded by the first layout, dropped on close.
        public GameImage rowImage;
        public int mode;
        // 0 the rows, 1 the balance page.
        public int tab;
        // The list area.
        public int x, y, width, height;
        public int rowHeight;
        // Offset of the selected choice row's text when it is wider than the list.
        public int marqueeX;
        public int marqueeStep = -1;
        // The touch the scroll view reports on: its press frame and the selection at its start,
        // with which a confirmed tap is compared.
        long touchPressFrame = -1;
        bool touchOpen;
        int selectionAtTouch;

        static int Scale { get { return UiComponent.Unit; } }
        static bool Overlay { get { return OverlayScreen.IsActive; } }

        public static ShopScreen GetInstance()
        {
            if (Instance == null)
                Instance = new ShopScreen();
            return Instance;
        }

        ShopScreen()
        {
            closeCommand = SoftCommand.CreateWithId(ShopTexts.BackText, 1);
        }

        // The selected row.
        public int Selected { get { return scrollOffset; } }

        public int RowCount { get { return mode == ChoiceMode ? 2 : entries.Count(); } }

        // ---- Opening ------------------------------------------------------------------------------

        // The rows of a -23 reply (ShopOffer each; null is no rows).
        public void SetItems(ObjectList rows)
        {
            ComputeRect();
            entries = rows ?? new ObjectList();
            SetupScroller();
            marqueeX = 0;
        }

        // Over the given screen, on the first tab with the first row selected.
        public void Open(ScreenBase previous)
        {
            Layout();
            tab = 0;
            scrollOffset = 0;
            marqueeX = 0;
            marqueeStep = -1;
            touchOpen = false;
            if (previous != this)
                previousScreen = previous;
            dragging = true;
            LeftCommand = null;
            MiddleCommand = null;
            RightCommand = Overlay ? closeCommand : null;
            GameController.CurrentScreen = this;
        }

        // After a size change (the controller calls Layout once more later in the same pass).
        public void Relayout()
        {
            ComputeRect();
            Layout();
        }

        public void ComputeRect()
        {
            int margin = UiComponent.LayoutValueA;
            if (Overlay)
            {
                width = GameController.ScreenWidth + 8;
                height = GameController.ScreenHeight - 25 - ScreenBase.headerHeight + 2 * margin;
            }
            else
            {
                width = FormWidth();
                height = 8 * ScreenBase.softBarSize;
                if (height > GameController.ScreenHeight - ScreenBase.softBarSize)
                    height = GameController.ScreenHeight - ScreenBase.softBarSize;
            }
            rowHeight = ScreenBase.softBarSize;
            x = GameController.CenterX - width / 2;
            SetupScroller();
        }

        // The login form's width; before the login form was laid out, the screen less 40 units.
        static int FormWidth()
        {
            LoginScreen login = LoginScreen.Instance;
            if (login != null && login.formWidth > 0)
                return login.formWidth;
            return GameController.ScreenWidth - 40 * Scale;
        }

        public void Layout()
        {
            if (rowImage == null)
                LoadRowImage();
            string title;
            if (World.mapId == ExchangeMap)
            {
                mode = ChoiceMode;
                title = ShopTexts.TabTitles[1];
            }
            else
            {
                mode = EntryMode;
                title = ShopTexts.TabTitles[0];
            }
            ListMenu menu = ListMenu.GetInstance();
            menu.Open(title, width, height, 2, 0, new string[] { title, ShopTexts.TabTitles[2] });
            if (Overlay)
                menu.y = ScreenBase.headerHeight + 26;
            y = menu.y;
            ComputeRect();
            SetupScroller();
        }

        // A pack or picture that is missing is logged; the rows are then drawn without the icon
        // and the next layout tries again.
        void LoadRowImage()
        {
            try
            {
                AssetCache.GetOrLoad(GameTexts.Text76);
                rowImage = AssetCache.Load(ShopTexts.RowImageName);
                AssetCache.Release();
            }
            catch (System.IO.IOException failure)
            {
                DebugLog.LogException(failure);
            }
        }

        public void SetupScroller()
        {
            int count = RowCount;
            if (count == 0)
                return;
            int margin = UiComponent.LayoutValueA;
            int top = y;
            if (!Overlay)
                top += ListMenu.stripHeight + margin;
            int visible = height - (ListMenu.stripHeight + 2 * margin) - margin;
            GameController.ScrollView.Init(x, top, width, rowHeight, width, count * rowHeight, width, visible, count);
        }

        // ---- Commands -----------------------------------------------------------------------------

        public override void OnCommand(int id)
        {
            if (id == 0)
                ActivateSelected();
            else if (id == 1)
                Close();
        }

        // Back: closes the account form when it is open (its close action runs), else the
        // screen.
        public override void Hook()
        {
            if (FormOpen())
                InputDialog.GetInstance().Dismiss();
            else
                Close();
        }

        public void Close()
        {
            if (GameController.ScrollView != null)
                GameController.ScrollView.active = false;
            rowImage = null;
            if (previousScreen != null)
                previousScreen.Show();
        }

        // The scroll view's report: a confirmed tap on the row that was selected when the touch
        // began (on the rows' tab) runs it, a tap on another row only selects it. The scroll view
        // reports the row under a pressing finger before it confirms the tap, so the row of the
        // touch's start is what the tap is compared with.
        public override void SetScrollOffset(int offset, bool byDrag)
        {
            ScrollView view = GameController.ScrollView;
            bool newTouch = !touchOpen;
            if (view != null && view.pressFrame != touchPressFrame)
            {
                touchPressFrame = view.pressFrame;
                newTouch = true;
            }
            if (newTouch)
            {
                touchOpen = true;
                selectionAtTouch = scrollOffset;
            }
            if (byDrag)
            {
                touchOpen = false;
                if (offset == selectionAtTouch && ListMenu.GetInstance().selected == 0)
                    ActivateSelected();
            }
            scrollOffset = offset;
        }

        public void ActivateSelected()
        {
            if (mode == EntryMode)
                SelectEntry();
            else
                OpenAmountKeyboard();
        }

        // What the selected entry row does; the first matching rule applies.
        public void SelectEntry()
        {
            if (scrollOffset < 0 || scrollOffset >= entries.Count())
                return;
            ShopOffer entry = (ShopOffer)entries.Get(scrollOffset);
            string code = entry.code ?? "";
            if (code.Contains(ShopTexts.LinkMarker))
            {
                string name = GameSettings.Player != null ? GameSettings.Player.name ?? "" : "";
                UiFont font = GameController.Font0;
                string link = font != null ? font.Replace(code, ShopTexts.PlayerNamePlaceholder, name)
                                           : code.Replace(ShopTexts.PlayerNamePlaceholder, name);
                GameController.ShowMessageWithAction(ShopTexts.OpenLinkQuestion, new ShopLinkAction(link));
            }
            else if (code.Contains(ShopTexts.FormMarker))
            {
                OpenAccountForm(AfterMarker(code, ShopTexts.FormMarker), entry.label);
            }
            else if (code.Contains(ShopTexts.MapMarker))
            {
                GameScreen.Maps.SendCmdM76(AfterMarker(code, ShopTexts.MapMarker));
                GameController.ShowLoading();
            }
            else if (entry.kind == ShopTexts.StoreKind)
            {
                for (int k = 0; k < ShopTexts.ProductCodes.Length; k++)
                    if (code == ShopTexts.ProductCodes[k])
                        iOSPlugins.PurchaseItem(ShopTexts.StorePrefix + ShopTexts.ProductCodes[k], GameSettings.Player != null ? GameSettings.Player.name : null,
                                                GameSettings.ServerLabel);
            }
            else
            {
                GameController.ShowLoading();
                GameScreen.Games.SendCmdM91(entry.requestKey ?? "");
                closeCommand.Execute();
            }
        }

        // The code with everything up to and including the marker's first occurrence removed.
        static string AfterMarker(string code, string marker)
        {
            int at = code.IndexOf(marker, StringComparison.Ordinal);
            return code.Substring(at + marker.Length);
        }

        // The two-field account form in the shared input dialog; the done command and finishing
        // the keyboard on either field submit it; closing the dialog (its corner, or back) runs
        // the form's close action. The dialog gets no confirm action of its own: the last
        // caller's would otherwise run on this form's close.
        public void OpenAccountForm(string formKey, string title)
        {
            UiComponent owner = GameController.CurrentScreen;
            TextField first = new TextField("", owner, null);
            TextField second = new TextField("", owner, null);
            first.InputMode = 0;
            second.InputMode = 3;
            first.KeyboardClosedAction = new ShopFormSubmitAction(this, formKey, first, second);
            second.KeyboardClosedAction = new ShopFormSubmitAction(this, formKey, first, second);
            ShopFormSubmitAction confirm = new ShopFormSubmitAction(this, formKey, first, second);
            InputDialog dialog = InputDialog.GetInstance();
            dialog.Open(new TextField[] { first, second }, title ?? "",
                        new string[][] { new string[] { ShopTexts.FormFieldLabels[0], ShopTexts.AccountFormPrompt }, new string[] { ShopTexts.FormFieldLabels[1], "" } },
                        new SoftCommand(ShopTexts.DoneText, confirm));
            dialog.action = null;
            dialog.closeAction = new ShopFormCloseAction(this);
            dialog.Show();
        }

        public static bool FormOpen()
        {
            return GameController.ActiveDialog != null && GameController.ActiveDialog == InputDialog.GetInstance();
        }

        public void SubmitAccount(string formKey, string first, string second)
        {
            if (string.IsNullOrEmpty(first))
                GameController.ShowMessage(ShopTexts.FormErrors[0]);
            else if (string.IsNullOrEmpty(second))
                GameController.ShowMessage(ShopTexts.FormErrors[1]);
            else
            {
                GameScreen.Games.SendCmdM56(formKey, first, second);
                ActivateSelected();
                GameController.ShowLoading();
            }
        }

        public void OpenAmountKeyboard()
        {
            KeyboardInput.Open(ShopTexts.AmountLabel, KeyboardInput.ModeNumeric, "", new ShopAmountCallback(this));
        }

        public void MoveTab(int delta)
        {
            tab += delta;
            string title;
            if (tab == 0)
            {
                title = mode == EntryMode ? ShopTexts.TabTitles[0] : ShopTexts.TabTitles[1];
                LeftCommand = null;
            }
            else
            {
                title = ShopTexts.TabTitles[2];
            }
            ListMenu.GetInstance().SetTitleAndSelection(title, tab);
        }

        // ---- Frame --------------------------------------------------------------------------------

        public override void ProcessInput()
        {
            base.ProcessInput();
            if (Overlay)
                return;
            int d = ListMenu.GetInstance().HandleTouch();
            if (d != 0)
            {
                MoveTab(d);
                GameController.PointerPressed = false;
            }
        }

        public override void Update()
        {
            ListMenu.GetInstance().UpdateScroll();
            if (previousScreen != null && previousScreen != this)
                previousScreen.Update();
            StepMarquee();
            if (tab == 0)
            {
                if (World.mapId == ExchangeMap)
                    LeftCommand = null;
                else
                    MiddleCommand = null;
            }
            else
            {
                LeftCommand = null;
                MiddleCommand = null;
            }
        }

        // The selected row's text swings between 0 and the part that does not fit, one pixel a
        // frame, when it is wider than the list less 20.
        void StepMarquee()
        {
            string text = SelectedText();
            UiFont font = GameController.Font0;
            int w = text != null && font != null ? font.MeasureString(text) : 0;
            if (w > width - 20)
            {
                marqueeX += marqueeStep;
                if (marqueeX <= -(w - (width - 30)))
                    marqueeStep = 1;
                else if (marqueeX > 0)
                    marqueeStep = -1;
            }
            else
            {
                marqueeX = 0;
            }
        }

        string SelectedText()
        {
            int i = scrollOffset;
            if (mode == ChoiceMode)
                return i >= 0 && i < 2 ? ShopTexts.ChoiceTexts[i] : null;
            return i >= 0 && i < entries.Count() ? ((ShopOffer)entries.Get(i)).label : null;
        }
    }
}
