using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // Five-in-a-row on a 20 x 20 board: the players put stones in turn, each move against the
    // clock; exactly five own stones in a row, not blocked by the opponent at both ends, win. The
    // local player's move is tested here before it is sent; the server decides the game.
    public class FiveInRowArea : AreaBase
    {
        public const int Size = 20;
        public const int LineColor = 0xC22622;
        public const string YourMove = "Your move.";
        public const string TheirMove = "Your opponent moves first.";
        public const string Overline = "Six or more in a row do not win.";
        public const string Blocked = "Five blocked at both ends do not win.";

        public static int CellSize = 30;
        // The two stone pictures in the area's pack (own stones use ownStoneImage, the
        // opponent's the other one).
        public const string StoneImage0Name = "FiveStone0";
        public const string StoneImage1Name = "FiveStone1";
        static FiveInRowArea instance;

        public int[][] board = new int[Size][];
        public int scrollTargetX, scrollTargetY, scrollX, scrollY, remainderX, remainderY, scrollMaxX, scrollMaxY;
        public int cursorX = 10, cursorY = 10;
        public int winX = -1, winY = -1, winDx = -1, winDy = -1;
        public int ownStoneImage;
        public GameImage[] stoneImages;
        public int viewWidth, viewHeight, viewLeft, viewTop;
        public int dragOriginX, dragOriginY;
        public bool boardDrag;
        // The last overline or blocked text CheckFive showed; null none.
        public string lastSpeech;

        public static FiveInRowArea GetInstance()
        {
            if (instance == null)
                instance = new FiveInRowArea();
            return instance;
        }

        internal static void ResetForTests() { instance = null; }

        FiveInRowArea()
        {
            for (int x = 0; x < Size; x++)
            {
                board[x] = new int[Size];
                for (int y = 0; y < Size; y++)
                    board[x][y] = -1;
            }
            Layout();
        }

        public override void ApplyLayout()
        {
            base.ApplyLayout();
            if (board != null && board[0] != null)
                Layout();
        }

        // Cell size, the board view's size (capped at 240 at scale 1 and at the board) and place.
        public void Layout()
        {
            int s = UiComponent.Unit == 2 ? 2 : 1;
            if (stoneImages == null)
                stoneImages = new GameImage[2];
            CellSize = 10 * s + 20;
            // Without a painter (a controller made without fonts, which draws no screen) the
            // stones are not needed.
            if (GameController.Painter != null)
                LoadStones();
            int w = GameController.ScreenWidth, h = GameController.ScreenHeight, whole = Size * CellSize;
            viewWidth = w - 20;
            viewHeight = h - 60;
            if (s == 1)
            {
                viewWidth = System.Math.Min(viewWidth, 240);
                viewHeight = System.Math.Min(viewHeight, 240);
            }
            viewWidth = System.Math.Min(viewWidth, whole);
            viewHeight = System.Math.Min(viewHeight, whole);
            scrollMaxX = whole - viewWidth;
            scrollMaxY = whole - viewHeight;
            viewLeft = (w - viewWidth) / 2;
            viewTop = (h - viewHeight) / 2;
        }

        // The stones from the area's pack of the image set in use; a pack that cannot be read is
        // logged and leaves the stones out of the drawing (the board stays playable).
        void LoadStones()
        {
            try
            {
                AssetCache.GetOrLoad(GameTexts.Text76);
                stoneImages[0] = AssetCache.Load(StoneImage0Name);
                stoneImages[1] = AssetCache.Load(StoneImage1Name);
                AssetCache.Release();
            }
            catch (System.Exception failure)
            {
                DebugLog.LogException(failure);
                stoneImages[0] = stoneImages[1] = null;
            }
        }

        // The server's start (20): the first mover and the seconds per move.
        public override void OnGameStart(int firstMover, sbyte seconds)
        {
            IsPlaying = true;
            MiddleCommand = CommandFour;
            winX = winY = winDx = winDy = -1;
            TurnId = firstMover;
            TimerSeconds = seconds;
            cursorX = cursorY = 10;
            scrollTargetX = 10 * CellSize - GameController.ScreenWidth / 2;
            scrollTargetY = 10 * CellSize - GameController.ScreenHeight / 2;
            for (int x = 0; x < Size; x++)
                for (int y = 0; y < Size; y++)
                    board[x][y] = -1;
            TimerEnd = GameController.NowMillis() + seconds * 1000L;
            ShowSpeech(firstMover == LocalId() ? YourMove : TheirMove, 65, -1);
        }

        // A move the server reports; a cell outside the board is the runtime's index error.
        public override void OnGameMove(int mover, sbyte x, sbyte y, int next)
        {
            board[x][y] = mover;
            cursorX = x;
            cursorY = y;
            TimerEnd = GameController.NowMillis() + TimerSeconds * 1000L;
            TurnId = next;
            CheckFive(x, y);
            scrollTargetX = x * CellSize + CellSize / 2 - viewWidth / 2;
            scrollTargetY = y * CellSize + CellSize / 2 - viewHeight / 2;
        }

        // Places the local player's stone on the cursor when it is the player's turn and the cell
        // is free; a winning move sends 22 with its line, any other 21.
        public override void OnCommandFour()
        {
            // The key or tap that chose the move is used up.
            GameController.ClearKeyPressed();
            int me = LocalId();
            if (TurnId != me || board[cursorX][cursorY] != -1)
                return;
            board[cursorX][cursorY] = me;
            TurnId = -1;
            if (CheckFive(cursorX, cursorY))
                SendWin();
            else
                AreaRequests.GetInstance().SendCmd21Variant3(cursorX, cursorY);
        }

        void SendWin()
        {
            // The builder writes its last two values first: x, y, then the line.
            AreaRequests.GetInstance().SendCmd22(winX, winY, winDx, winDy, cursorX, cursorY);
        }

        bool Own(int x, int y, int v)
        {
            return x >= 0 && y >= 0 && x < Size && y < Size && board[x][y] == v;
        }

        bool BlockedAt(int x, int y, int v)
        {
            return x >= 0 && y >= 0 && x < Size && y < Size && board[x][y] != -1 && board[x][y] != v;
        }

        // Whether the stone at (x, y) makes exactly five in a row with at most one end blocked;
        // marks the winning line (start cell and step) when it does.
        public bool CheckFive(int x, int y)
        {
            int v = board[x][y];
            int[][] lines = { new[] { 1, 0 }, new[] { 0, 1 }, new[] { 1, 1 }, new[] { 1, -1 } };
            for (int l = 0; l < 4; l++)
            {
                int dx = lines[l][0], dy = lines[l][1];
                int bx = x, by = y;
                while (Own(bx - dx, by - dy, v)) { bx -= dx; by -= dy; }
                int fx = x, fy = y;
                while (Own(fx + dx, fy + dy, v)) { fx += dx; fy += dy; }
                int run = System.Math.Max(System.Math.Abs(fx - bx), System.Math.Abs(fy - by)) + 1;
                if (run > 5)
                {
                    lastSpeech = Overline;
                    ShowSpeech(Overline, 65, -1);
                    continue;
                }
                if (run != 5)
                    continue;
                bool backBlocked = BlockedAt(bx - dx, by - dy, v);
                bool frontBlocked = BlockedAt(fx + dx, fy + dy, v);
                if (backBlocked && frontBlocked)
                {
                    lastSpeech = Blocked;
                    ShowSpeech(Blocked, 65, -1);
                    continue;
                }
                if (l == 0 || l == 1)
                {
                    winX = bx; winY = by; winDx = dx; winDy = dy;
                }
                else if (l == 2)
                {
                    winX = fx; winY = fy; winDx = -1; winDy = -1;
                }
                else
                {
                    // Along the anti-diagonal the walk forwards raises x: the start is the run's
                    // cell with the largest x, stepping back to smaller x and larger y.
                    winX = fx; winY = fy; winDx = -1; winDy = 1;
                }
                return true;
            }
            return false;
        }

        public override void ProcessInput()
        {
            if (IsPlaying)
            {
                if (GameController.PointerPressed && GameController.HitTest(viewLeft, viewTop, viewWidth + 1, viewHeight + 1))
                {
                    boardDrag = true;
                    scrollTargetX = dragOriginX = scrollX;
                    scrollTargetY = dragOriginY = scrollY;
                }
                if (boardDrag && GameController.PointerHeld
                    && (GameController.PointerX != GameController.PressX || GameController.PointerY != GameController.PressY))
                {
                    scrollTargetX = Clamp(dragOriginX + GameController.PressX - GameController.PointerX, scrollMaxX);
                    scrollTargetY = Clamp(dragOriginY + GameController.PressY - GameController.PointerY, scrollMaxY);
                    scrollX = scrollTargetX;
                    scrollY = scrollTargetY;
                }
                if (boardDrag && GameController.PointerReleased)
                {
                    if (System.Math.Abs(GameController.PointerX - GameController.PressX) < 10
                        && System.Math.Abs(GameController.PointerY - GameController.PressY) < 10)
                    {
                        int cx = (scrollX + GameController.PointerX - viewLeft) / CellSize;
                        int cy = (scrollY + GameController.PointerY - viewTop) / CellSize;
                        if (cx == cursorX && cy == cursorY)
                            OnCommand(4);
                        else if (cx >= 0 && cy >= 0 && cx < Size && cy < Size)
                        {
                            cursorX = cx;
                            cursorY = cy;
                        }
                    }
                    boardDrag = false;
                }
            }
            base.ProcessInput();
        }

        static int Clamp(int value, int max)
        {
            return value < 0 ? 0 : value > max ? max : value;
        }

        // The view glides to its target by a quarter of the distance a frame, in sixteenths.
        public override void Update()
        {
            base.Update();
            UpdatePlayCommands();
            if (!IsPlaying)
                return;
            Glide(ref scrollX, ref remainderX, scrollTargetX, scrollMaxX);
            Glide(ref scrollY, ref remainderY, scrollTargetY, scrollMaxY);
        }

        static void Glide(ref int current, ref int remainder, int target, int max)
        {
            if (current == target)
                return;
            remainder += 4 * (target - current);
            current += remainder >> 4;
            remainder &= 15;
            current = Clamp(current, max);
        }

        // Its content first, then the base's bubbles, chrome and soft keys.
        public override void Paint(DrawSurface surface)
        {
            PaintContent(surface);
            base.Paint(surface);
        }

        // The base's part (lobby or play scene), then the board with the name bars during a
        // game, else the seats; the bubbles last.
        public override void PaintContent(DrawSurface surface)
        {
            base.PaintContent(surface);
            GameController.BeginFullScreenDraw(surface);
            if (IsPlaying)
            {
                PaintBoard(surface);
                PaintDuelBars(surface);
            }
            else
                PaintSeatObjects(surface);
            PaintBubbles(surface);
        }

        void PaintBoard(DrawSurface surface)
        {
            surface.SetClip(viewLeft, viewTop, viewWidth + 1, viewHeight + 1);
            surface.SetColor(0x000000);
            surface.FillRect(viewLeft, viewTop, viewWidth + 1, viewHeight + 1);
            int ox = viewLeft - scrollX, oy = viewTop - scrollY, c = CellSize, whole = Size * c;
            surface.SetColor(0xEBEBEB);
            surface.FillRect(ox, oy, whole, whole);
            for (int i = 0; i < Size; i++)
            {
                surface.SetColor(0xC3C3C3);
                surface.DrawLine(ox + i * c + c / 2, oy, ox + i * c + c / 2, oy + whole);
                surface.DrawLine(ox, oy + i * c + c / 2, ox + whole, oy + i * c + c / 2);
            }
            // The winning line lies under the stones and shows in the gaps between them.
            if (winX != -1)
            {
                surface.SetColor(LineColor);
                surface.DrawLine(ox + winX * c + c / 2, oy + winY * c + c / 2,
                                 ox + (winX + 4 * winDx) * c + c / 2, oy + (winY + 4 * winDy) * c + c / 2);
            }
            int me = LocalId();
            for (int x = 0; x < Size; x++)
                for (int y = 0; y < Size; y++)
                    if (board[x][y] != -1)
                    {
                        GameImage stone = stoneImages != null ? stoneImages[board[x][y] == me ? ownStoneImage : 1 - ownStoneImage] : null;
                        surface.DrawImage(stone, ox + x * c + c / 2 + 1, oy + y * c + c / 2 + 1, DrawSurface.HCenter | DrawSurface.VCenter);
                    }
            if (TurnId != me || GameController.FrameCounter % 10 < 5)
            {
                surface.SetColor(0x5F5E5E);
                surface.DrawRect(ox + cursorX * c, oy + cursorY * c, c, c);
                surface.DrawRect(ox + cursorX * c + 1, oy + cursorY * c + 1, c - 2, c - 2);
            }
            surface.SetClip(0, 0, GameController.ScreenWidth, GameController.FullHeight);
            surface.SetColor(0x2F8542);
            surface.DrawRect(viewLeft, viewTop, viewWidth + 1, viewHeight + 1);
            surface.SetColor(0x429E56);
            surface.DrawRect(viewLeft - 1, viewTop - 1, viewWidth + 3, viewHeight + 3);
        }
    }
}
