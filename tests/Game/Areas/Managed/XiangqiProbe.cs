using System;
using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Records the drawing of the Xiangqi board: every region with the name of the picture it
    // comes from (board, pieces, mark A, mark B, moving), and the filled rectangles with their
    // colour.
    public sealed class XiangqiRecorder : ISurfaceRecorder
    {
        public readonly List<string> Calls = new List<string>();
        readonly TileMapLogic game;
        int color;

        public XiangqiRecorder(TileMapLogic game) { this.game = game; }

        string NameOf(GameImage image)
        {
            if (image == game.boardImage) return "board";
            if (image == game.pieceImage) return "piece";
            if (image == game.markImageA) return "markA";
            if (image == game.markImageB) return "markB";
            if (image == TileMapLogic.MovingMark) return "moving";
            return "other";
        }

        public void SetColor(int rgb) { color = rgb; }
        public bool FillRect(int x, int y, int width, int height)
        {
            Calls.Add("rect " + color.ToString("X6") + " " + x + " " + y + " " + width + " " + height);
            return false;
        }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            string name = NameOf(image);
            if (name == "piece")
                Calls.Add("piece " + ((int)srcY / h) + " " + x + " " + y + " a" + anchor);
            else
                Calls.Add(name + " " + x + " " + y + " a" + anchor);
            return false;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
    }

    // The Xiangqi position (TileMap, Rc4Stream), its board view and turn flow (TileMapLogic) and
    // the table (TileArea) on the host level's controller, on a 320 x 480 screen at scale 1 with
    // the top margin 20: cells of 28 x 27 with column 0, row 0 at (34, 80). Each call sets its
    // case up and puts the controller's statics back afterwards.
    public static class XiangqiProbe
    {
        public const int RedId = 7, BlackId = 8;

        sealed class Saved : IDisposable
        {
            readonly ScreenBase screen = GameController.CurrentScreen;
            readonly int width = GameController.ScreenWidth, height = GameController.ScreenHeight, unit = UiComponent.Unit;
            readonly int margin = UiComponent.TopMargin;
            readonly GameCharacter player = GameSettings.Player;

            public Saved(int playerId)
            {
                LoginFormExit.Leave();
                AreaBase.ResetTableForTests();
                TileArea.ResetForTests();
                AreaBase.Members = new ObjectList();
                AreaBase.CurrentMap = 3;
                AreaBase.CurrentZone = 4;
                GameController.ScreenWidth = 320;
                GameController.ScreenHeight = 480;
                UiComponent.Unit = 1;
                UiComponent.TopMargin = 20;
                GameController.ClearKeyPressed();
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                GameCharacter me = new GameCharacter();
                me.id = playerId;
                GameSettings.Player = me;
            }

            public void Dispose()
            {
                GameController.CurrentScreen = screen;
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = height;
                UiComponent.Unit = unit;
                UiComponent.TopMargin = margin;
                GameSettings.Player = player;
                GameController.ClearKeyPressed();
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                AreaBase.ResetTableForTests();
                AreaBase.Members = new ObjectList();
                AreaBase.Current = null;
                TileArea.ResetForTests();
                TileMapLogic.Flipped = TileMapLogic.MovesConfirmed = false;
            }
        }

        static int Sq(int column, int row) { return TileMap.SquareAt(column + 3, row + 3); }

        // "c,r" of a square on the playing area.
        static string Name(int square) { return (TileMap.FileOf(square) - 3) + "," + (TileMap.RankOf(square) - 3); }

        // The key folded anew from the board and the side to move.
        public static int Recomputed(TileMap map)
        {
            int key = map.sideToMove == 1 ? TileMap.ZobristSide : 0;
            for (int s = 0; s < 256; s++)
            {
                int row = TileMap.HashRow(map.board[s]);
                if (row >= 0)
                    key ^= TileMap.ZobristKeys[row][s];
            }
            return key;
        }

        // ---- RC4 and the hash keys -------------------------------------------------------------

        // The first n bytes of the stream with that key.
        public static int[] Rc4Bytes(byte[] key, int n)
        {
            Rc4Stream rc4 = new Rc4Stream();
            rc4.Init(key);
            int[] bytes = new int[n];
            for (int i = 0; i < n; i++)
                bytes[i] = rc4.NextByte();
            return bytes;
        }

        public static int[] Rc4Ints(byte[] key, int n)
        {
            Rc4Stream rc4 = new Rc4Stream();
            rc4.Init(key);
            int[] values = new int[n];
            for (int i = 0; i < n; i++)
                values[i] = rc4.NextInt();
            return values;
        }

        // { side key, then the keys of (row, square) pairs given flat }.
        public static int[] HashKeys(int[] rowSquares)
        {
            int[] values = new int[1 + rowSquares.Length / 2];
            values[0] = TileMap.ZobristSide;
            for (int i = 0; i + 1 < rowSquares.Length; i += 2)
                values[1 + i / 2] = TileMap.ZobristKeys[rowSquares[i]][rowSquares[i + 1]];
            return values;
        }

        // ---- Tables ----------------------------------------------------------------------------

        // The squares where the table is non-zero, with the value when it is not 1: "s" or "s=v".
        public static string Table(string name)
        {
            List<string> entries = new List<string>();
            switch (name)
            {
            case "InBoard":
                for (int s = 0; s < 256; s++) if (TileMap.InBoardTable[s] != 0) entries.Add(s + "=" + TileMap.InBoardTable[s]);
                break;
            case "InFort":
                for (int s = 0; s < 256; s++) if (TileMap.InFortTable[s] != 0) entries.Add(s + "=" + TileMap.InFortTable[s]);
                break;
            case "LegalSpan":
                for (int i = 0; i < 512; i++) if (TileMap.LegalSpan[i] != 0) entries.Add((i - 256) + "=" + TileMap.LegalSpan[i]);
                break;
            case "KnightPin":
                for (int i = 0; i < 512; i++) if (TileMap.KnightPin[i] != 0) entries.Add((i - 256) + "=" + TileMap.KnightPin[i]);
                break;
            case "KingDelta":
                foreach (int d in TileMap.KingDelta) entries.Add(d.ToString());
                break;
            case "AdvisorDelta":
                foreach (int d in TileMap.AdvisorDelta) entries.Add(d.ToString());
                break;
            case "KnightDelta":
                foreach (int[] row in TileMap.KnightDelta) entries.Add(row[0] + "/" + row[1]);
                break;
            case "KnightCheckDelta":
                foreach (int[] row in TileMap.KnightCheckDelta) entries.Add(row[0] + "/" + row[1]);
                break;
            case "FlipOnBoard":
                for (int s = 0; s < 256; s++)
                    if (TileMap.InBoard(s) && TileMap.InBoard(TileMap.FlipSquare(s)) && TileMap.FlipSquare(TileMap.FlipSquare(s)) == s)
                        entries.Add(s.ToString());
                break;
            }
            return string.Join(" ", entries.ToArray());
        }

        // ---- Position strings ------------------------------------------------------------------

        // "side S pieces square:code ... key ok|bad count N" after reading the text.
        public static string Fen(string text)
        {
            TileMap map = new TileMap();
            map.FromFen(text);
            return Describe(map);
        }

        static string Describe(TileMap map)
        {
            List<string> pieces = new List<string>();
            for (int s = 0; s < 256; s++)
                if (map.board[s] != 0)
                    pieces.Add(s + ":" + map.board[s]);
            return "side " + map.sideToMove + " pieces " + string.Join(" ", pieces.ToArray()) + " key " + (map.key == Recomputed(map) ? "ok" : "bad")
                + " count " + map.moveCount;
        }

        public static int StartLength() { return TileMap.StartPositions[0].Length; }

        // ---- Move counts -----------------------------------------------------------------------

        internal static long Perft(TileMap map, int depth, int[][] lists)
        {
            int[] moves = lists[depth];
            int n = map.GenerateMoves(moves);
            long total = 0;
            for (int i = 0; i < n; i++)
            {
                if (!map.MakeMove(moves[i]))
                    continue;
                total += depth == 1 ? 1 : Perft(map, depth - 1, lists);
                map.UndoMakeMove();
            }
            return total;
        }

        internal static int[][] MoveLists(int depth)
        {
            int[][] lists = new int[depth + 1][];
            for (int i = 0; i <= depth; i++)
                lists[i] = new int[TileMap.MaxMoves];
            return lists;
        }

        // The count of move sequences of that length from the position, through the generator and
        // MakeMove; with "check" also that the position and its key are back as they were.
        public static long MoveCount(string fen, int depth)
        {
            TileMap map = new TileMap();
            map.FromFen(fen);
            string before = Describe(map);
            long n = Perft(map, depth, MoveLists(depth));
            if (Describe(map) != before)
                return -1;
            return n;
        }

        // Every generated move from the start position: how many were generated and how many
        // MakeMove accepted.
        public static int[] StartMovesAccepted()
        {
            TileMap map = new TileMap();
            map.FromFen(TileMap.StartPositions[0]);
            int[] moves = new int[TileMap.MaxMoves];
            int n = map.GenerateMoves(moves), accepted = 0;
            for (int i = 0; i < n; i++)
            {
                if (map.MakeMove(moves[i]))
                {
                    accepted++;
                    map.UndoMakeMove();
                }
            }
            return new[] { n, accepted };
        }

        // ---- The independent count -------------------------------------------------------------
        // A plain board of 9 columns and 10 rows (row 0 at the top, black's side), pieces as
        // 'K','A','B','N','R','C','P' for red and lower case for black, every (from, to) pair
        // tried against the rules as a player states them.

        sealed class Plain
        {
            public char[,] b = new char[9, 10];
            public bool redToMove = true;
        }

        static Plain PlainFrom(string fen)
        {
            Plain p = new Plain();
            for (int c = 0; c < 9; c++)
                for (int r = 0; r < 10; r++)
                    p.b[c, r] = '.';
            int col = 0, row = 0, i = 0;
            for (; i < fen.Length && fen[i] != ' '; i++)
            {
                char ch = fen[i];
                if (ch == '/') { row++; col = 0; }
                else if (char.IsDigit(ch)) col += ch - '0';
                else p.b[col++, row] = ch;
            }
            p.redToMove = !(i + 1 < fen.Length && fen[i + 1] == 'b');
            return p;
        }

        static bool IsRed(char c) { return c >= 'A' && c <= 'Z'; }
        static bool Own(Plain p, char c) { return c != '.' && IsRed(c) == p.redToMove; }

        static bool InPalace(int c, int r, bool red) { return c >= 3 && c <= 5 && (red ? r >= 7 : r <= 2); }

        static int Between(Plain p, int c0, int r0, int c1, int r1)
        {
            int n = 0;
            int dc = Math.Sign(c1 - c0), dr = Math.Sign(r1 - r0);
            for (int c = c0 + dc, r = r0 + dr; c != c1 || r != r1; c += dc, r += dr)
                if (p.b[c, r] != '.')
                    n++;
            return n;
        }

        static bool PlainRule(Plain p, int c0, int r0, int c1, int r1)
        {
            char piece = p.b[c0, r0];
            if (!Own(p, piece) || Own(p, p.b[c1, r1]) || (c0 == c1 && r0 == r1))
                return false;
            bool red = IsRed(piece);
            int dc = c1 - c0, dr = r1 - r0, ac = Math.Abs(dc), ar = Math.Abs(dr);
            switch (char.ToUpper(piece))
            {
            case 'K': return ac + ar == 1 && InPalace(c1, r1, red);
            case 'A': return ac == 1 && ar == 1 && InPalace(c1, r1, red);
            case 'B':
                return ac == 2 && ar == 2 && (red ? r1 >= 5 : r1 <= 4) && p.b[c0 + dc / 2, r0 + dr / 2] == '.';
            case 'N':
                if (ac == 1 && ar == 2) return p.b[c0, r0 + dr / 2] == '.';
                if (ac == 2 && ar == 1) return p.b[c0 + dc / 2, r0] == '.';
                return false;
            case 'R': return (dc == 0 || dr == 0) && Between(p, c0, r0, c1, r1) == 0;
            case 'C':
                if (dc != 0 && dr != 0) return false;
                return p.b[c1, r1] == '.' ? Between(p, c0, r0, c1, r1) == 0 : Between(p, c0, r0, c1, r1) == 1;
            case 'P':
            {
                int forward = red ? -1 : 1;
                bool crossed = red ? r0 <= 4 : r0 >= 5;
                if (dc == 0 && dr == forward) return true;
                return crossed && dr == 0 && ac == 1;
            }
            }
            return false;
        }

        // Whether the side's king is attacked by any opponent piece or faces the other king.
        static bool PlainInCheck(Plain p, bool red)
        {
            int kc = -1, kr = -1, oc = -1, or = -1;
            for (int c = 0; c < 9; c++)
                for (int r = 0; r < 10; r++)
                {
                    if (p.b[c, r] == (red ? 'K' : 'k')) { kc = c; kr = r; }
                    if (p.b[c, r] == (red ? 'k' : 'K')) { oc = c; or = r; }
                }
            if (kc < 0)
                return false;
            if (oc == kc && Between(p, kc, kr, oc, or) == 0)
                return true;
            bool saved = p.redToMove;
            p.redToMove = !red;
            bool attacked = false;
            for (int c = 0; c < 9 && !attacked; c++)
                for (int r = 0; r < 10 && !attacked; r++)
                    if (Own(p, p.b[c, r]) && char.ToUpper(p.b[c, r]) != 'K' && PlainRule(p, c, r, kc, kr))
                        attacked = true;
            p.redToMove = saved;
            return attacked;
        }

        static long PlainCount(Plain p, int depth)
        {
            long total = 0;
            for (int c0 = 0; c0 < 9; c0++)
                for (int r0 = 0; r0 < 10; r0++)
                {
                    if (!Own(p, p.b[c0, r0]))
                        continue;
                    for (int c1 = 0; c1 < 9; c1++)
                        for (int r1 = 0; r1 < 10; r1++)
                        {
                            if (!PlainRule(p, c0, r0, c1, r1))
                                continue;
                            char moved = p.b[c0, r0], taken = p.b[c1, r1];
                            p.b[c1, r1] = moved;
                            p.b[c0, r0] = '.';
                            if (!PlainInCheck(p, p.redToMove))
                            {
                                p.redToMove = !p.redToMove;
                                total += depth == 1 ? 1 : PlainCount(p, depth - 1);
                                p.redToMove = !p.redToMove;
                            }
                            p.b[c0, r0] = moved;
                            p.b[c1, r1] = taken;
                        }
                }
            return total;
        }

        public static long PlainMoveCount(string fen, int depth) { return PlainCount(PlainFrom(fen), depth); }

        // ---- Rules -----------------------------------------------------------------------------

        // The move (c0, r0) -> (c1, r1) in the position: "legal L generated G made M same S":
        // the piece rules, whether the generator offers it, whether MakeMove plays it, and, for a
        // refused MakeMove, whether board, key, side and count are exactly as before ("-" when
        // MakeMove was not tried because the rules refused).
        public static string Rule(string fen, int c0, int r0, int c1, int r1)
        {
            TileMap map = new TileMap();
            map.FromFen(fen);
            int move = TileMap.MoveCode(Sq(c0, r0), Sq(c1, r1));
            bool legal = map.LegalMove(move);
            int[] moves = new int[TileMap.MaxMoves];
            int n = map.GenerateMoves(moves);
            bool generated = Array.IndexOf(moves, move, 0, n) >= 0;
            string made = "-", same = "-";
            if (legal)
            {
                string before = Describe(map);
                bool ok = map.MakeMove(move);
                made = ok.ToString();
                if (!ok)
                    same = (Describe(map) == before).ToString();
            }
            return "legal " + legal + " generated " + generated + " made " + made + " same " + same;
        }

        // Whether LegalMove and the generator agree on every (from, to) pair of the playing area.
        public static string RulesAgree(string fen)
        {
            TileMap map = new TileMap();
            map.FromFen(fen);
            int[] moves = new int[TileMap.MaxMoves];
            int n = map.GenerateMoves(moves);
            List<string> differ = new List<string>();
            for (int s = 0; s < 256; s++)
            {
                if (!TileMap.InBoard(s))
                    continue;
                for (int t = 0; t < 256; t++)
                {
                    if (!TileMap.InBoard(t))
                        continue;
                    int move = TileMap.MoveCode(s, t);
                    bool generated = Array.IndexOf(moves, move, 0, n) >= 0;
                    if (map.LegalMove(move) != generated)
                        differ.Add(Name(s) + "-" + Name(t));
                }
            }
            return n + " moves, differ: " + string.Join(" ", differ.ToArray());
        }

        // Plays the moves ("c,r-c,r" each; "!" alone calls SetIrreversible) and returns
        // RepStatus(n), or "refused i" for a move MakeMove refused.
        public static string Repetition(string fen, string[] moves, int n)
        {
            TileMap map = new TileMap();
            map.FromFen(fen);
            for (int i = 0; i < moves.Length; i++)
            {
                if (moves[i] == "!")
                {
                    map.SetIrreversible();
                    continue;
                }
                if (!map.MakeMove(ParseMove(moves[i])))
                    return "refused " + i;
            }
            return map.RepStatus(n).ToString();
        }

        static int ParseMove(string text)
        {
            string[] ends = text.Split('-');
            string[] a = ends[0].Split(','), b = ends[1].Split(',');
            return TileMap.MoveCode(Sq(int.Parse(a[0]), int.Parse(a[1])), Sq(int.Parse(b[0]), int.Parse(b[1])));
        }

        // AddPiece of the code on an empty square of the start position: "square S key same|changed".
        public static string AddCode(int code)
        {
            TileMap map = new TileMap();
            map.FromFen(TileMap.StartPositions[0]);
            int key = map.key, square = Sq(4, 4);
            map.AddPiece(square, code);
            return "square " + map.board[square] + " key " + (map.key == key ? "same" : "changed");
        }

        // ---- The board view --------------------------------------------------------------------

        static TileMapLogic NewGame(bool flipped)
        {
            TileMapLogic game = new TileMapLogic();
            TileMapLogic.Flipped = flipped;
            return game;
        }

        static void Keys(string keys)
        {
            GameController.ClearKeyPressed();
            foreach (char k in keys)
                GameController.KeyPressed[k - '0'] = true;
        }

        // The cursor after each key set (digits of the key slots pressed together, e.g. "28"):
        // "c,r" each, starting from (column, row).
        public static string CursorKeys(int column, int row, string[] presses)
        {
            using (new Saved(RedId))
            {
                TileMapLogic game = NewGame(false);
                game.cursorColumn = column;
                game.cursorRow = row;
                List<string> seen = new List<string>();
                foreach (string keys in presses)
                {
                    Keys(keys);
                    game.HandleInput();
                    seen.Add(game.cursorColumn + "," + game.cursorRow);
                }
                return string.Join(" ", seen.ToArray());
            }
        }

        // A tap released at (x, y) with the cursor at (0, 9): "c,r" of the cursor afterwards, and
        // "hit" when the tap reached the selection (the select text or a selection).
        public static string Tap(int x, int y)
        {
            using (new Saved(RedId))
            {
                Table(RedId);
                TileMapLogic game = NewGame(false);
                GameController.OnPointerPressed(x, y);
                GameController.PointerPressed = false;
                GameController.OnPointerReleased(x, y);
                game.HandleInput();
                bool hit = game.selectedSquare != 0 || game.lastText != null;
                return game.cursorColumn + "," + game.cursorRow + (hit ? " hit" : "");
            }
        }

        // The layout numbers: { origin x, y, cell w, h, frame w, h, board x, y }.
        public static int[] LayoutNumbers(int unit)
        {
            using (new Saved(RedId))
            {
                UiComponent.Unit = unit;
                GameController.ScreenWidth = 320 * unit;
                GameController.ScreenHeight = 480 * unit;
                TileMapLogic game = NewGame(false);
                return new[] { game.originX, game.originY, game.cellWidth, game.cellHeight, game.frameWidth, game.frameHeight, game.boardX, game.boardY };
            }
        }

        // One paint of a new game (red moved first from (7,7) to (4,7) when moved is set), turned
        // for black when flipped, the cursor at (column, row): the recorded calls.
        public static string[] Paint(bool flipped, bool moved, int column, int row)
        {
            using (new Saved(flipped ? BlackId : RedId))
            {
                TileMapLogic game = NewGame(flipped);
                if (moved)
                {
                    game.TryMove(TileMap.MoveCode(Sq(7, 7), Sq(4, 7)));
                    game.moving = false;
                    game.state = 1;
                }
                game.cursorColumn = column;
                game.cursorRow = row;
                DrawSurface surface = new DrawSurface();
                XiangqiRecorder recorder = new XiangqiRecorder(game);
                surface.Recorder = recorder;
                game.DrawBoard(surface);
                game.Draw(surface);
                return recorder.Calls.ToArray();
            }
        }

        // The cursor's mark at (column, row) of the start position: "markA" or "none".
        public static string CursorMark(bool flipped, int column, int row)
        {
            string[] calls = Paint(flipped, false, column, row);
            foreach (string call in calls)
                if (call.StartsWith("markA"))
                    return "markA";
            return "none";
        }

        // Select at (c0, r0), then at (c1, r1), by cursor and select key, the local side red
        // (false) or black (true) to move: "pending S,T|none text T kind K state S selected Q
        // same B", same telling whether the position is exactly as before the selection.
        public static string Select(string fen, bool flipped, int c0, int r0, int c1, int r1)
        {
            using (new Saved(flipped ? BlackId : RedId))
            {
                TileMapLogic game = NewGame(flipped);
                game.position.FromFen(fen);
                game.state = 1;
                string before = Describe(game.position);
                int[] at = { c0, r0, c1, r1 };
                for (int i = 0; i < 4; i += 2)
                {
                    if (at[i] < 0)
                        continue;
                    game.cursorColumn = at[i];
                    game.cursorRow = at[i + 1];
                    Keys("5");
                    game.HandleInput();
                }
                GameController.ClearKeyPressed();
                string pending = game.pendingMove == null ? "none" : (game.pendingMove[0] & 255) + "," + (game.pendingMove[1] & 255);
                return "pending " + pending + " text " + (game.lastText ?? "none") + " kind " + game.moveKind + " moving " + game.moving
                    + " same " + (Describe(game.position) == before);
            }
        }

        // The glide of the move (c0, r0) -> (c1, r1) in the position: the moving point per frame,
        // "x,y" each, until it arrives (at most 40 frames).
        public static string Glide(string fen, int c0, int r0, int c1, int r1)
        {
            using (new Saved(RedId))
            {
                TileMapLogic game = NewGame(false);
                game.position.FromFen(fen);
                if (!game.TryMove(TileMap.MoveCode(Sq(c0, r0), Sq(c1, r1))))
                    return "refused";
                TileMapLogic.MovesConfirmed = true;
                DrawSurface surface = new DrawSurface();
                surface.Recorder = new XiangqiRecorder(game);
                List<string> points = new List<string>();
                for (int i = 0; i < 40; i++)
                {
                    bool arrived = game.AnimateMove(surface);
                    points.Add(arrived ? "arrived" : game.movingX + "," + game.movingY);
                    if (arrived)
                        break;
                }
                return string.Join(" ", points.ToArray());
            }
        }

        // CheckGameOver with the moves played through TryMove and ApplyOpponentMove alternately
        // from the position (red local): "over O state S count N".
        public static string GameOver(string fen, string[] moves)
        {
            using (new Saved(RedId))
            {
                TileMapLogic game = NewGame(false);
                game.position.FromFen(fen);
                for (int i = 0; i < moves.Length; i++)
                {
                    int move = ParseMove(moves[i]);
                    if (game.position.sideToMove == 0)
                    {
                        if (!game.TryMove(move))
                            return "refused " + i;
                    }
                    else
                        game.ApplyOpponentMove((sbyte)TileMap.MoveSource(move), (sbyte)TileMap.MoveTarget(move));
                    game.moving = false;
                }
                if (game.position.sideToMove == 0)
                    return "red to move";
                bool over = game.CheckGameOver();
                return "over " + over + " state " + game.state + " count " + game.position.moveCount;
            }
        }

        // The 100-move rule: the count set to n with black (the opponent) to move.
        public static string MoveLimit(int n)
        {
            using (new Saved(RedId))
            {
                TileMapLogic game = NewGame(false);
                game.TryMove(TileMap.MoveCode(Sq(7, 7), Sq(4, 7)));
                game.position.moveCount = n;
                return "over " + game.CheckGameOver() + " state " + game.state;
            }
        }

        // An opponent move with the given bytes on the start position with red having moved
        // (7,7)->(4,7): "thrown T key ok|bad board same|changed state S".
        public static string BadOpponentMove(int a, int b)
        {
            using (new Saved(RedId))
            {
                TileMapLogic game = NewGame(false);
                game.TryMove(TileMap.MoveCode(Sq(7, 7), Sq(4, 7)));
                game.moving = false;
                game.state = 2;
                string before = Describe(game.position);
                string thrown = "none";
                try
                {
                    game.ApplyOpponentMove((sbyte)a, (sbyte)b);
                }
                catch (Exception failure)
                {
                    thrown = failure.GetType().Name;
                }
                return "thrown " + thrown + " key " + (game.position.key == Recomputed(game.position) ? "ok" : "bad")
                    + " board " + (Describe(game.position) == before ? "same" : "changed") + " state " + game.state;
            }
        }

        // Red's cannon (1,7)->(4,7) glides for `frames` draws, then black's knight (1,0)->(2,2)
        // comes from the server; draws until nothing moves, then `after` more: "state S kind K
        // cannon shown B draws N", shown telling whether the board the opponent's glide is drawn
        // over holds the cannon on its new square.
        public static string OpponentDuringGlide(int frames, int after)
        {
            using (new Saved(RedId))
            {
                TileMapLogic game = NewGame(false);
                game.TryMove(TileMap.MoveCode(Sq(1, 7), Sq(4, 7)));
                TileMapLogic.MovesConfirmed = true;
                DrawSurface surface = new DrawSurface();
                surface.Recorder = new XiangqiRecorder(game);
                for (int i = 0; i < frames; i++)
                    game.Draw(surface);
                game.ApplyOpponentMove((sbyte)Sq(1, 0), (sbyte)Sq(2, 2));
                bool shown = game.savedBoard[Sq(4, 7)] != 0 && game.savedBoard[Sq(1, 7)] == 0;
                int draws = 0;
                while (game.moving && draws < 100)
                {
                    game.Draw(surface);
                    draws++;
                }
                for (int i = 0; i < after; i++)
                    game.Draw(surface);
                return "state " + game.state + " kind " + game.moveKind + " cannon shown " + shown + " draws " + draws;
            }
        }

        // ---- The table -------------------------------------------------------------------------

        static TileArea Table(int playerId)
        {
            TileArea area = TileArea.GetInstance();
            AreaBase.SeatCount = 2;
            ObjectList seats = new ObjectList();
            foreach (int id in new[] { RedId, BlackId })
            {
                GameCharacter seat = new GameCharacter();
                seat.id = id;
                seat.SetName("p" + id);
                seats.Add(seat);
            }
            area.JoinTable(3, 4, RedId, 50, seats);
            AreaBase.Current = area;
            GameController.CurrentScreen = area;
            return area;
        }

        // The start with red (7) moving first, seen by player: "flipped F state S cursor c,r
        // text T" after one paint.
        public static string Start(int playerId)
        {
            using (new Saved(playerId))
            {
                TileArea area = Table(playerId);
                area.OnGameStart(RedId, 30);
                DrawSurface surface = new DrawSurface();
                surface.Recorder = new XiangqiRecorder(TileArea.Game);
                TileArea.Game.Draw(surface);
                int c = TileArea.Game.CursorSquare();
                return "flipped " + TileMapLogic.Flipped + " state " + TileArea.Game.state + " cursor square " + c
                    + " playing " + AreaBase.IsPlaying + " turn " + area.TurnId + " seconds " + AreaBase.TimerSeconds;
            }
        }

        // The timer after a server move by mover: { end before - now before, end - now after }
        // in milliseconds, with the timer cleared first; the seconds are 30.
        public static long[] TimerAfterMove(int mover)
        {
            using (new Saved(RedId))
            {
                TileArea area = Table(RedId);
                area.OnGameStart(RedId, 30);
                AreaBase.TimerEnd = 0;
                long before = GameController.NowMillis();
                area.OnGameMove(mover, (sbyte)Sq(1, 0), (sbyte)Sq(2, 2), RedId);
                long after = GameController.NowMillis();
                return new[] { AreaBase.TimerEnd - before, AreaBase.TimerEnd - after, area.TurnId, TileMapLogic.MovesConfirmed ? 1 : 0 };
            }
        }

        // Red's moves as (c0, r0, c1, r1) quadruples by taps on the board, each followed by
        // soft command 4 uses (count after each move), from the position (red local).
        public static void TapMoves(string fen, int[] moves, int extraCommands)
        {
            using (new Saved(RedId))
            {
                TileArea area = Table(RedId);
                area.OnGameStart(RedId, 30);
                TileArea.Game.position.FromFen(fen);
                for (int i = 0; i + 3 < moves.Length; i += 4)
                {
                    TapAt(area, moves[i], moves[i + 1]);
                    TapAt(area, moves[i + 2], moves[i + 3]);
                    for (int k = 0; k < extraCommands; k++)
                        area.OnCommand(4);
                    TileArea.Game.moving = false;
                    TileArea.Game.state = 1;
                }
            }
        }

        static void TapAt(TileArea area, int column, int row)
        {
            TileMapLogic game = TileArea.Game;
            int x = game.originX + column * game.cellWidth + game.cellWidth / 2;
            int y = game.originY + row * game.cellHeight + game.cellHeight / 2;
            GameController.OnPointerPressed(x, y);
            GameController.PointerPressed = false;
            GameController.OnPointerReleased(x, y);
            area.Update();
            GameController.ClearKeyPressed();
        }

        // Soft command 4 with nothing pending.
        public static void CommandWithoutMove()
        {
            using (new Saved(RedId))
            {
                TileArea area = Table(RedId);
                area.OnCommand(4);
                area.OnGameStart(RedId, 30);
                area.OnCommand(4);
            }
        }
    }
}
