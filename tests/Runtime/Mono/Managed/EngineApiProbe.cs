using System;
using System.Runtime.CompilerServices;
using MirelEngine;

namespace MirelTests
{
    // Calls into the engine API the way scripts make them (compiled managed code calling the
    // internal call's wrapper), for the tests and benchmarks of the bindings.
    public static class EngineApiProbe
    {
        // An internal call that does nothing: the benchmarks' baseline. Registered by them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void EmptyCall();

        public static void CallEmpty(int count)
        {
            for (int i = 0; i < count; ++i)
                EmptyCall();
        }

        // The last value read.
        public static float ReadTime(int count)
        {
            float time = 0.0f;
            for (int i = 0; i < count; ++i)
                time = Time.time;
            return time;
        }

        public static void MousePosition(out float x, out float y, out float z)
        {
            Vector3 position = Input.mousePosition;
            x = position.x;
            y = position.y;
            z = position.z;
        }

        public static void TouchRecord(int index, out int fingerId, out float x, out int phase)
        {
            Touch touch = Input.GetTouch(index);
            fingerId = touch.fingerId;
            x = touch.position.x;
            phase = (int)touch.phase;
        }

        // The ray's origin and direction into result[0..5]; what the call raised, or null.
        public static Exception ScreenPointToRay(Camera camera, float x, float y, float z, float[] result)
        {
            try
            {
                Ray ray = camera.ScreenPointToRay(new Vector3(x, y, z));
                result[0] = ray.origin.x;
                result[1] = ray.origin.y;
                result[2] = ray.origin.z;
                result[3] = ray.direction.x;
                result[4] = ray.direction.y;
                result[5] = ray.direction.z;
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void ThrowInner()
        {
            throw new InvalidOperationException("inner text");
        }

        // An exception that wraps the one a deeper frame threw.
        public static Exception Chained()
        {
            try
            {
                try
                {
                    ThrowInner();
                }
                catch (Exception inner)
                {
                    throw new ArgumentException("outer text", inner);
                }
            }
            catch (Exception outer)
            {
                return outer;
            }
            return null;
        }
    }

    // Empty internal calls of the shape of Transform's position accessors (self, out / ref
    // Vector3) behind a property written the same way, and the same loops as SceneProbe's
    // position loops: the position benchmarks' baseline, which differs from the measured path
    // only in the engine work behind the call. The calls are registered by the benchmarks.
    public sealed class EmptyPoseProbe
    {
        public Vector3 position
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { Vector3 value; INTERNAL_get_position(out value); return value; }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_position(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_position(ref Vector3 value);

        public static float GetPositions(EmptyPoseProbe t, int count)
        {
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
                sum += t.position.x;
            return sum;
        }

        public static void SetPositions(EmptyPoseProbe t, int count)
        {
            Vector3 p = new Vector3(1.0f, 2.0f, 3.0f);
            for (int i = 0; i < count; ++i)
                t.position = p;
        }

        public static float GetPositionsAfterWrites(EmptyPoseProbe t, EmptyPoseProbe other, int count)
        {
            Vector3 p = new Vector3(1.0f, 2.0f, 3.0f);
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
            {
                other.position = p;
                sum += t.position.x;
            }
            return sum;
        }
    }
}
