namespace MirelEngine
{
    // Crosses into the engine as a record of floats in field order. Only construction, text,
    // hashing and equality: the matrix, colour and bone-weight types build on them.
    public struct Vector4
    {
        public float x, y, z, w;

        public Vector4(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        public override int GetHashCode()
        {
            return FloatBits.Hash(x, y, z, w);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector4))
                return false;
            Vector4 v = (Vector4)other;
            return FloatBits.Same(x, v.x, y, v.y, z, v.z, w, v.w);
        }

        public override string ToString()
        {
            return string.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", new object[] {x, y, z, w});
        }
    }
}
