using System;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // The path search measured against its floor (bench/GameMapBenchmark.cpp): World.FindPath
    // corner to corner on an open 256 x 127 floor map, against a plain breadth-first search over
    // a bool array with an int queue and no path.
    public static class PathBenchProbe
    {
        const int Width = 256;
        const int Height = 127;
        static World world;
        static bool[] closed;
        static int[] queue;
        static readonly int[] StepX = { 0, -1, 1, 0 };
        static readonly int[] StepY = { -1, 0, 0, 1 };

        // The cells of the map.
        public static int Prepare()
        {
            World.mapWidth = Width;
            World.mapHeight = Height;
            World.tileCodes = new sbyte[Width * Height];
            for (int i = 0; i < World.tileCodes.Length; i++)
                World.tileCodes[i] = 80;
            World.InitPathBuffers();
            GameSettings.Player = new GameCharacter();
            world = new World();
            closed = new bool[Width * Height];
            queue = new int[Width * Height];
            return world.FindPath(0, 0, Width - 1, Height - 1) ? Width * Height : 0;
        }

        public static void Search()
        {
            world.FindPath(0, 0, Width - 1, Height - 1);
        }

        // The floor: the same walk over the same cells, without codes, parents or a path.
        public static void PlainSearch()
        {
            for (int i = 0; i < closed.Length; i++)
                closed[i] = World.tileCodes[i] != 80;
            int head = 0, tail = 1, target = (Height - 1) * Width + Width - 1;
            queue[0] = 0;
            closed[0] = true;
            while (head < tail)
            {
                int c = queue[head++];
                if (c == target)
                    return;
                int cx = c % Width, cy = c / Width;
                for (int d = 0; d < 4; d++)
                {
                    int nx = cx + StepX[d], ny = cy + StepY[d];
                    if (nx < 0 || nx >= Width || ny < 0 || ny >= Height || closed[ny * Width + nx])
                        continue;
                    closed[ny * Width + nx] = true;
                    queue[tail++] = ny * Width + nx;
                }
            }
        }

        // Managed bytes 100 searches allocate.
        public static int Allocations()
        {
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 100; i++)
                Search();
            return (int)(GC.GetAllocatedBytesForCurrentThread() - before);
        }
    }
}
