using System;

namespace MirelEngine
{
    // Float maths for scripts: the double-precision library functions rounded to single, and
    // comparisons whose NaN behaviour follows from their operand order.
    public static class Mathf
    {
        public static float Atan(float f)
        {
            return (float)Math.Atan(f);
        }

        public static float Sqrt(float f)
        {
            return (float)Math.Sqrt(f);
        }

        public static float Ceil(float f)
        {
            return (float)Math.Ceiling(f);
        }

        // Halves go to the even neighbour.
        public static float Round(float f)
        {
            return (float)Math.Round(f);
        }

        // A NaN in either argument gives b.
        public static float Min(float a, float b)
        {
            return a < b ? a : b;
        }

        public static int Min(int a, int b)
        {
            return a < b ? a : b;
        }

        // A NaN in either argument gives b.
        public static float Max(float a, float b)
        {
            return a > b ? a : b;
        }

        public static int Max(int a, int b)
        {
            return a > b ? a : b;
        }

        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        public static float Clamp01(float value)
        {
            if (value < 0.0f)
                return 0.0f;
            if (value > 1.0f)
                return 1.0f;
            return value;
        }

        public static float Lerp(float from, float to, float t)
        {
            return (float)(from + ((double)to - from) * Clamp01(t));
        }
    }
}
