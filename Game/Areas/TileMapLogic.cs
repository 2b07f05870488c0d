using System;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // One Xiangqi game as the local player sees it in the board area (TileArea): the board, the
    // pieces, the move marks and the cursor; cursor keys and taps; the local move tested, played
    // and kept as the pending move the area sends; the opponent's moves from the server played
    // and animated; the local decision that the game has ended. One instance per game, made by
    // TileArea.OnGameStart. Main thread only (the area's Update and Paint).
    //
    // States: 0 local turn at the start or after a relayout, 1 local turn after an opponent
    // move, 2 waiting for the opponent, 3 game over.
    public class TileMapLogic
    {
        public const string RefusedText = "That move is not allowed.";
        public const string CheckText = "Check!";
        // The pack the moving-piece mark is taken from, and the mark's name (its number follows).
        public const string PackName = "Packs/Group76";
        public const string MovingMarkName = "XiangqiMoving";
        public const string BoardImageName = "Xiangqi/Board";
        public const string PieceImageName = "Xiangqi/Pieces";
        public const string MarkImageAName = "Xiangqi/MarkA";
        public const string MarkImageBName = "Xiangqi/MarkB";
        public const int CaptureMarkColor = 0x652A04;
        public const int NoKind = -999;
        public const string GameOverText = "Xiangqi game over: ";
        public const int SelectKey = 5, UpKey = 2, DownKey = 8, LeftKey = 4, RightKey = 6;

        // The local player plays black: squares are drawn and hit-tested turned by 180 degrees.
        public static bool Flipped;
        // A move of this game has come from the server (the local player's echo included).
        public static bool MovesConfirmed;
        // Drawn over the animated piece; null when the pack has none.
        public static GameImage MovingMark;

        public TileMap position;
        public SpriteSheet pieceSheet;
        // The board before the move being shown or awaited.
        public sbyte[] savedBoard = new sbyte[256];
        public GameImage boardImage, pieceImage, markImageA, markImageB;
        // { source, target } of the local move to send, squares above 127 wrapped; null none.
        public sbyte[] pendingMove;
        public int cursorColumn, cursorRow;
        public int selectedSquare;
        public int lastMove;
        public int state;
        public int cellWidth, cellHeight;
        public int viewWidth, viewHeight;
        public int originX, originY;
        public int movingX, movingY;
        public bool moving;
        public int moveKind;
        public int pieceOffset;
        public int frameWidth, frameHeight;
        public int boardX, boardY;
        // The last text shown in the notice bubble (for the tests); null none.
        public string lastText;

        static int Scale() { return UiComponent.Unit == 2 ? 2 : 1; }

        public TileMapLogic()
        {
            pieceOffset = 7;
            moveKind = NoKind;
            moving = false;
            MovesConfirmed = false;
            Flipped = false;
            movingX = movingY = -1;
            cursorColumn = 0;
            cursorRow = 9;
            position = new TileMap();
            position.FromFen(TileMap.StartPositions[0]);
            Layout();
        }

        // The four pictures, the piece sheet and the moving mark, loaded at the first paint after
        // the game began or the layout changed: they serve only the drawing, and a game that is
        // never drawn (a handler run without a graphics device) needs no textures. A missing
        // picture is the loader's log line and is left out of the drawing; so is a missing pack.
        public void LoadPictures()
        {
            if (picturesLoaded)
                return;
            picturesLoaded = true;
            int s = Scale();
            string prefix = GameTexts.GetAssetPrefix();
            boardImage = GameImage.Load(prefix + BoardImageName);
            pieceImage = GameImage.Load(prefix + PieceImageName);
            markImageA = GameImage.Load(prefix + MarkImageAName);
            markImageB = GameImage.Load(prefix + MarkImageBName);
            pieceSheet = pieceImage != null ? new SpriteSheet(pieceImage, 25 * s, 25 * s) : null;
            try
            {
                AssetCache.GetOrLoad(PackName);
                MovingMark = AssetCache.Load(MovingMarkName + 1);
                AssetCache.Release();
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
                MovingMark = null;
            }
        }

        bool picturesLoaded;

        // Sizes and places the board for the screen; the pictures are loaded again at the next
        // paint.
        public void Layout()
        {
            int s = Scale();
            picturesLoaded = false;
            viewWidth = GameController.ScreenWidth;
            viewHeight = GameController.ScreenHeight - UiComponent.TopMargin - 30;
            cellWidth = 28 * s;
            cellHeight = 27 * s;
            frameWidth = cellWidth * 8 + 8;
            frameHeight = cellHeight * 9 + 8;
            originX = (viewWidth - 9 * cellWidth) / 2;
            originY = (viewHeight - 10 * cellHeight) / 2;
            boardX = originX + cellWidth / 2 - 2;
            boardY = originY + cellHeight / 2 + 5;
        }

        void Show(string text)
        {
            lastText = text;
            AreaBase.ShowSpeech(text, 65, -1);
        }

        int Displayed(int square) { return Flipped ? TileMap.FlipSquare(square) : square; }

        // Top-left of the cell where a square is drawn.
        public int CellX(int square) { return originX + (TileMap.FileOf(Displayed(square)) - 3) * cellWidth; }
        public int CellY(int square) { return originY + (TileMap.RankOf(Displayed(square)) - 3) * cellHeight; }

        public int CursorSquare()
        {
            int c = TileMap.SquareAt(cursorColumn + 3, cursorRow + 3);
            return Flipped ? TileMap.FlipSquare(c) : c;
        }

        static int PieceFrame(int code) { return (code & 8) != 0 ? code - 9 : code - 10; }

        // ---- Drawing ---------------------------------------------------------------------------

        public void DrawBoard(DrawSurface surface)
        {
            LoadPictures();
            int s = Scale();
            surface.Translate(-surface.GetTranslateX(), -surface.GetTranslateY());
            surface.DrawImage(boardImage, boardX - 23 * s + 6, boardY - 25 * s + 10, DrawSurface.Top | DrawSurface.Left);
        }

        public void DrawPiece(int frame, int square, DrawSurface surface)
        {
            if (pieceSheet == null)
                return;
            int x = CellX(square) + cellWidth / 2, y = CellY(square) + cellHeight / 2;
            pieceSheet.DrawFrame(frame, x + 1, y + 1 + pieceOffset, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
        }

        // 0 mark A, 1 nothing, 2 mark B, 3 a filled square in the capture colour.
        public void DrawSquareMark(int kind, int square, DrawSurface surface)
        {
            int s = Scale();
            int x = CellX(square), y = CellY(square);
            switch (kind)
            {
            case 0:
                surface.DrawImage(markImageA, x - 3 * s, y + pieceOffset - 3 * s, DrawSurface.Top | DrawSurface.Left);
                break;
            case 2:
                surface.DrawImage(markImageB, x - 3 * s, y + pieceOffset - 3 * s, DrawSurface.Top | DrawSurface.Left);
                break;
            case 3:
                surface.SetColor(CaptureMarkColor);
                surface.FillRect(x + cellWidth / 4, y + cellHeight / 4 + pieceOffset, cellWidth / 2, cellHeight / 2);
                break;
            }
        }

        void DrawSaved(int except, DrawSurface surface)
        {
            for (int sq = 0; sq < 256; sq++)
                if (sq != except && savedBoard[sq] != 0)
                    DrawPiece(PieceFrame(savedBoard[sq]), sq, surface);
        }

        public void Draw(DrawSurface surface)
        {
            LoadPictures();
            if (moving)
            {
                if (!MovesConfirmed)
                {
                    int source = TileMap.MoveSource(lastMove);
                    DrawSaved(source, surface);
                    if (savedBoard[source] != 0)
                        DrawPiece(PieceFrame(savedBoard[source]), source, surface);
                    return;
                }
                if (!AnimateMove(surface))
                    return;
            }
            else if (moveKind == 2 || moveKind == 4 || moveKind == 6)
            {
                BeginWait();
                moveKind = NoKind;
            }
            CheckTurn();
            sbyte[] codes = state == 2 ? savedBoard : position.board;
            for (int sq = 0; sq < 256; sq++)
                if (codes[sq] != 0)
                    DrawPiece(PieceFrame(codes[sq]), sq, surface);
            if (lastMove != 0)
            {
                DrawSquareMark(3, TileMap.MoveSource(lastMove), surface);
                DrawSquareMark(2, TileMap.MoveTarget(lastMove), surface);
            }
            else if (selectedSquare != 0)
                DrawSquareMark(2, selectedSquare, surface);
            int c = CursorSquare();
            if (lastMove != 0 && (c == TileMap.MoveSource(lastMove) || c == TileMap.MoveTarget(lastMove)) || c == selectedSquare)
                DrawSquareMark(0, c, surface);
            else
            {
                bool red = (position.board[c] & 8) != 0;
                DrawSquareMark(red != Flipped ? 1 : 0, c, surface);
            }
        }

        static int StepToward(int value, int target, int step)
        {
            if (value < target)
                return Math.Min(value + step, target);
            if (value > target)
                return Math.Max(value - step, target);
            return value;
        }

        // One frame of the last move's glide; true when the piece has arrived.
        public bool AnimateMove(DrawSurface surface)
        {
            LoadPictures();
            int source = TileMap.MoveSource(lastMove), target = TileMap.MoveTarget(lastMove);
            int x0 = CellX(source), y0 = CellY(source), x1 = CellX(target), y1 = CellY(target);
            if (movingX == -1)
            {
                movingX = x0;
                movingY = y0;
            }
            int step = cellWidth / 4;
            int code = position.board[target];
            int type = (code & 8) != 0 ? code - 9 : code - 17;
            int stepX = step, stepY = step;
            if (type == TileMap.Knight - 1)
            {
                if (Math.Abs(x1 - x0) < Math.Abs(y1 - y0))
                    stepY = 2 * step;
                else
                    stepX = 2 * step;
            }
            movingX = StepToward(movingX, x1, stepX);
            movingY = StepToward(movingY, y1, stepY);
            DrawSaved(source, surface);
            if (pieceSheet != null && savedBoard[source] != 0)
                pieceSheet.DrawFrameSimple(PieceFrame(savedBoard[source]), movingX + 1, movingY + 1 + pieceOffset, 0, surface);
            surface.DrawImage(MovingMark, movingX + 1, movingY + 1 + pieceOffset, DrawSurface.Top | DrawSurface.Left);
            if (movingX != x1 || movingY != y1)
                return false;
            if (moveKind != 2 && moveKind != 4 && moveKind != 6)
                moveKind = NoKind;
            movingX = movingY = -1;
            moving = false;
            return true;
        }

        // ---- Input -----------------------------------------------------------------------------

        public void HandleInput()
        {
            if (moving)
                return;
            bool[] keys = GameController.KeyPressed;
            if (state != 2 && keys[SelectKey])
                SelectAtCursor();
            int dx = 0, dy = 0;
            if (keys[UpKey]) dy = -1;
            if (keys[DownKey]) dy = 1;
            if (keys[LeftKey]) dx = -1;
            if (keys[RightKey]) dx = 1;
            cursorColumn = (cursorColumn + dx + 9) % 9;
            cursorRow = (cursorRow + dy + 10) % 10;
            if (!GameController.PointerReleased || GameController.ActiveDialog != null
                || (GameController.PopupMenu != null && GameController.PopupMenu.IsOpen))
                return;
            int m = GameController.ScreenWidth > 200 ? 8 : 4;
            if (!GameController.HitTestIfPressed(originX - cellWidth / 2, originY + m + 7 - cellHeight / 2,
                                                 frameWidth + m + cellWidth, frameHeight + 10 + cellHeight))
                return;
            cursorColumn = Math.Max(0, Math.Min(8, (GameController.PointerX - originX) / cellWidth));
            cursorRow = Math.Max(0, Math.Min(9, (GameController.PointerY - originY) / cellHeight));
            if (state == 2)
                return;
            SelectAtCursor();
            if (AreaBase.CommandFour != null)
                AreaBase.CommandFour.Execute();
        }

        public void SelectAtCursor()
        {
            int s = CursorSquare();
            if ((position.board[s] & TileMap.SideTag(position.sideToMove)) != 0)
            {
                lastMove = 0;
                selectedSquare = s;
                return;
            }
            pendingMove = new sbyte[] { (sbyte)selectedSquare, (sbyte)s };
            if (selectedSquare != 0 && TryMove(TileMap.MoveCode(selectedSquare, s)))
                return;
            Show(RefusedText);
            pendingMove = null;
        }

        // Tests and plays the local move: kind 2 plain, 4 capture, 6 check.
        public bool TryMove(int move)
        {
            if (!position.LegalMove(move))
                return false;
            int captured = position.board[TileMap.MoveTarget(move)];
            Array.Copy(position.board, savedBoard, 256);
            if (!position.MakeMove(move))
            {
                Show(RefusedText);
                return false;
            }
            if (captured > 0)
                position.SetIrreversible();
            moving = true;
            moveKind = position.InCheck() ? 6 : captured > 0 ? 4 : 2;
            if (moveKind == 6)
                Show(CheckText);
            selectedSquare = 0;
            lastMove = move;
            return true;
        }

        // The opponent's move from the server, played without a rules test. Squares off the
        // playing area or an empty source square are no move: they are not played (the board's
        // edges have no room for the attack test's steps) and the flow goes on as after a move
        // the position refuses. A move that comes while the local move is still being shown ends
        // that showing (the local move has been played and sent; waiting for a move that has
        // already come would never end), and the opponent's glide starts from the board as it
        // stands.
        public void ApplyOpponentMove(sbyte a, sbyte b)
        {
            if (moveKind == 2 || moveKind == 4 || moveKind == 6)
            {
                moveKind = NoKind;
                movingX = movingY = -1;
            }
            Array.Copy(position.board, savedBoard, 256);
            int source = a < 0 ? a + 256 : a;
            int target = b < 0 ? b + 256 : b;
            int move = TileMap.MoveCode(source, target);
            if (!TileMap.InBoard(source) || !TileMap.InBoard(target) || position.board[source] == 0)
            {
                DebugLog.LogValue("Opponent move " + source + " to " + target + " is no move on this board");
                state = 1;
                MovesConfirmed = true;
                return;
            }
            int captured = position.board[target];
            position.MakeMove(move);
            if (captured > 0)
                position.SetIrreversible();
            if (position.InCheck())
                Show(CheckText);
            lastMove = move;
            state = 1;
            moving = true;
            MovesConfirmed = true;
        }

        // ---- Turn flow -------------------------------------------------------------------------

        public void CheckTurn()
        {
            if (state != 0)
                return;
            if ((position.sideToMove == 0 && Flipped) || (position.sideToMove == 1 && !Flipped))
                BeginWait();
        }

        public void BeginWait()
        {
            if (CheckGameOver())
                return;
            state = 2;
            Array.Copy(position.board, savedBoard, 256);
        }

        // Called with the opponent to move: mate, a threefold repetition or 100 moves since the
        // last capture end the game (state 3).
        public bool CheckGameOver()
        {
            string reason = position.IsMate() ? "mate" : position.RepStatus(3) > 0 ? "repetition" : position.moveCount == 100 ? "move limit" : null;
            if (reason == null)
                return false;
            if (state != 3)
                DebugLog.LogValue(GameOverText + reason + ", move count " + position.moveCount);
            state = 3;
            return true;
        }
    }
}
