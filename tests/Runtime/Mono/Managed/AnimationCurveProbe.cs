using System;
using System.Runtime.CompilerServices;
using MirelEngine;

namespace MirelTests
{
    // Keys read by index, and curves made and dropped, then collected and finalised: what the
    // engine's key memory shows afterwards tells whether the finaliser freed the engine curves.
    public static class AnimationCurveProbe
    {
        // curve[index] into result (time, value, in and out tangent), as scripts read keys (a
        // key comes back by value, which the runtime's invoke cannot take from the engine call
        // directly); what it raised, or null.
        public static Exception KeyAt(AnimationCurve curve, int index, float[] result)
        {
            try
            {
                Keyframe key = curve[index];
                result[0] = key.time;
                result[1] = key.value;
                result[2] = key.inTangent;
                result[3] = key.outTangent;
            }
            catch (Exception e)
            {
                return e;
            }
            return null;
        }

        public static int MakeAndDropCurves(int count, int keyCount)
        {
            Make(count, keyCount);
            for (int i = 0; i < 3; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
            return count;
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void Make(int count, int keyCount)
        {
            for (int c = 0; c < count; ++c)
            {
                Keyframe[] keys = new Keyframe[keyCount];
                for (int k = 0; k < keyCount; ++k)
                    keys[k] = new Keyframe(k, c);
                new AnimationCurve(keys);
            }
        }
    }
}
