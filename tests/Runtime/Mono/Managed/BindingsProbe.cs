using System;
using MirelEngine;

namespace MirelTests
{
    // The math, physics, text-asset, log-writer and WWW bindings called from compiled managed code,
    // as scripts call them. Results go into float arrays (value types of 12 bytes cannot come
    // back through the runtime's invoke); each method returns what was raised, or null.
    public static class BindingsProbe
    {
        static void Put(Quaternion q, float[] r)
        {
            r[0] = q.x;
            r[1] = q.y;
            r[2] = q.z;
            r[3] = q.w;
        }

        static void Put(Vector3 v, float[] r)
        {
            r[0] = v.x;
            r[1] = v.y;
            r[2] = v.z;
        }

        static Vector3 V(float[] v)
        {
            return new Vector3(v[0], v[1], v[2]);
        }

        public static void AngleAxis(float degrees, float[] axis, float[] result)
        {
            Put(Quaternion.AngleAxis(degrees, V(axis)), result);
        }

        public static void LookRotation(float[] forward, float[] result)
        {
            Put(Quaternion.LookRotation(V(forward)), result);
        }

        public static void FromToRotation(float[] from, float[] to, float[] result)
        {
            Put(Quaternion.FromToRotation(V(from), V(to)), result);
        }

        public static void Inverse(float[] q, float[] result)
        {
            Put(Quaternion.Inverse(new Quaternion(q[0], q[1], q[2], q[3])), result);
        }

        public static void Euler(float[] degrees, float[] result)
        {
            Put(Quaternion.Euler(degrees[0], degrees[1], degrees[2]), result);
            Quaternion byVector = Quaternion.Euler(V(degrees));
            if (!byVector.Equals(Quaternion.Euler(degrees[0], degrees[1], degrees[2])))
                result[0] = float.NaN;
        }

        public static void EulerAngles(float[] q, float[] result)
        {
            Put(new Quaternion(q[0], q[1], q[2], q[3]).eulerAngles, result);
        }

        // TRS and SetTRS must agree; result receives the 16 floats in storage order.
        public static void TRS(float[] position, float[] q, float[] scale, float[] result)
        {
            Quaternion rotation = new Quaternion(q[0], q[1], q[2], q[3]);
            Matrix4x4 m = Matrix4x4.TRS(V(position), rotation, V(scale));
            Matrix4x4 set = Matrix4x4.identity;
            set.SetTRS(V(position), rotation, V(scale));
            for (int i = 0; i < 16; ++i)
                result[i] = m[i];
            if (!set.Equals(m))
                result[0] = float.NaN;
        }

        // hit: true or false; result: the ray's hit point, normal, face, distance, u, v.
        public static Exception Raycast(float[] origin, float[] direction, float distance, int layerMask, bool throughRay, bool[] hit, float[] result, Collider[] collider, Rigidbody[] rigidbody)
        {
            try
            {
                RaycastHit info;
                hit[0] = throughRay ? Physics.Raycast(new Ray(V(origin), V(direction)), out info, distance, layerMask)
                    : Physics.Raycast(V(origin), V(direction), out info, distance, layerMask);
                collider[0] = info.collider;
                rigidbody[0] = info.rigidbody;
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static string TextAssetToString(TextAsset asset)
        {
            return asset.ToString();
        }

        // Each write goes to the engine as it is made.
        public static void WriteToLogWriter()
        {
            MirelLogWriter writer = new MirelLogWriter();
            writer.Write('A');
            writer.Write("bc");
            writer.Write((string)null);
            writer.WriteLine("d");
        }
    }
}
