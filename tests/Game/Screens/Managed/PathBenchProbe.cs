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
        static sbyte[] codes;
        static GameCharacter player;
        static bool[] closed;
        static int[] queue;

        // The cells of the map.
        public static int Prepare()
        {
            codes = new sbyte[Width * Height];
            player = new GameCharacter();
            world = new World();
            Enter();
            closed = new bool[Width * Height];
            queue = new int[Width * Height];
            return world.FindPath(0, 0, Width - 1, Height - 1) ? Width * Height : 0;
        }

        // The benchmark's probes share the game's statics: puts back the open floor map, its path
        // buffers and the player before this probe is measured after another one.
        public static int Enter()
        {
            World.mapWidth = Width;
            World.mapHeight = Height;
            for (int i = 0; i < codes.Length; i++)
                codes[i] = 80;
            World.tileCodes = codes;
            World.InitPathBuffers();
            GameSettings.Player = player;
            return 0;
        }

        public static void Search()
        {
            world.FindPath(0, 0, Width - 1, Height - 1);
        }

        // The floor: the same walk over the same cells in the same order, without codes, parents
        // or a path: a closed flag per cell, a queue of cells packed as row * 256 + column.
        public static void PlainSearch()
        {
            sbyte[] codes = World.tileCodes;
            bool[] done = closed;
            int[] cells = queue;
            for (int i = 0; i < done.Length; i++)
                done[i] = codes[i] != 80;
            int head = 0, tail = 1, target = (Height - 1) * 256 + Width - 1;
            cells[0] = 0;
            done[0] = true;
            while (head < tail)
            {
                int c = cells[head++];
                if (c == target)
                    return;
                int cx = c & 255, cy = c >> 8, cell = cy * Width + cx;
                if (cy > 0 && !done[cell - Width])
                {
                    done[cell - Width] = true;
                    cells[tail++] = c - 256;
                }
                if (cx > 0 && !done[cell - 1])
                {
                    done[cell - 1] = true;
                    cells[tail++] = c - 1;
                }
                if (cx < Width - 1 && !done[cell + 1])
                {
                    done[cell + 1] = true;
                    cells[tail++] = c + 1;
                }
                if (cy < Height - 1 && !done[cell + Width])
                {
                    done[cell + Width] = true;
                    cells[tail++] = c + 256;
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
