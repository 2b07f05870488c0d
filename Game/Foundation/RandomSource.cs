using System;

namespace Game.Foundation
{
    // Pseudo-random numbers, seeded from the tick count when the source is made (the stepped
    // clock under the player's fixed step, so a run repeats).
    public class RandomSource
    {
        readonly Random random;

        public RandomSource() : this((int)ArrayUtil.TickCount()) { }

        // A source that repeats for one seed (tests seed the shared one).
        public RandomSource(int seed)
        {
            random = new Random(seed);
        }

        // A non-negative value.
        public int Next() { return random.Next(); }

        // 0 .. bound - 1. Server data can give a bound of 0 or below: that answers 0 instead of
        // failing.
        public int NextInt(int bound)
        {
            if (bound <= 0)
                return 0;
            return random.Next(bound);
        }

        // min .. max - 1; min when max is not above min.
        public int NextInRange(int min, int max)
        {
            if (max <= min)
                return min;
            return random.Next(min, max);
        }
    }
}
