namespace MirelEngine
{
    // Crosses into the engine as a record of floats in field order.
    public struct Vector3
    {
        public float x, y, z;

        // Lengths at or below this normalise to zero (bits 0x3727C5AC).
        const float kNormalizeEpsilon = 1e-05f;

        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2) ^ (FloatBits.Of(z) >> 2);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector3))
                return false;
            Vector3 v = (Vector3)other;
            return FloatBits.Same(x, v.x) && FloatBits.Same(y, v.y) && FloatBits.Same(z, v.z);
        }

        public override string ToString()
        {
            return string.Format("({0:F1}, {1:F1}, {2:F1})", x, y, z);
        }

        public static float Magnitude(Vector3 a)
        {
            return Mathf.Sqrt((float)((double)a.x * a.x + (double)a.y * a.y + (double)a.z * a.z));
        }

        // Unit length, or zero when the length is 1e-05 or less (or NaN).
        public static Vector3 Normalize(Vector3 v)
        {
            float m = Magnitude(v);
            if (kNormalizeEpsilon < m)
                return v / m;
            return zero;
        }

        public Vector3 normalized { get { return Normalize(this); } }

        public static Vector3 zero { get { return new Vector3(0.0f, 0.0f, 0.0f); } }
        public static Vector3 one { get { return new Vector3(1.0f, 1.0f, 1.0f); } }
        public static Vector3 axisZ { get { return new Vector3(0.0f, 0.0f, 1.0f); } }
        public static Vector3 axisY { get { return new Vector3(0.0f, 1.0f, 0.0f); } }
        public static Vector3 axisX { get { return new Vector3(1.0f, 0.0f, 0.0f); } }

        public static Vector3 operator +(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
        }

        public static Vector3 operator -(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
        }

        public static Vector3 operator *(Vector3 a, float d)
        {
            return new Vector3(a.x * d, a.y * d, a.z * d);
        }

        public static Vector3 operator /(Vector3 a, float d)
        {
            return new Vector3(a.x / d, a.y / d, a.z / d);
        }
    }
}
