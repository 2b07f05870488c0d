using System;
using MirelEngine;

namespace MirelTests
{
    // Rotation operations through their internal calls against the same operation written in
    // managed code, for the benchmarks: which should stay managed. Each loop varies its input per
    // step and sums a component so that no step can be skipped.
    public static class MathCallLoops
    {
        // The engine side's AngleAxis, in managed code.
        static Quaternion ManagedAngleAxis(float degrees, Vector3 axis)
        {
            float length = (float)Math.Sqrt((double)axis.x * axis.x + (double)axis.y * axis.y + (double)axis.z * axis.z);
            if (!(length > 0.000001f))
                return Quaternion.identity;
            float half = degrees / 360.0f * 2.0f * 3.1415927f * 0.5f;
            float s = (float)Math.Sin(half);
            return new Quaternion(axis.x * s / length, axis.y * s / length, axis.z * s / length, (float)Math.Cos(half));
        }

        public static float AngleAxisInternalCall(int count)
        {
            float sum = 0.0f;
            Vector3 axis = new Vector3(0.3f, 0.5f, 0.8f);
            for (int i = 0; i < count; ++i)
                sum += Quaternion.AngleAxis(i * 0.01f, axis).w;
            return sum;
        }

        public static float AngleAxisManaged(int count)
        {
            float sum = 0.0f;
            Vector3 axis = new Vector3(0.3f, 0.5f, 0.8f);
            for (int i = 0; i < count; ++i)
                sum += ManagedAngleAxis(i * 0.01f, axis).w;
            return sum;
        }

        public static float InverseInternalCall(int count)
        {
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
                sum += Quaternion.Inverse(new Quaternion(i, 0.5f, 0.25f, 1.0f)).x;
            return sum;
        }

        public static float InverseManaged(int count)
        {
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
            {
                Quaternion q = new Quaternion(i, 0.5f, 0.25f, 1.0f);
                sum += new Quaternion(-q.x, -q.y, -q.z, q.w).x;
            }
            return sum;
        }
    }
}
