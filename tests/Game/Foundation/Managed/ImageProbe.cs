using System.Threading;
using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // The game's images made on this thread (the main thread) or through the request slot from
    // a worker thread, which this thread pumps until the worker is done.
    public static class ImageProbe
    {
        // Width and height of an image; -1, -1 for none.
        static int[] Size(GameImage image)
        {
            return image == null ? new int[] { -1, -1 } : new int[] { image.GetWidth(), image.GetHeight() };
        }

        public static void NameMainThread()
        {
            if (Thread.CurrentThread.Name == null)
                Thread.CurrentThread.Name = "GameMain";
            ScriptHost.MainThreadName = Thread.CurrentThread.Name;
        }

        public static int[] Load(string name)
        {
            NameMainThread();
            return Size(GameImage.Load(name));
        }

        public static int[] FromBytes(byte[] bytes)
        {
            NameMainThread();
            return Size(GameImage.FromBytes(bytes));
        }

        public static int[] Empty()
        {
            NameMainThread();
            return Size(GameImage.CreateEmpty());
        }

        // A source of 16 x 4 whose pixel (x, row from the bottom) has red x / 255 and green
        // row / 255; the region copy's pixels as (red * 255, green * 255) pairs, row by row
        // from the bottom, then width and height.
        public static int[] Region(int x, int y, int width, int height, int transform)
        {
            NameMainThread();
            GameImage source = GameImage.Create(16, 4);
            for (int i = 0; i < 16; i++)
                for (int j = 0; j < 4; j++)
                    source.texture.SetPixel(i, j, new Color(i / 255f, j / 255f, 0, 1));
            source.texture.Apply();
            GameImage region = GameImage.CreateRegion(source, x, y, width, height, transform);
            int[] result = new int[width * height * 2 + 2];
            int at = 0;
            for (int j = 0; j < height; j++)
            {
                for (int i = 0; i < width; i++)
                {
                    Color c = region.texture.GetPixel(i, j);
                    result[at++] = (int)System.Math.Round(c.r * 255);
                    result[at++] = (int)System.Math.Round(c.g * 255);
                }
            }
            result[at++] = region.GetWidth();
            result[at] = region.GetHeight();
            return result;
        }

        // The request of that kind (2 to 6) made from a worker thread while this thread pumps:
        // the result's width and height (-1, -1 for none), then the slot's state afterwards.
        public static int[] FromWorker(int kind, byte[] bytes)
        {
            NameMainThread();
            GameImage source = GameImage.Create(4, 4);
            GameImage result = null;
            Thread worker = new Thread(() => { result = Make(kind, bytes, source); });
            worker.Start();
            while (!worker.Join(1))
                GameImage.Pump();
            int[] size = Size(result);
            return new int[] { size[0], size[1], GameImage.SlotState };
        }

        // A second worker's request while the first one's is pending: the second's answer, then
        // the first's once pumped, then the slot's state.
        public static int[] BusySlot()
        {
            NameMainThread();
            GameImage first = null, second = null;
            Thread pending = new Thread(() => { first = GameImage.Create(3, 3); });
            pending.Start();
            while (GameImage.SlotState == GameImage.Idle)
                Thread.Yield();
            Thread refused = new Thread(() => { second = GameImage.Create(5, 5); });
            refused.Start();
            refused.Join();
            while (!pending.Join(1))
                GameImage.Pump();
            int[] a = Size(second), b = Size(first);
            return new int[] { a[0], a[1], b[0], b[1], GameImage.SlotState };
        }

        // A first worker's image of 3 x 3 is served, and a second worker asks for one of 5 x 5
        // before the first looks again: the first's size, the second's, then the slot's state.
        public static int[] ServedInTurn()
        {
            NameMainThread();
            GameImage first = null, second = null;
            SlotInterleaving.SecondClaimsBeforeTheFirstLooks(GameImage.Slot, GameImage.Pump, () => { first = GameImage.Create(3, 3); },
                                                            () => { second = GameImage.Create(5, 5); }, null);
            int[] a = Size(first), b = Size(second);
            return new int[] { a[0], a[1], b[0], b[1], GameImage.SlotState };
        }

        // A worker's request that is never pumped: its answer after the last poll and the
        // slot's state then.
        public static int[] Unpumped()
        {
            NameMainThread();
            GameImage result = GameImage.CreateEmpty();
            Thread worker = new Thread(() => { result = GameImage.Create(3, 3); });
            worker.Start();
            worker.Join();
            int[] size = Size(result);
            return new int[] { size[0], size[1], GameImage.SlotState };
        }

        static GameImage Make(int kind, byte[] bytes, GameImage source)
        {
            switch (kind)
            {
            case GameImage.KindEmpty: return GameImage.CreateEmpty();
            case GameImage.KindLoad: return GameImage.Load("no such image");
            case GameImage.KindFromBytes: return GameImage.FromBytes(bytes);
            case GameImage.KindRegion: return GameImage.CreateRegion(source, 1, 1, 2, 3, 2);
            case GameImage.KindCreate: return GameImage.Create(5, 7);
            }
            return null;
        }
    }
}
