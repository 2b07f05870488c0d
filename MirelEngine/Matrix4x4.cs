using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A 4x4 matrix; crosses into the engine as 16 floats in column-major order, so element
    // (row r, column c) is float number r + 4c.
    public struct Matrix4x4
    {
        public float m00, m10, m20, m30, m01, m11, m21, m31;
        public float m02, m12, m22, m32, m03, m13, m23, m33;

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                case 0: return m00;
                case 1: return m10;
                case 2: return m20;
                case 3: return m30;
                case 4: return m01;
                case 5: return m11;
                case 6: return m21;
                case 7: return m31;
                case 8: return m02;
                case 9: return m12;
                case 10: return m22;
                case 11: return m32;
                case 12: return m03;
                case 13: return m13;
                case 14: return m23;
                case 15: return m33;
                default: throw new IndexOutOfRangeException("Invalid matrix index!");
                }
            }
        }

        public float this[int row, int column]
        {
            get { return this[row + column * 4]; }
        }

        public Vector4 GetColumn(int i)
        {
            return new Vector4(this[0, i], this[1, i], this[2, i], this[3, i]);
        }

        public static Matrix4x4 identity
        {
            get
            {
                Matrix4x4 m = new Matrix4x4();
                m.m00 = 1.0f;
                m.m11 = 1.0f;
                m.m22 = 1.0f;
                m.m33 = 1.0f;
                return m;
            }
        }

        // Translation x rotation x scale.
        public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            return INTERNAL_CALL_TRS(ref pos, ref q, ref s);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Matrix4x4 INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s);

        public void SetTRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            this = TRS(pos, q, s);
        }

        // Each element is the row-by-column sum, added in order 0..3.
        public static Matrix4x4 operator *(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            Matrix4x4 result = new Matrix4x4();
            result.m00 = (float)((double)lhs.m00 * rhs.m00 + (double)lhs.m01 * rhs.m10 + (double)lhs.m02 * rhs.m20 + (double)lhs.m03 * rhs.m30);
            result.m10 = (float)((double)lhs.m10 * rhs.m00 + (double)lhs.m11 * rhs.m10 + (double)lhs.m12 * rhs.m20 + (double)lhs.m13 * rhs.m30);
            result.m20 = (float)((double)lhs.m20 * rhs.m00 + (double)lhs.m21 * rhs.m10 + (double)lhs.m22 * rhs.m20 + (double)lhs.m23 * rhs.m30);
            result.m30 = (float)((double)lhs.m30 * rhs.m00 + (double)lhs.m31 * rhs.m10 + (double)lhs.m32 * rhs.m20 + (double)lhs.m33 * rhs.m30);
            result.m01 = (float)((double)lhs.m00 * rhs.m01 + (double)lhs.m01 * rhs.m11 + (double)lhs.m02 * rhs.m21 + (double)lhs.m03 * rhs.m31);
            result.m11 = (float)((double)lhs.m10 * rhs.m01 + (double)lhs.m11 * rhs.m11 + (double)lhs.m12 * rhs.m21 + (double)lhs.m13 * rhs.m31);
            result.m21 = (float)((double)lhs.m20 * rhs.m01 + (double)lhs.m21 * rhs.m11 + (double)lhs.m22 * rhs.m21 + (double)lhs.m23 * rhs.m31);
            result.m31 = (float)((double)lhs.m30 * rhs.m01 + (double)lhs.m31 * rhs.m11 + (double)lhs.m32 * rhs.m21 + (double)lhs.m33 * rhs.m31);
            result.m02 = (float)((double)lhs.m00 * rhs.m02 + (double)lhs.m01 * rhs.m12 + (double)lhs.m02 * rhs.m22 + (double)lhs.m03 * rhs.m32);
            result.m12 = (float)((double)lhs.m10 * rhs.m02 + (double)lhs.m11 * rhs.m12 + (double)lhs.m12 * rhs.m22 + (double)lhs.m13 * rhs.m32);
            result.m22 = (float)((double)lhs.m20 * rhs.m02 + (double)lhs.m21 * rhs.m12 + (double)lhs.m22 * rhs.m22 + (double)lhs.m23 * rhs.m32);
            result.m32 = (float)((double)lhs.m30 * rhs.m02 + (double)lhs.m31 * rhs.m12 + (double)lhs.m32 * rhs.m22 + (double)lhs.m33 * rhs.m32);
            result.m03 = (float)((double)lhs.m00 * rhs.m03 + (double)lhs.m01 * rhs.m13 + (double)lhs.m02 * rhs.m23 + (double)lhs.m03 * rhs.m33);
            result.m13 = (float)((double)lhs.m10 * rhs.m03 + (double)lhs.m11 * rhs.m13 + (double)lhs.m12 * rhs.m23 + (double)lhs.m13 * rhs.m33);
            result.m23 = (float)((double)lhs.m20 * rhs.m03 + (double)lhs.m21 * rhs.m13 + (double)lhs.m22 * rhs.m23 + (double)lhs.m23 * rhs.m33);
            result.m33 = (float)((double)lhs.m30 * rhs.m03 + (double)lhs.m31 * rhs.m13 + (double)lhs.m32 * rhs.m23 + (double)lhs.m33 * rhs.m33);
            return result;
        }

        public override int GetHashCode()
        {
            return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^ (GetColumn(3).GetHashCode() >> 1);
        }

        public override bool Equals(object other)
        {
            if (!(other is Matrix4x4))
                return false;
            Matrix4x4 m = (Matrix4x4)other;
            return GetColumn(0).Equals(m.GetColumn(0)) && GetColumn(1).Equals(m.GetColumn(1))
                && GetColumn(2).Equals(m.GetColumn(2)) && GetColumn(3).Equals(m.GetColumn(3));
        }

        // Row by row.
        public override string ToString()
        {
            return string.Format("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n", new object[] {
                m00, m01, m02, m03, m10, m11, m12, m13,
                m20, m21, m22, m23, m30, m31, m32, m33 });
        }
    }
}
