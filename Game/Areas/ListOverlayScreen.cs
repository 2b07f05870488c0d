using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The icon grid picker: a scrolling grid of icon cells, six a row, in a list panel over the
    // screen it was opened from. Each cell holds an icon number (0 = empty) and shows its index.
    // Selecting a non-empty cell a second time sends the choice (request 50 with the map screen's
    // list context and the index) and returns to the previous screen; the close square returns
    // without a choice after 5 frames. The shared scroll view drags the grid and reports taps
    // (SetScrollOffset: index and confirm flag; SetDragging: hides the selection). Main thread
    // only.
    public class ListOverlayScreen : ScreenBase
    {
        public const string IconSheetName = "Ui/GridIcons";
        public const string SelectionImageName = "Ui/GridSelection";
        public const int Columns = 6;
        public const int VisibleRows = 4;
        public const int CloseFrames = 5;

        // Null until GetInstance.
        public static ListOverlayScreen Instance;

        // The cells' icon frames, 34 x 16 times the display scale; drawn centred.
        public static SpriteSheet IconSheet;
        public static GameImage SelectionImage;

        public int[] cells = new int[0];
        public ScreenBase previous;
        public int cellSize;
        public int gridX, gridY;
        public int gridWidth;
        public int viewHeight;
        // Frames until the picker closes; 0 = not closing.
        public sbyte closeCountdown;
        // The selected cell (the scroll view's SetScrollOffset) and whether its picture is hidden
        // (its SetDragging; Open sets it).
        public int Selected { get { return scrollOffset; } }
        public bool SelectionHidden { get { return dragging; } }

        public static ListOverlayScreen GetInstance()
        {
            if (Instance == null)
                Instance = new ListOverlayScreen();
            return Instance;
        }

        ListOverlayScreen()
        {
            LoadImages();
            cellSize = 50 * GameController.ResourceSet;
            viewHeight = VisibleRows * cellSize;
        }

        // A missing picture is the loader's log line and is left out of the drawing.
        static void LoadImages()
        {
            int s = UiComponent.Unit;
            string prefix = GameTexts.GetAssetPrefix();
            GameImage icons = GameImage.Load(prefix + IconSheetName);
            IconSheet = icons != null ? new SpriteSheet(icons, 34 * s, 16 * s) : null;
            SelectionImage = GameImage.Load(prefix + SelectionImageName);
        }

        public void Open(ScreenBase from)
        {
            previous = from == this ? previous : from;
            GameController.CurrentScreen = this;
            scrollOffset = 0;
            dragging = true;
            closeCountdown = 0;
        }

        public void SetCells(int[] values)
        {
            int s = UiComponent.Unit;
            int c = cellSize;
            cells = values ?? new int[0];
            gridX = GameController.CenterX - (Columns * c + 10) / 2;
            gridY = GameController.FullHeight / 2 - VisibleRows * c / 2 + 40 * s / 2;
            gridWidth = Columns * c + 10;
            GameController.ScrollView.Init(gridX, gridY, c, c, Columns * c, RowsFor(cells.Length) * c, Columns * c,
                                           viewHeight - NoticeScreen.PanelMargin, cells.Length);
        }

        public static int RowsFor(int count)
        {
            return count / Columns + (count % Columns != 0 ? 1 : 0);
        }

        // Slot 22: a second selection of the selected cell with the confirm flag confirms.
        public override void SetScrollOffset(int index, bool confirm)
        {
            if (confirm && index == scrollOffset)
                Confirm();
            scrollOffset = index;
        }

        public void Confirm()
        {
            int index = scrollOffset;
            if (index >= 0 && index < cells.Length && cells[index] != 0)
            {
                GameController.ScrollView.pressed = false;
                if (previous != null)
                    previous.Show();
                ListRequests.GetInstance().SendCmd50(GameScreen.ListContext, index);
            }
            else
            {
                GameController.ShowMessage(GameTexts.Text205);
            }
        }

        public override void ProcessInput()
        {
            int s = UiComponent.Unit;
            if (GameController.PointerPressed &&
                GameController.HitTestIfPressed(gridX + gridWidth - 30 * s, gridY - ListMenu.stripHeight - 10 * s, 30 * s, 30 * s))
            {
                closeCountdown = CloseFrames;
                GameController.PointerPressed = false;
            }
            base.ProcessInput();
        }

        public override void Update()
        {
            if (closeCountdown > 0)
            {
                closeCountdown--;
                if (closeCountdown == 0)
                {
                    GameController.ScrollView.pressed = false;
                    if (previous != null)
                        previous.Show();
                    return;
                }
            }
            if (previous != null && previous != this)
                previous.Update();
        }

        public override void Paint(DrawSurface surface)
        {
            int s = UiComponent.Unit;
            surface.Translate(-surface.GetTranslateX(), -surface.GetTranslateY());
            surface.SetClip(0, 0, GameController.ScreenWidth, GameController.ScreenHeight);
            if (previous != null && previous != this)
                previous.Paint(surface);
            ListMenu menu = ListMenu.GetInstance();
            GameController.Painter.DrawListMenu(surface, gridX, gridY - 40 * s, viewHeight + 40 * s, gridWidth, menu.selected,
                                                menu.itemWidth, menu.captionWidth, ListMenu.stripHeight, menu.count,
                                                menu.visibleCount, menu.tags, menu.values, GameTexts.Text202, closeCountdown,
                                                menu.softBState, menu.leadingInset, menu.extraFlag, menu.labels, ListMenu.currentOffset);
            PaintGrid(surface);
            base.Paint(surface);
        }

        // The first and one-past-last cell drawn: from one row above the view to six rows on.
        public void DrawnRange(out int first, out int end)
        {
            int c = cellSize;
            first = c > 0 ? (int)(ScrollView.shownScrollY / c * Columns - Columns) : 0;
            if (first < 0)
                first = 0;
            end = System.Math.Min(cells.Length, first + Columns * (VisibleRows + 2));
        }

        public void PaintGrid(DrawSurface surface)
        {
            int c = cellSize;
            ScrollView view = GameController.ScrollView;
            surface.Translate(-surface.GetTranslateX(), -surface.GetTranslateY());
            surface.Translate(GameController.CenterX - (Columns * c + 10) / 2 + 4, view.originY);
            surface.SetClip(0, 3, Columns * c + 2, view.viewHeight);
            surface.Translate(1, -(int)ScrollView.shownScrollY);
            if (!dragging && SelectionImage != null && scrollOffset >= 0)
                surface.DrawImage(SelectionImage, CellX(scrollOffset), CellY(scrollOffset), DrawSurface.HCenter | DrawSurface.VCenter);
            int first, end;
            DrawnRange(out first, out end);
            for (int j = first; j < end; j++)
                if (IconSheet != null)
                    IconSheet.DrawFrame(cells[j], CellX(j), CellY(j), 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
            UiFont font = GameController.Font0;
            if (font != null)
                for (int j = first; j < end; j++)
                    font.DrawString(surface, j.ToString(), CellX(j), CellY(j) - UiComponent.FontHeight3 / 2, TextAlign.Centre);
        }

        int CellX(int j) { return (j % Columns) * cellSize + cellSize / 2; }
        int CellY(int j) { return (j / Columns) * cellSize + cellSize / 2; }

        // Tests: forgets the shared instance.
        internal static void Forget()
        {
            Instance = null;
        }
    }
}
