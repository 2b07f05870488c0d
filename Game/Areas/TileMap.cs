using System;
using Game.Net;

namespace Game.Areas
{
    // The position of a game of Chinese chess (Xiangqi): the board, the side to move, a 32-bit
    // hash and the history of the moves played, with the rules that test the local player's
    // moves before they are sent. No search, no evaluation. Main thread only.
    //
    // Squares are 0..255 on a 16 x 16 board, square = file + rank * 16; the playing area is files
    // 3..11 and ranks 3..12 (rank 3 at the top). Side 0 is red (home in the bottom half, ranks
    // 8..12, bit 0x80 set), side 1 black. A piece code is the side tag (8 red, 16 black) plus the
    // type: 1 king, 2 advisor, 3 bishop, 4 knight, 5 rook, 6 cannon, 7 pawn. A move is source +
    // target * 256; 0 is no move.
    public class TileMap
    {
        public const int King = 1, Advisor = 2, Bishop = 3, Knight = 4, Rook = 5, Cannon = 6, Pawn = 7;
        public const int MaxMoves = 128;
        public const int HistorySize = 256;
        public const string BadPieceText = "Piece code refused: ";
        public const string LegalMoveText = "Move test: piece ";

        // ---- Static tables (built once) --------------------------------------------------------

        public static readonly byte[] InBoardTable = new byte[256];
        public static readonly byte[] InFortTable = new byte[256];
        public static readonly byte[] LegalSpan = new byte[512];
        public static readonly sbyte[] KnightPin = new sbyte[512];
        public static readonly int[] KingDelta = { -16, -1, 1, 16 };
        public static readonly int[] AdvisorDelta = { -17, -15, 15, 17 };
        public static readonly int[][] KnightDelta = { new[] { -33, -31 }, new[] { -18, 14 }, new[] { -14, 18 }, new[] { 31, 33 } };
        public static readonly int[][] KnightCheckDelta = { new[] { -33, -18 }, new[] { -31, -14 }, new[] { 14, 31 }, new[] { 18, 33 } };
        public static readonly string[] StartPositions = {
            "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
            "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1",
            "3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1",
            "3akab2/9/4b4/9/9/9/9/9/4A4/4KA3 w - - 0 1",
        };
        public static readonly int ZobristSide;
        public static readonly int[][] ZobristKeys = new int[14][];

        static TileMap()
        {
            for (int rank = 3; rank <= 12; rank++)
                for (int file = 3; file <= 11; file++)
                    InBoardTable[SquareAt(file, rank)] = 1;
            foreach (int s in new[] { 54, 55, 56, 70, 71, 72, 86, 87, 88, 166, 167, 168, 182, 183, 184, 198, 199, 200 })
                InFortTable[s] = 1;
            for (int i = 0; i < 4; i++)
            {
                LegalSpan[KingDelta[i] + 256] = 1;
                LegalSpan[AdvisorDelta[i] + 256] = 2;
                LegalSpan[AdvisorDelta[i] * 2 + 256] = 3;
                foreach (int d in KnightDelta[i])
                    KnightPin[d + 256] = (sbyte)KingDelta[i];
            }
            Rc4Stream rc4 = new Rc4Stream();
            rc4.Init(new byte[] { 0 });
            ZobristSide = rc4.NextInt();
            rc4.NextInt();
            rc4.NextInt();
            for (int row = 0; row < 14; row++)
            {
                ZobristKeys[row] = new int[256];
                for (int square = 0; square < 256; square++)
                {
                    ZobristKeys[row][square] = rc4.NextInt();
                    rc4.NextInt();
                    rc4.NextInt();
                }
            }
        }

        // ---- Square functions ------------------------------------------------------------------

        public static bool InBoard(int square) { return InBoardTable[square] != 0; }
        public static bool InFort(int square) { return InFortTable[square] != 0; }
        public static int SquareAt(int file, int rank) { return file + (rank << 4); }
        public static int RankOf(int square) { return square >> 4; }
        public static int FileOf(int square) { return square & 15; }
        public static int FlipSquare(int square) { return 254 - square; }
        public static int SideTag(int side) { return 8 + (side << 3); }
        public static int OpponentTag(int side) { return 16 - (side << 3); }
        public static int ForwardSquare(int square, int side) { return square - 16 + (side << 5); }
        public static bool HomeHalf(int square, int side) { return (square & 0x80) != (side << 7); }
        public static bool AwayHalf(int square, int side) { return (square & 0x80) == (side << 7); }
        public static bool SameHalf(int a, int b) { return ((a ^ b) & 0x80) == 0; }
        public static bool SameRank(int a, int b) { return ((a ^ b) & 0xF0) == 0; }
        public static bool SameFile(int a, int b) { return ((a ^ b) & 0x0F) == 0; }
        public static bool KingSpan(int source, int target) { return LegalSpan[target - source + 256] == 1; }
        public static bool AdvisorSpan(int source, int target) { return LegalSpan[target - source + 256] == 2; }
        public static bool BishopSpan(int source, int target) { return LegalSpan[target - source + 256] == 3; }
        public static int BishopEye(int source, int target) { return (source + target) >> 1; }
        public static int KnightLeg(int source, int target) { return source + KnightPin[target - source + 256]; }
        public static int MoveCode(int source, int target) { return source + (target << 8); }
        public static int MoveSource(int move) { return move & 255; }
        public static int MoveTarget(int move) { return move >> 8; }

        // The hash row of a piece code: red 9..15 rows 0..6, black 17..23 rows 7..13; -1 for any
        // other code.
        public static int HashRow(int code)
        {
            if (code >= 9 && code <= 15)
                return code - 9;
            if (code >= 17 && code <= 23)
                return code - 10;
            return -1;
        }

        // ---- The position ----------------------------------------------------------------------

        public sbyte[] board = new sbyte[256];
        public int[] moveHistory = new int[HistorySize];
        public int[] captureHistory = new int[HistorySize];
        public int[] keyHistory = new int[HistorySize];
        public bool[] checkHistory = new bool[HistorySize];
        public int sideToMove;
        public int key;
        public int moveCount;

        public void ClearBoard()
        {
            Array.Clear(board, 0, 256);
            sideToMove = 0;
            key = 0;
        }

        public void SetIrreversible()
        {
            moveHistory[0] = 0;
            captureHistory[0] = 0;
            checkHistory[0] = KingAttacked(sideToMove);
            moveCount = 1;
        }

        public void AddPiece(int square, int code) { ChangePiece(square, code, false); }
        public void RemovePiece(int square, int code) { ChangePiece(square, code, true); }

        // A code outside 9..15 and 17..23 leaves the square as written and the key unchanged,
        // with one log line.
        void ChangePiece(int square, int code, bool remove)
        {
            board[square] = (sbyte)(remove ? 0 : code);
            int row = HashRow(code);
            if (row < 0)
            {
                DebugLog.LogValue(BadPieceText + "code " + code + " on square " + square + " has no hash row");
                return;
            }
            key ^= ZobristKeys[row][square];
        }

        public int MovePiece(int move)
        {
            int source = MoveSource(move), target = MoveTarget(move);
            int captured = board[target];
            if (captured > 0)
                RemovePiece(target, captured);
            int piece = board[source];
            RemovePiece(source, piece);
            AddPiece(target, piece);
            return captured;
        }

        public void UndoMovePiece(int move, int captured)
        {
            int source = MoveSource(move), target = MoveTarget(move);
            int piece = board[target];
            RemovePiece(target, piece);
            AddPiece(source, piece);
            if (captured > 0)
                AddPiece(target, captured);
        }

        public void ChangeSide()
        {
            sideToMove = 1 - sideToMove;
            key ^= ZobristSide;
        }

        // Plays and records the move unless it leaves the mover's king attacked (then the position
        // is exactly as before). A full history refuses every move: the game flow ends a game long
        // before (the 100-move rule), only a server that goes on sending moves gets there.
        public bool MakeMove(int move)
        {
            if (moveCount >= HistorySize)
            {
                DebugLog.LogValue("Move history full, move " + move + " refused");
                return false;
            }
            keyHistory[moveCount] = key;
            int captured = MovePiece(move);
            if (KingAttacked(sideToMove))
            {
                UndoMovePiece(move, captured);
                return false;
            }
            ChangeSide();
            moveHistory[moveCount] = move;
            captureHistory[moveCount] = captured;
            checkHistory[moveCount] = KingAttacked(sideToMove);
            moveCount++;
            return true;
        }

        public void UndoMakeMove()
        {
            moveCount--;
            ChangeSide();
            UndoMovePiece(moveHistory[moveCount], captureHistory[moveCount]);
        }

        // "K" 1, "A" 2, "B"/"E" 3, "N"/"H" 4, "R" 5, "C" 6, "P" 7, other letters 0.
        public static int FenPiece(char c)
        {
            switch (c)
            {
            case 'K': return King;
            case 'A': return Advisor;
            case 'B': case 'E': return Bishop;
            case 'N': case 'H': return Knight;
            case 'R': return Rook;
            case 'C': return Cannon;
            case 'P': return Pawn;
            default: return 0;
            }
        }

        // Ranks from the top separated by "/", digits for empty runs, upper case red, lower case
        // black, then a space and the side letter ("b" black, anything else red). Runs that
        // would pass file 11 stop there; other characters are skipped. A text without its space
        // and side letter ends where it ends, with red to move.
        public void FromFen(string text)
        {
            ClearBoard();
            int x = 3, y = 3, index = 0;
            while (index < text.Length)
            {
                char c = text[index];
                if (c == ' ')
                    break;
                if (c == '/')
                {
                    x = 3;
                    y++;
                    if (y > 12)
                        break;
                }
                else if (c >= '1' && c <= '9')
                {
                    for (int k = 0; k < c - '0' && x < 11; k++)
                        x++;
                }
                else if (c >= 'A' && c <= 'Z')
                {
                    if (x <= 11)
                    {
                        AddPiece(SquareAt(x, y), FenPiece(c) + 8);
                        x++;
                    }
                }
                else if (c >= 'a' && c <= 'z')
                {
                    if (x <= 11)
                    {
                        AddPiece(SquareAt(x, y), FenPiece((char)(c - 32)) + 16);
                        x++;
                    }
                }
                index++;
            }
            index++;
            if (index < text.Length && text[index] == 'b')
                ChangeSide();
            SetIrreversible();
        }

        // ---- Move generation and tests ---------------------------------------------------------

        // The pseudo-legal moves of the side to move into moves (at least 128 entries): squares
        // ascending, then the directions in table order. Returns the count.
        public int GenerateMoves(int[] moves)
        {
            int count = 0;
            int tag = SideTag(sideToMove), opp = OpponentTag(sideToMove);
            sbyte[] b = board;
            for (int source = 0; source < 256; source++)
            {
                int piece = b[source];
                if ((piece & tag) == 0)
                    continue;
                switch (piece - tag)
                {
                case King:
                    for (int i = 0; i < 4; i++)
                    {
                        int target = source + KingDelta[i];
                        if (InFortTable[target] != 0 && (b[target] & tag) == 0)
                            moves[count++] = MoveCode(source, target);
                    }
                    break;
                case Advisor:
                    for (int i = 0; i < 4; i++)
                    {
                        int target = source + AdvisorDelta[i];
                        if (InFortTable[target] != 0 && (b[target] & tag) == 0)
                            moves[count++] = MoveCode(source, target);
                    }
                    break;
                case Bishop:
                    for (int i = 0; i < 4; i++)
                    {
                        int eye = source + AdvisorDelta[i];
                        if (InBoardTable[eye] == 0 || !HomeHalf(eye, sideToMove) || b[eye] != 0)
                            continue;
                        int target = eye + AdvisorDelta[i];
                        if ((b[target] & tag) == 0)
                            moves[count++] = MoveCode(source, target);
                    }
                    break;
                case Knight:
                    for (int i = 0; i < 4; i++)
                    {
                        if (b[source + KingDelta[i]] != 0)
                            continue;
                        int[] row = KnightDelta[i];
                        for (int k = 0; k < 2; k++)
                        {
                            int target = source + row[k];
                            if (InBoardTable[target] != 0 && (b[target] & tag) == 0)
                                moves[count++] = MoveCode(source, target);
                        }
                    }
                    break;
                case Rook:
                    for (int i = 0; i < 4; i++)
                    {
                        int d = KingDelta[i];
                        for (int target = source + d; InBoardTable[target] != 0; target += d)
                        {
                            int code = b[target];
                            if (code == 0)
                            {
                                moves[count++] = MoveCode(source, target);
                                continue;
                            }
                            if ((code & opp) != 0)
                                moves[count++] = MoveCode(source, target);
                            break;
                        }
                    }
                    break;
                case Cannon:
                    for (int i = 0; i < 4; i++)
                    {
                        int d = KingDelta[i];
                        int target = source + d;
                        for (; InBoardTable[target] != 0; target += d)
                        {
                            if (b[target] != 0)
                                break;
                            moves[count++] = MoveCode(source, target);
                        }
                        if (InBoardTable[target] == 0)
                            continue;
                        for (target += d; InBoardTable[target] != 0; target += d)
                        {
                            int code = b[target];
                            if (code == 0)
                                continue;
                            if ((code & opp) != 0)
                                moves[count++] = MoveCode(source, target);
                            break;
                        }
                    }
                    break;
                case Pawn:
                {
                    int target = ForwardSquare(source, sideToMove);
                    if (InBoardTable[target] != 0 && (b[target] & tag) == 0)
                        moves[count++] = MoveCode(source, target);
                    if (AwayHalf(source, sideToMove))
                    {
                        for (int d = -1; d <= 1; d += 2)
                        {
                            target = source + d;
                            if (InBoardTable[target] != 0 && (b[target] & tag) == 0)
                                moves[count++] = MoveCode(source, target);
                        }
                    }
                    break;
                }
                }
            }
            return count;
        }

        // The piece rules for the side to move; the mover's own king is tested by MakeMove. The
        // target is not tested for the board: the view offers only squares of the playing area.
        public bool LegalMove(int move)
        {
            int source = MoveSource(move), target = MoveTarget(move);
            int piece = board[source];
            int tag = SideTag(sideToMove);
            DebugLog.LogValue(LegalMoveText + piece + " tag " + tag + " from " + source + " move " + move);
            if ((piece & tag) == 0)
                return false;
            if ((board[target] & tag) != 0)
                return false;
            switch (piece - tag)
            {
            case King:
                return InFort(target) && KingSpan(source, target);
            case Advisor:
                return InFort(target) && AdvisorSpan(source, target);
            case Bishop:
                return SameHalf(source, target) && BishopSpan(source, target) && board[BishopEye(source, target)] == 0;
            case Knight:
            {
                int leg = KnightLeg(source, target);
                return leg != source && board[leg] == 0;
            }
            case Rook:
            case Cannon:
            {
                int step;
                if (SameRank(source, target))
                    step = target < source ? -1 : 1;
                else if (SameFile(source, target))
                    step = target < source ? -16 : 16;
                else
                    return false;
                int s = source + step;
                while (s != target && board[s] == 0)
                    s += step;
                if (s == target)
                    return board[target] == 0 || piece - tag == Rook;
                if (board[target] != 0 && piece - tag == Cannon)
                {
                    s += step;
                    while (s != target && board[s] == 0)
                        s += step;
                    return s == target;
                }
                return false;
            }
            case Pawn:
                if (AwayHalf(target, sideToMove) && (target == source - 1 || target == source + 1))
                    return true;
                return target == ForwardSquare(source, sideToMove);
            default:
                return false;
            }
        }

        // Whether the king of that side is attacked: by a pawn, a knight, a rook, a cannon over
        // one screen, or the other king on an open file. Scans the whole board.
        public bool KingAttacked(int side)
        {
            int tag = SideTag(side), opp = OpponentTag(side);
            int kingCode = tag + King;
            sbyte[] b = board;
            bool attacked = false;
            for (int s = 0; s < 256; s++)
            {
                if (b[s] != kingCode || attacked)
                    continue;
                int pawn = opp + Pawn;
                if (b[ForwardSquare(s, side)] == pawn || b[s - 1] == pawn || b[s + 1] == pawn)
                {
                    attacked = true;
                    continue;
                }
                int knight = opp + Knight;
                for (int i = 0; i < 4 && !attacked; i++)
                {
                    if (b[s + AdvisorDelta[i]] != 0)
                        continue;
                    int[] row = KnightCheckDelta[i];
                    if (b[s + row[0]] == knight || b[s + row[1]] == knight)
                        attacked = true;
                }
                for (int i = 0; i < 4 && !attacked; i++)
                {
                    int d = KingDelta[i];
                    int t = s + d;
                    while (InBoardTable[t] != 0 && b[t] == 0)
                        t += d;
                    if (InBoardTable[t] == 0)
                        continue;
                    if (b[t] == opp + Rook || b[t] == opp + King)
                    {
                        attacked = true;
                        break;
                    }
                    t += d;
                    while (InBoardTable[t] != 0 && b[t] == 0)
                        t += d;
                    if (InBoardTable[t] != 0 && b[t] == opp + Cannon)
                        attacked = true;
                }
            }
            return attacked;
        }

        public bool InCheck() { return moveCount > 0 && checkHistory[moveCount - 1]; }

        // Whether the side to move has no move that MakeMove accepts; the one allocation in play.
        public bool IsMate()
        {
            int[] moves = new int[MaxMoves];
            int count = GenerateMoves(moves);
            for (int i = 0; i < count; i++)
            {
                if (MakeMove(moves[i]))
                {
                    UndoMakeMove();
                    return false;
                }
            }
            return true;
        }

        // Above 0 when the position occurred n times before since the last capture, with the side
        // now to move to move: 1, plus 2 while every own move examined gave check, plus 4 while
        // every opponent move did. The walk stops at the first capture and at entry 0.
        public int RepStatus(int n)
        {
            bool own = false, ownChecks = true, oppChecks = true;
            for (int i = moveCount - 1; i >= 0 && moveHistory[i] > 0 && captureHistory[i] == 0; i--)
            {
                if (own)
                {
                    ownChecks = ownChecks && checkHistory[i];
                    if (keyHistory[i] == key)
                    {
                        if (n == 1)
                            return 1 + (ownChecks ? 2 : 0) + (oppChecks ? 4 : 0);
                        n--;
                    }
                }
                else
                    oppChecks = oppChecks && checkHistory[i];
                own = !own;
            }
            return 0;
        }
    }
}
