using System;
using Game.Areas;

namespace GameTests
{
    // The Xiangqi position's speed: the count of move sequences of length 3 from the start
    // position (79,666, every node through GenerateMoves, MakeMove and UndoMakeMove) against
    // GenerateMoves alone at the same 81,631 positions (the start, and every position the count
    // reaches), each copied into one position before its moves are generated.
    public static class XiangqiBenchProbe
    {
        const int Depth = 3;
        static TileMap counted;
        static int[][] lists;
        static sbyte[][] boards;
        static int[] sides;
        static TileMap scratch;
        static int[] moves;
        // Bytes the last count allocated, as the collector reports them.
        public static long CountAllocated;

        static void Collect(TileMap map, int depth, System.Collections.Generic.List<sbyte[]> found, System.Collections.Generic.List<int> side)
        {
            found.Add((sbyte[])map.board.Clone());
            side.Add(map.sideToMove);
            if (depth == 0)
                return;
            int[] list = new int[TileMap.MaxMoves];
            int n = map.GenerateMoves(list);
            for (int i = 0; i < n; i++)
            {
                if (!map.MakeMove(list[i]))
                    continue;
                Collect(map, depth - 1, found, side);
                map.UndoMakeMove();
            }
        }

        // 1 when the count is 79,666 and the positions 81,631.
        public static int Prepare()
        {
            counted = new TileMap();
            counted.FromFen(TileMap.StartPositions[0]);
            lists = XiangqiProbe.MoveLists(Depth);
            TileMap walk = new TileMap();
            walk.FromFen(TileMap.StartPositions[0]);
            System.Collections.Generic.List<sbyte[]> found = new System.Collections.Generic.List<sbyte[]>();
            System.Collections.Generic.List<int> side = new System.Collections.Generic.List<int>();
            Collect(walk, Depth, found, side);
            boards = found.ToArray();
            sides = side.ToArray();
            scratch = new TileMap();
            moves = new int[TileMap.MaxMoves];
            long before = GC.GetTotalMemory(false);
            long n = Count();
            CountAllocated = GC.GetTotalMemory(false) - before;
            return n == 79666 && boards.Length == 81631 ? 1 : 0;
        }

        public static long Count() { return XiangqiProbe.Perft(counted, Depth, lists); }

        public static long GenerateOnly()
        {
            long total = 0;
            for (int i = 0; i < boards.Length; i++)
            {
                Buffer.BlockCopy(boards[i], 0, scratch.board, 0, 256);
                scratch.sideToMove = sides[i];
                total += scratch.GenerateMoves(moves);
            }
            return total;
        }

        public static long Allocated() { return CountAllocated; }
    }
}
