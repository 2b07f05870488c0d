using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The game hall: a full screen of the hall's items as large icons with their names in a grid
    // of four columns, which the player drags sideways and enters by tapping one. The class also
    // holds what the rest of the game shares with the hall: the hall-mode flag IsActive (areas
    // route their menus through Panel and take their titles from the hall names while it is set),
    // the hall's message box and area menu (made by the painters' LoadSharedImages, dropped by
    // ReleaseSharedImages), and the pictures both use. One shared instance; main thread only.
    public partial class OverlayScreen : ScreenBase
    {
        public const string IconSheetName = "Ui/HallIcons";
        public const string SelectionImageName = "Ui/HallSelection";
        public const string LabelFontFile = "Hall";
        public const int LabelColour = 0xC4F3EA;
        public const int Columns = 4;
        // Within this many pixels (times the display scale) of the press a release is a tap.
        public const int TapSlop = 10;
        // A fling needs more than this many pixels of movement since the last sample...
        public const int FlingDistance = 40;
        // ... in fewer than this many frames.
        public const int FlingFrames = 20;

        // Null until GetInstance.
        public static OverlayScreen Instance;

        // Hall mode: set by every Show; the screens of the game flow clear it when the player
        // leaves the hall. It starts clear: set before the hall's message box exists (the painters
        // make it when the hall is entered), every message box of the start-up road would go to a
        // box that is not there and be lost.
        public static bool IsActive;
        // While set, AddNotice ignores notices.
        public static bool SuppressNotices;
        // The hall's area menu, in which the areas open their command lists in hall mode; the
        // painters' LoadSharedImages makes a new one each time the overlay is prepared.
        public static AreaMenu Panel;
        // The overlay's dialog (made and dropped with the panel).
        public static OptionDialog Dialog;
        // The message box of hall mode: the shared MessageBox passes every show to it while
        // IsActive.
        public static OverlayMessageBox HallMessageBox;
        // The painters' alternate area texts (SelectAreaText).
        public static bool AlternateText;
        // Hides the two right-hand top-bar buttons (DrawScreenFrame).
        public static bool HidesCornerButtons;

        // Frame i is the icon of hall item i, 70 x 70 times the display scale.
        public static SpriteSheet IconSheet;
        public static GameImage SelectionImage;
        public static UiFont LabelFont;

        // The grid's horizontal offset, the offset it eases toward, the largest offset (never
        // below 0) and the sixteenths the easing carries.
        public static int ScrollOffset;
        public static int ScrollTarget;
        public static int ScrollMax;
        public static int ScrollFraction;
        // The current press has moved, or its tap has been used.
        public static bool Moved;
        // 1 after the leave command.
        public static int LeaveRequested;

        // Id 0; not on the soft-key bar.
        readonly SoftCommand enterCommand;
        public int gridX, gridY;
        public int cellWidth;
        public int columns = Columns;
        public int iconSize;
        public int selected;
        public float pressFrame;
        public int pressX;
        public int dragStartOffset;
        public float velocity;
        public float sampleX;
        public float sampleFrame = -1;
        // Rises by 1.0 at every input step.
        public float frameCounter;
        public float confirmCountdown;
        public bool holding;
        // The pointer x of the previous input step (the drag's per-frame movement).
        int lastPointerX;

        public static OverlayScreen GetInstance()
        {
            if (Instance == null)
                Instance = new OverlayScreen();
            return Instance;
        }

        OverlayScreen()
        {
            enterCommand = SoftCommand.CreateWithId(GameTexts.ConfirmLabel, 0);
            LeftCommand = SoftCommand.CreateWithId(GameTexts.BackLabel, 2);
            RightCommand = SoftCommand.CreateWithId(GameTexts.CancelLabel, 1);
        }

        // The hall's items: the entries of the hall item name table.
        public static string[] ItemNames
        {
            get
            {
                string[] names = GameTexts.List301;
                if (names == null)
                {
                    GameTexts.InitTables();
                    names = GameTexts.List301;
                }
                return names ?? new string[0];
            }
        }

        public static int ItemCount { get { return ItemNames.Length; } }

        // ---- Shared pictures and state ------------------------------------------------------------

        // Loads the hall's pictures once (the painters ask for them too); a missing picture is
        // the loader's log line and is left out of the drawing.
        public static void LoadSharedImages()
        {
            if (IconSheet != null)
                return;
            int s = UiComponent.Unit;
            string prefix = GameTexts.GetAssetPrefix();
            GameImage icons = GameImage.Load(prefix + IconSheetName);
            IconSheet = icons != null ? new SpriteSheet(icons, 70 * s, 70 * s) : null;
            SelectionImage = GameImage.Load(prefix + SelectionImageName);
            if (PanelScreen.BackgroundImage == null)
                PanelScreen.BackgroundImage = GameImage.Load(prefix + PainterPictures.PanelBackgroundName);
            // Kind 13 on a font file of its own, text and outline in the label colour.
            LabelFont = new UiFont(13, LabelFontFile, LabelColour, LabelColour);
        }

        public static void ResetSharedState()
        {
            LabelFont = null;
            IconSheet = null;
            SelectionImage = null;
            Panel = null;
            HallMessageBox = null;
            PanelScreen.BackgroundImage = null;
        }

        public static void ApplyScreenSize()
        {
            GameController.ScreenHeight = (int)ScreenScaler.Height;
            GameController.FullHeight = (int)ScreenScaler.Height;
            GameController.Painter.Relayout();
        }

        // The soft-key bar's height is the footer; the content ends above it and the three bar
        // entries sit on it.
        public static void ApplyFooter()
        {
            GameController.BottomBarHeight = DialogPanel.LineHeight;
            GameController.ScreenHeight = (int)ScreenScaler.Height - GameController.BottomBarHeight;
            for (int i = 0; i < GameController.SlotEntries.Length; i++)
                if (GameController.SlotEntries[i] != null)
                    GameController.SlotEntries[i].Y = GameController.FullHeight - GameController.BottomBarHeight;
        }

        // Area command 6 when the hall mode was clear: the hall's set-up (its footer, pictures,
        // message box and panel), so that the hall mode the command turns on has the bar its soft
        // keys stand on, the box its messages go to and the panel the areas open their menus in.
        public static void Open()
        {
            if (GameController.Painter == null)
                return;
            ApplyFooter();
            GameController.Painter.LoadSharedImages();
        }

        // ---- Show, layout, commands ------------------------------------------------------------

        public override void Show()
        {
            if (GameController.PopupMenu != null && GameController.PopupMenu.IsOpen)
                GameController.PopupMenu.Close();
            GameController.HideMessageBox();
            LoadSharedImages();
            GameController.CurrentScreen = this;
            Relayout();
            if (GameController.RoomWaitFlag == 0)
                GameController.RoomWaitFlag = 1;
            Moved = true;
            IsActive = true;
        }

        public void Relayout()
        {
            int s = UiComponent.Unit;
            int h = GameController.FullHeight;
            int f = GameController.BottomBarHeight;
            int t = TitleLineHeight();
            if (GameController.ClientMode == 2)
                gridY = (h - f - t / 2) / 2;
            else
                gridY = 2 * ((h - 2 * (f / 3)) / 3) - t - 5;
            columns = Columns;
            iconSize = 70 * s;
            cellWidth = System.Math.Min(GameController.ScreenWidth / Columns, 100 * s);
            gridX = (GameController.ScreenWidth - Columns * cellWidth) / 2 + cellWidth / 2;
            ScrollMax = System.Math.Max(0, Columns * cellWidth - GameController.ScreenWidth);
            ApplyFooter();
        }

        static int TitleLineHeight()
        {
            UiFont font = GameController.Font1;
            return font != null ? font.LineHeight() : 0;
        }

        // Item i's point relative to the grid origin, before the horizontal offset.
        public int ItemX(int i) { return (i % Columns) * cellWidth; }
        public int ItemY(int i) { return (i / Columns) * (cellWidth + cellWidth / 5); }

        public override void OnCommand(int id)
        {
            switch (id)
            {
                case 0:
                    EnterItem(selected);
                    break;
                case 1:
                    LeaveRequested = 1;
                    GameController.ListScrollFlag = false;
                    GameRequests.GetInstance().SendCmdM96();
                    GameController.ShowLoading();
                    break;
                case 2:
                    GameRequests.GetInstance().SendCmdM61(1);
                    GameController.ShowLoading();
                    break;
            }
        }

        // Slot 18.
        public void RequestLeave()
        {
            OnCommand(1);
        }

        public void EnterItem(int item)
        {
            GameController.ShowLoading();
            GameRequests.GetInstance().SendCmdM1(3);
            GameScreen.HallItem = (sbyte)item;
        }

        public void Confirm()
        {
            Moved = true;
            HandleCommand(enterCommand);
        }

        // ---- Input and update ------------------------------------------------------------------

        public override void ProcessInput()
        {
            frameCounter += 1f;
            int s = UiComponent.Unit;
            IUiPainter painter = GameController.Painter;
            // The top bar's buttons wait while an active guide holds the hall's input; a guide
            // that only shows its page (not active) leaves them to the player.
            if (GameController.PointerPressed && !GuideHoldsInput())
                painter.HandleHudButtons();
            if (GameController.PointerPressed)
            {
                int lineHeight = TitleLineHeight();
                for (int i = 0; i < ItemCount; i++)
                {
                    int x = gridX + ItemX(i) - ScrollOffset - iconSize / 2;
                    int y = gridY + ItemY(i) - iconSize / 2;
                    if (GameController.HitTestIfPressed(x, y, iconSize, iconSize + lineHeight + 10))
                    {
                        pressX = GameController.PressX;
                        pressFrame = frameCounter;
                        dragStartOffset = ScrollOffset;
                        velocity = 0;
                        GameController.PointerPressed = false;
                        holding = true;
                        lastPointerX = GameController.PointerX;
                        sampleX = GameController.PointerX;
                        sampleFrame = frameCounter;
                        break;
                    }
                }
            }
            if (holding)
                Drag(s);
            painter.HandleSoftKeys(LeftCommand, MiddleCommand, RightCommand);
        }

        void Drag(int s)
        {
            float dt = frameCounter - pressFrame;
            int pointerX = GameController.PointerX;
            int dx = lastPointerX - pointerX;
            lastPointerX = pointerX;
            if (GameController.PointerHeld)
            {
                if (((int)frameCounter & 1) == 0)
                {
                    sampleX = pointerX;
                    sampleFrame = frameCounter;
                }
                velocity = 0;
                if (ScrollTarget > 0 && ScrollTarget < ScrollMax)
                {
                    dragStartOffset += dx;
                    ScrollTarget = dragStartOffset;
                }
                else
                {
                    ScrollTarget = dragStartOffset + (pressX - pointerX) / 2;
                }
                ScrollOffset = ScrollTarget;
            }
            if (dt < FlingFrames && cellWidth > 0)
            {
                int item = (ScrollTarget + pointerX - (gridX - cellWidth / 2)) / cellWidth;
                selected = System.Math.Max(0, System.Math.Min(ItemCount - 1, item));
            }
            bool far = IntMath.Abs(pointerX - GameController.PressX) >= TapSlop * s ||
                       IntMath.Abs(GameController.PointerY - GameController.PressY) >= TapSlop * s;
            if (far)
                Moved = true;
            else if (dt >= 3 && dt <= 8)
                Moved = false;
            if (!GameController.PointerReleased)
                return;
            float movement = sampleX - pointerX;
            int frames = (int)(frameCounter - sampleFrame);
            if (System.Math.Abs(movement) > FlingDistance && frames < FlingFrames && ScrollTarget > 0 && ScrollTarget < ScrollMax)
                velocity = movement / System.Math.Max(1, frames) * 10;
            sampleFrame = -1;
            if (!far)
            {
                if (dt > 4)
                {
                    if (!Moved)
                        Confirm();
                }
                else
                {
                    confirmCountdown = 5f;
                    Moved = false;
                }
                GameController.Painter.TickerOperation18();
            }
            holding = false;
        }

        public override void Update()
        {
            if (confirmCountdown > 0)
            {
                confirmCountdown -= 1f;
                if (confirmCountdown <= 0 && !GameController.IsCurrent(TextListScreen.Instance))
                    Confirm();
            }
            bool outside = ScrollOffset < 0 || ScrollOffset > ScrollMax;
            if (velocity == 0 && outside)
            {
                ScrollTarget = ScrollOffset < 0 ? 0 : ScrollMax;
            }
            else
            {
                if (outside)
                {
                    velocity = System.Math.Max(-500f, System.Math.Min(500f, velocity));
                    velocity -= velocity / 5;
                    if (System.Math.Abs(velocity / 10) <= 10)
                        velocity = 0;
                }
                ScrollOffset += (int)(velocity / 15);
                ScrollTarget = ScrollOffset;
                velocity -= velocity / 20;
            }
            if (ScrollOffset != ScrollTarget)
            {
                int step = (ScrollTarget - ScrollOffset) * 4;
                ScrollFraction += step;
                ScrollOffset += ScrollFraction >> 4;
                ScrollFraction &= 15;
            }
        }

        // ---- Painting ----------------------------------------------------------------------------

        public override void PaintContent(DrawSurface surface)
        {
            IUiPainter painter = GameController.Painter;
            int frameHeight = IconSheet != null ? IconSheet.frameHeight : iconSize;
            painter.DrawPanelBackground(surface);
            if (GameController.ClientMode != 2)
                painter.DrawPanelEmblem(surface, GameController.CenterX, (gridY - frameHeight / 2) / 2);
            surface.Translate(gridX, gridY);
            surface.Translate(-ScrollOffset, 0);
            UiFont font = GameController.Font1;
            string[] names = ItemNames;
            for (int i = 0; i < names.Length; i++)
            {
                int x = ItemX(i), y = ItemY(i);
                if (IconSheet != null)
                    IconSheet.DrawFrame(i, x, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
                if (font != null)
                    font.DrawString(surface, names[i], x, y + frameHeight / 2 + 5, TextAlign.Centre);
                if (i == selected && !Moved && SelectionImage != null)
                    surface.DrawImage(SelectionImage, x, y, DrawSurface.HCenter | DrawSurface.VCenter);
            }
        }

        public override void Paint(DrawSurface surface)
        {
            IUiPainter painter = GameController.Painter;
            GameController.BeginScreenDraw(surface);
            PaintContent(surface);
            GameController.BeginScreenDraw(surface);
            painter.DrawBottomBar(surface);
            if (GameController.ActiveDialog == null || GameController.ActiveDialog != HallMessageBox)
                painter.DrawSoftKeys(surface, LeftCommand, MiddleCommand, RightCommand);
            painter.DrawScreenFrame(surface);
        }

        // Tests: forgets the shared instance and the class-wide state.
        internal static void Forget()
        {
            Instance = null;
            ScrollOffset = ScrollTarget = ScrollMax = ScrollFraction = 0;
            Moved = false;
            LeaveRequested = 0;
            IsActive = false;
        }
    }
}
