namespace MirelEngine
{
    // Crosses into the engine as a record of floats in field order.
    public struct Vector2
    {
        public float x, y;

        // Squared distance below which == calls two points the same (bits 0x2EDBE6FE, one step
        // under the nearest float to 1e-10).
        const float kEqualitySquaredDistance = 9.99999944e-11f;

        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }

        public override string ToString()
        {
            return string.Format("({0:F1}, {1:F1})", x, y);
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 v = (Vector2)other;
            return FloatBits.Same(x, v.x) && FloatBits.Same(y, v.y);
        }

        public float magnitude { get { return Mathf.Sqrt((float)((double)x * x + (double)y * y)); } }

        public float sqrMagnitude { get { return (float)((double)x * x + (double)y * y); } }

        public static float Distance(Vector2 a, Vector2 b)
        {
            return (a - b).magnitude;
        }

        public static float SqrMagnitude(Vector2 a)
        {
            return (float)((double)a.x * a.x + (double)a.y * a.y);
        }

        public static Vector2 zero { get { return new Vector2(0.0f, 0.0f); } }
        public static Vector2 one { get { return new Vector2(1.0f, 1.0f); } }

        public static Vector2 operator +(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x + b.x, a.y + b.y);
        }

        public static Vector2 operator -(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x - b.x, a.y - b.y);
        }

        public static Vector2 operator -(Vector2 a)
        {
            return new Vector2(-a.x, -a.y);
        }

        public static Vector2 operator *(Vector2 a, float d)
        {
            return new Vector2(a.x * d, a.y * d);
        }

        public static Vector2 operator /(Vector2 a, float d)
        {
            return new Vector2(a.x / d, a.y / d);
        }

        // Approximate: the squared length of the difference is below the threshold; NaN is
        // never equal here.
        public static bool operator ==(Vector2 a, Vector2 b)
        {
            return SqrMagnitude(a - b) < kEqualitySquaredDistance;
        }

        public static bool operator !=(Vector2 a, Vector2 b)
        {
            return !(a == b);
        }

        public static implicit operator Vector3(Vector2 v)
        {
            return new Vector3(v.x, v.y, 0.0f);
        }
    }
}
