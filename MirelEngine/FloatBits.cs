using System.Runtime.InteropServices;

namespace MirelEngine
{
    // The two float rules the value types share: a float's hash is its bit pattern read as a
    // signed integer, and component equality counts NaN as equal to NaN.
    [StructLayout(LayoutKind.Explicit)]
    internal struct FloatBits
    {
        [FieldOffset(0)] float m_Float;
        [FieldOffset(0)] int m_Bits;

        internal static int Of(float value)
        {
            FloatBits overlay = new FloatBits();
            overlay.m_Float = value;
            return overlay.m_Bits;
        }

        // The four-component hash: bits(a) ^ (bits(b) << 2) ^ (bits(c) >> 2) ^ (bits(d) >> 1).
        internal static int Hash(float a, float b, float c, float d)
        {
            return Of(a) ^ (Of(b) << 2) ^ (Of(c) >> 2) ^ (Of(d) >> 1);
        }

        // Component by component in argument order, stopping at the first difference.
        internal static bool Same(float a0, float b0, float a1, float b1, float a2, float b2, float a3, float b3)
        {
            return Same(a0, b0) && Same(a1, b1) && Same(a2, b2) && Same(a3, b3);
        }

        // NaN equals NaN; +0 equals -0.
        internal static bool Same(float a, float b)
        {
            return float.IsNaN(b) ? float.IsNaN(a) : a == b;
        }
    }
}
