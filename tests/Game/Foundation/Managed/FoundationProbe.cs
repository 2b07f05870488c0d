using Game.Foundation;

namespace GameTests
{
    // Sequences of the game's small utilities, returned whole so that the native test compares
    // them with its table.
    public static class FoundationProbe
    {
        // A slot record after Set, Set3 and Reset, each on a record whose kind was set before:
        // X, Y, Value, Kind after each operation.
        public static int[] SlotEntryUpdates()
        {
            SlotEntry slot = new SlotEntry(9, 9, 9);
            slot.Kind = 5;
            slot.Set(3, 4);
            int[] afterSet = { slot.X, slot.Y, slot.Value, slot.Kind };
            slot.Kind = 6;
            slot.Set3(-7, 8, 12);
            int[] afterSet3 = { slot.X, slot.Y, slot.Value, slot.Kind };
            slot.Kind = 7;
            slot.Reset();
            return new int[] { afterSet[0], afterSet[1], afterSet[2], afterSet[3], afterSet3[0], afterSet3[1],
                afterSet3[2], afterSet3[3], slot.X, slot.Y, slot.Value, slot.Kind };
        }

        // The positions and step results of a mover from (x, y) toward (tx, ty): x, y, result
        // per step, until the step after the snap or the step limit.
        public static int[] EasedSteps(int x, int y, int tx, int ty, int limit)
        {
            EasedMover mover = new EasedMover();
            mover.Init(x, y, 0);
            mover.MoveTo(tx, ty);
            System.Collections.Generic.List<int> steps = new System.Collections.Generic.List<int>();
            for (int i = 0; i < limit; i++)
            {
                int result = mover.Step();
                steps.Add(mover.x);
                steps.Add(mover.y);
                steps.Add(result);
                if (result == -1)
                    break;
            }
            return steps.ToArray();
        }

        // The target after ArrayUtil.InsertBytes.
        public static sbyte[] InsertBytes(sbyte[] source, int offset, sbyte[] target, int position, int count)
        {
            ArrayUtil.InsertBytes(source, offset, ref target, position, count);
            return target;
        }

        // Halved (0 or 1), width, height and density after ScreenScaler.InitFor.
        public static float[] ScaleScreen(int width, int height)
        {
            ScreenScaler.InitFor(width, height);
            return new float[] { ScreenScaler.Halved ? 1 : 0, ScreenScaler.Width, ScreenScaler.Height, ScreenScaler.Density };
        }

        // The three channels after DrawSurface.SetColor.
        public static float[] SurfaceColor(int rgb)
        {
            DrawSurface surface = new DrawSurface();
            surface.SetColor(rgb);
            return new float[] { surface.red, surface.green, surface.blue };
        }

        // Bounds that server data can give the random source.
        public static int[] RandomBounds(int bound, int min, int max)
        {
            RandomSource random = new RandomSource();
            return new int[] { random.NextInt(bound), random.NextInRange(min, max), ScreenMath.Random(bound) };
        }
    }
}
