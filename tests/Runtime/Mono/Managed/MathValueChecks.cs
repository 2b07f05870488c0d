using System;
using System.Reflection;
using System.Text;
using MirelEngine;

namespace MirelTests
{
    // Checks of the engine module's value types and Mathf, run by the embedded runtime in its
    // AOT-only mode. Each group returns its failed cases, one line each ("" when all hold).
    public static class MathValueChecks
    {
        // Runs one group by name; what it raised counts as a failure.
        public static string Run(string group)
        {
            try
            {
                switch (group)
                {
                case "Constants": return Constants();
                case "Hashes": return Hashes();
                case "Equality": return Equality();
                case "Vector2Equality": return Vector2Equality();
                case "Vector2Arithmetic": return Vector2Arithmetic();
                case "Normalize": return Normalize();
                case "Color32Conversion": return Color32Conversion();
                case "MathfRules": return MathfRules();
                case "RectContains": return RectContains();
                case "RectSetters": return RectSetters();
                case "Matrix": return Matrix();
                case "Rotations": return Rotations();
                default: return "no group " + group + "\n";
                }
            }
            catch (Exception e)
            {
                return "raised " + e + "\n";
            }
        }

        sealed class Failures
        {
            readonly StringBuilder m_Text = new StringBuilder();

            public void Check(string name, bool holds, object actual)
            {
                if (!holds)
                    m_Text.Append(name).Append(": got ").Append(Describe(actual)).Append('\n');
            }

            public void Same(string name, float actual, float expected)
            {
                Check(name, Bits(actual) == Bits(expected), actual);
            }

            public void Near(string name, Vector3 actual, float x, float y, float z)
            {
                Check(name, Math.Abs(actual.x - x) < 1e-6 && Math.Abs(actual.y - y) < 1e-6 && Math.Abs(actual.z - z) < 1e-6, actual);
            }

            public override string ToString()
            {
                return m_Text.ToString();
            }
        }

        // Floats by their bits: the test runtime cannot turn a float into text (its class
        // library's number formatting needs a native library the embedded runtime does not map).
        static string Describe(object value)
        {
            if (value is float)
                return "float bits 0x" + Bits((float)value).ToString("X8");
            if (value is Vector3)
            {
                Vector3 v = (Vector3)value;
                return "Vector3 bits 0x" + Bits(v.x).ToString("X8") + ", 0x" + Bits(v.y).ToString("X8") + ", 0x" + Bits(v.z).ToString("X8");
            }
            if (value == null)
                return "null";
            try
            {
                return value.ToString();
            }
            catch (Exception)
            {
                return value.GetType().Name;
            }
        }

        static int Bits(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0);
        }

        static float FromBits(int bits)
        {
            return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0);
        }

        const float NaN = float.NaN;

        // Fills a value type's private fields through reflection on its boxed form, as the engine
        // fills them natively (Bounds and BoneWeight have no constructor of their own).
        static T Filled<T>(params object[] namesAndValues) where T : struct
        {
            object boxed = new T();
            for (int i = 0; i < namesAndValues.Length; i += 2)
                typeof(T).GetField((string)namesAndValues[i], BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, namesAndValues[i + 1]);
            return (T)boxed;
        }

        static Bounds MakeBounds(Vector3 center, Vector3 extents)
        {
            return Filled<Bounds>("m_Center", center, "m_Extents", extents);
        }

        static BoneWeight MakeBoneWeight(float w0, float w1, float w2, float w3, int i0, int i1, int i2, int i3)
        {
            return Filled<BoneWeight>("m_Weight0", w0, "m_Weight1", w1, "m_Weight2", w2, "m_Weight3", w3,
                "m_BoneIndex0", i0, "m_BoneIndex1", i1, "m_BoneIndex2", i2, "m_BoneIndex3", i3);
        }

        // A matrix whose element (row r, column c) is r * 4 + c + start.
        static Matrix4x4 Numbered(int start)
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = start + 0; m.m01 = start + 1; m.m02 = start + 2; m.m03 = start + 3;
            m.m10 = start + 4; m.m11 = start + 5; m.m12 = start + 6; m.m13 = start + 7;
            m.m20 = start + 8; m.m21 = start + 9; m.m22 = start + 10; m.m23 = start + 11;
            m.m30 = start + 12; m.m31 = start + 13; m.m32 = start + 14; m.m33 = start + 15;
            return m;
        }

        static string Constants()
        {
            Failures f = new Failures();
            Color yellow = Color.yellow;
            f.Check("Color.yellow.g bits", Bits(yellow.g) == 0x3F6BEBEC, yellow.g);
            f.Check("Color.yellow.b bits", Bits(yellow.b) == 0x3C808081, yellow.b);
            f.Check("Color.yellow r, a", yellow.r == 1.0f && yellow.a == 1.0f, yellow);
            var colors = new[] {
                new { name = "red", actual = Color.red, expected = new Vector4(1, 0, 0, 1) },
                new { name = "white", actual = Color.white, expected = new Vector4(1, 1, 1, 1) },
                new { name = "black", actual = Color.black, expected = new Vector4(0, 0, 0, 1) },
                new { name = "gray", actual = Color.gray, expected = new Vector4(0.5f, 0.5f, 0.5f, 1) },
                new { name = "three channels", actual = new Color(0.25f, 0.5f, 0.75f), expected = new Vector4(0.25f, 0.5f, 0.75f, 1) },
            };
            foreach (var c in colors)
                f.Check("Color." + c.name, ((Vector4)c.actual).Equals(c.expected), c.actual);
            var vectors = new[] {
                new { name = "Vector3.zero", actual = Vector3.zero, expected = new Vector3(0, 0, 0) },
                new { name = "Vector3.one", actual = Vector3.one, expected = new Vector3(1, 1, 1) },
                new { name = "Vector3.axisX", actual = Vector3.axisX, expected = new Vector3(1, 0, 0) },
                new { name = "Vector3.axisY", actual = Vector3.axisY, expected = new Vector3(0, 1, 0) },
                new { name = "Vector3.axisZ", actual = Vector3.axisZ, expected = new Vector3(0, 0, 1) },
                new { name = "(Vector3)Vector2", actual = (Vector3)new Vector2(2, -3), expected = new Vector3(2, -3, 0) },
            };
            foreach (var v in vectors)
                f.Check(v.name, v.actual.Equals(v.expected), v.actual);
            f.Check("Vector2.zero", Vector2.zero.Equals(new Vector2(0, 0)), Vector2.zero);
            f.Check("Vector2.one", Vector2.one.Equals(new Vector2(1, 1)), Vector2.one);
            f.Check("Quaternion.identity", Quaternion.identity.Equals(new Quaternion(0, 0, 0, 1)), Quaternion.identity);
            Matrix4x4 identity = Matrix4x4.identity;
            for (int i = 0; i < 16; ++i)
                f.Check("Matrix4x4.identity[" + i + "]", identity[i] == (i % 5 == 0 ? 1.0f : 0.0f), identity[i]);
            return f.ToString();
        }

        static string Hashes()
        {
            Failures f = new Failures();
            var cases = new[] {
                new { name = "Vector2(1.5, -2)", actual = new Vector2(1.5f, -2).GetHashCode(), expected = 0x3FC00000 },
                new { name = "Vector2(-0, 0)", actual = new Vector2(-0.0f, 0).GetHashCode(), expected = unchecked((int)0x80000000) },
                new { name = "Vector2(0, 0)", actual = new Vector2(0, 0).GetHashCode(), expected = 0 },
                new { name = "Vector3(1, -2, 0.5)", actual = new Vector3(1, -2, 0.5f).GetHashCode(), expected = 0x30400000 },
                new { name = "Vector3(-3, 0.25, -7), arithmetic shift", actual = new Vector3(-3, 0.25f, -7).GetHashCode(), expected = unchecked((int)0xCA780000) },
                new { name = "Vector4(0, 0, 0, 1)", actual = new Vector4(0, 0, 0, 1).GetHashCode(), expected = 0x1FC00000 },
                new { name = "Vector4(-1, 0.25, 3, -8)", actual = new Vector4(-1, 0.25f, 3, -8).GetHashCode(), expected = unchecked((int)0xB5100000) },
                new { name = "Quaternion(0.1, -0.2, 0.3, 0.9)", actual = new Quaternion(0.1f, -0.2f, 0.3f, 0.9f).GetHashCode(), expected = unchecked((int)0xD4EAAAAC) },
                new { name = "Rect(1, 2, 3, 4): x, width, y, height", actual = new Rect(1, 2, 3, 4).GetHashCode(), expected = 0x0EC00000 },
                new { name = "Color(1, 0.5, 0.25, -1)", actual = new Color(1, 0.5f, 0.25f, -1).GetHashCode(), expected = 0x13E00000 },
                new { name = "Bounds", actual = MakeBounds(new Vector3(1, -2, 0.5f), new Vector3(-3, 0.25f, -7)).GetHashCode(), expected = 0x19A00000 },
                new { name = "BoneWeight", actual = MakeBoneWeight(0.5f, 0.25f, -0.125f, 0.125f, 1, -2, 300, -7).GetHashCode(), expected = unchecked((int)0xF420004E) },
                new { name = "Matrix4x4.identity", actual = Matrix4x4.identity.GetHashCode(), expected = unchecked((int)0xCB980000) },
            };
            foreach (var c in cases)
                f.Check(c.name, c.actual == c.expected, "0x" + c.actual.ToString("X8"));
            return f.ToString();
        }

        static string Equality()
        {
            Failures f = new Failures();
            Matrix4x4 nanMatrix = Numbered(0);
            nanMatrix.m23 = NaN;
            Matrix4x4 otherMatrix = Numbered(0);
            otherMatrix.m32 = 100;
            var cases = new[] {
                new { name = "Vector2 NaN in the same place", a = (object)new Vector2(NaN, 1), b = (object)new Vector2(NaN, 1), expected = true },
                new { name = "Vector2 NaN against a number", a = (object)new Vector2(NaN, 1), b = (object)new Vector2(0, 1), expected = false },
                new { name = "Vector2 number against NaN", a = (object)new Vector2(0, 1), b = (object)new Vector2(NaN, 1), expected = false },
                new { name = "Vector2 +0 and -0", a = (object)new Vector2(0, 0), b = (object)new Vector2(-0.0f, 0), expected = true },
                new { name = "Vector2 and null", a = (object)new Vector2(0, 0), b = (object)null, expected = false },
                new { name = "Vector2 and a string", a = (object)new Vector2(0, 0), b = (object)"(0, 0)", expected = false },
                new { name = "Vector2 and a boxed Vector3", a = (object)new Vector2(0, 0), b = (object)new Vector3(0, 0, 0), expected = false },
                new { name = "Vector3 NaN in z", a = (object)new Vector3(1, 2, NaN), b = (object)new Vector3(1, 2, NaN), expected = true },
                new { name = "Vector3 differs in z", a = (object)new Vector3(1, 2, 3), b = (object)new Vector3(1, 2, 4), expected = false },
                new { name = "Vector4 NaN in w", a = (object)new Vector4(1, 2, 3, NaN), b = (object)new Vector4(1, 2, 3, NaN), expected = true },
                new { name = "Vector4 and a boxed Quaternion", a = (object)new Vector4(0, 0, 0, 1), b = (object)Quaternion.identity, expected = false },
                new { name = "Color NaN in the same channel", a = (object)new Color(0, NaN, 0, 1), b = (object)new Color(0, NaN, 0, 1), expected = true },
                new { name = "Color differs in alpha", a = (object)new Color(0, 0, 0, 1), b = (object)new Color(0, 0, 0, 0.5f), expected = false },
                new { name = "Color and a boxed Vector4", a = (object)new Color(0, 0, 0, 1), b = (object)new Vector4(0, 0, 0, 1), expected = false },
                new { name = "Quaternion NaN in x", a = (object)new Quaternion(NaN, 0, 0, 1), b = (object)new Quaternion(NaN, 0, 0, 1), expected = true },
                new { name = "Quaternion differs in w", a = (object)new Quaternion(0, 0, 0, 1), b = (object)new Quaternion(0, 0, 0, -1), expected = false },
                new { name = "Rect NaN in height", a = (object)new Rect(0, 0, 1, NaN), b = (object)new Rect(0, 0, 1, NaN), expected = true },
                new { name = "Rect differs in width", a = (object)new Rect(0, 0, 1, 1), b = (object)new Rect(0, 0, 2, 1), expected = false },
                new { name = "Matrix4x4 NaN in the same element", a = (object)nanMatrix, b = (object)nanMatrix, expected = true },
                new { name = "Matrix4x4 differs in one element", a = (object)Numbered(0), b = (object)otherMatrix, expected = false },
                new { name = "Bounds NaN in the extents", a = (object)MakeBounds(Vector3.one, new Vector3(NaN, 1, 1)), b = (object)MakeBounds(Vector3.one, new Vector3(NaN, 1, 1)), expected = true },
                new { name = "Bounds differs in the centre", a = (object)MakeBounds(Vector3.one, Vector3.one), b = (object)MakeBounds(Vector3.zero, Vector3.one), expected = false },
                new { name = "BoneWeight NaN weight", a = (object)MakeBoneWeight(NaN, 0, 0, 0, 1, 2, 3, 4), b = (object)MakeBoneWeight(NaN, 0, 0, 0, 1, 2, 3, 4), expected = true },
                new { name = "BoneWeight differs in an index", a = (object)MakeBoneWeight(1, 0, 0, 0, 1, 2, 3, 4), b = (object)MakeBoneWeight(1, 0, 0, 0, 1, 2, 3, 5), expected = false },
                new { name = "BoneWeight differs in a weight", a = (object)MakeBoneWeight(1, 0, 0, 0, 1, 2, 3, 4), b = (object)MakeBoneWeight(1, 0, 0.5f, 0, 1, 2, 3, 4), expected = false },
            };
            foreach (var c in cases)
                f.Check(c.name, c.a.Equals(c.b) == c.expected, !c.expected);
            return f.ToString();
        }

        // The float whose square, rounded to single precision, has the given bits; NaN when no
        // float near the square root has it.
        static float WithSquare(int squareBits)
        {
            float target = FromBits(squareBits);
            int start = Bits((float)Math.Sqrt(target));
            for (int step = -64; step <= 64; ++step)
            {
                float d = FromBits(start + step);
                if (Bits((float)((double)d * d)) == squareBits)
                    return d;
            }
            return NaN;
        }

        static string Vector2Equality()
        {
            Failures f = new Failures();
            float atThreshold = WithSquare(0x2EDBE6FE);
            float belowThreshold = FromBits(Bits(atThreshold) - 1);
            f.Check("an input whose squared difference is the threshold", !float.IsNaN(atThreshold), atThreshold);
            f.Check("the next smaller input's squared difference is below it", Bits((float)((double)belowThreshold * belowThreshold)) < 0x2EDBE6FE, belowThreshold);
            var cases = new[] {
                new { name = "same point", a = new Vector2(3, 4), b = new Vector2(3, 4), expected = true },
                new { name = "(0, 0) and (5e-06, 5e-06)", a = new Vector2(0, 0), b = new Vector2(5e-06f, 5e-06f), expected = true },
                new { name = "squared difference 1e-10", a = new Vector2(0, 0), b = new Vector2(1e-05f, 0), expected = false },
                new { name = "squared difference exactly the threshold", a = new Vector2(0, 0), b = new Vector2(0, atThreshold), expected = false },
                new { name = "squared difference one step below the threshold", a = new Vector2(0, 0), b = new Vector2(0, belowThreshold), expected = true },
                new { name = "close points away from the origin", a = new Vector2(1, 1), b = new Vector2(1 + 1e-06f, 1), expected = true },
                new { name = "NaN in a", a = new Vector2(NaN, 0), b = new Vector2(NaN, 0), expected = false },
                new { name = "NaN in b", a = new Vector2(0, 0), b = new Vector2(0, NaN), expected = false },
                new { name = "apart", a = new Vector2(0, 0), b = new Vector2(0, 1), expected = false },
            };
            foreach (var c in cases)
            {
                f.Check(c.name + " ==", (c.a == c.b) == c.expected, !c.expected);
                f.Check(c.name + " !=", (c.a != c.b) == !c.expected, c.expected);
            }
            return f.ToString();
        }

        static string Vector2Arithmetic()
        {
            Failures f = new Failures();
            Vector2 a = new Vector2(3, -4);
            var cases = new[] {
                new { name = "a + b", actual = a + new Vector2(1, 2), expected = new Vector2(4, -2) },
                new { name = "a - b", actual = a - new Vector2(1, 2), expected = new Vector2(2, -6) },
                new { name = "-a", actual = -a, expected = new Vector2(-3, 4) },
                new { name = "a * 2", actual = a * 2, expected = new Vector2(6, -8) },
                new { name = "a / 2", actual = a / 2, expected = new Vector2(1.5f, -2) },
                new { name = "a / 0", actual = a / 0, expected = new Vector2(float.PositiveInfinity, float.NegativeInfinity) },
                new { name = "zero / 0", actual = Vector2.zero / 0, expected = new Vector2(NaN, NaN) },
            };
            foreach (var c in cases)
                f.Check(c.name, c.actual.Equals(c.expected), c.actual);
            f.Same("magnitude", a.magnitude, 5);
            f.Same("sqrMagnitude", a.sqrMagnitude, 25);
            f.Same("SqrMagnitude", Vector2.SqrMagnitude(a), 25);
            f.Same("Distance", Vector2.Distance(new Vector2(1, 1), new Vector2(4, 5)), 5);
            return f.ToString();
        }

        static string Normalize()
        {
            Failures f = new Failures();
            float justAbove = FromBits(0x3727C5AD);
            f.Check("Magnitude of (1e-05, 0, 0) is 1e-05", Bits(Vector3.Magnitude(new Vector3(1e-05f, 0, 0))) == 0x3727C5AC, Vector3.Magnitude(new Vector3(1e-05f, 0, 0)));
            var cases = new[] {
                new { name = "zero", input = new Vector3(0, 0, 0), expected = new Vector3(0, 0, 0) },
                new { name = "length 1e-06", input = new Vector3(1e-06f, 0, 0), expected = new Vector3(0, 0, 0) },
                new { name = "length exactly 1e-05", input = new Vector3(1e-05f, 0, 0), expected = new Vector3(0, 0, 0) },
                new { name = "length just above 1e-05", input = new Vector3(0, justAbove, 0), expected = new Vector3(0, 1, 0) },
                new { name = "NaN component", input = new Vector3(1, NaN, 0), expected = new Vector3(0, 0, 0) },
                new { name = "(3, 0, -4)", input = new Vector3(3, 0, -4), expected = new Vector3(0.6f, 0, -0.8f) },
            };
            foreach (var c in cases)
            {
                f.Near("Normalize " + c.name, Vector3.Normalize(c.input), c.expected.x, c.expected.y, c.expected.z);
                f.Near("normalized " + c.name, c.input.normalized, c.expected.x, c.expected.y, c.expected.z);
            }
            Ray ray = new Ray(new Vector3(1, 2, 3), new Vector3(0, 0, 0));
            f.Near("Ray with a zero direction", ray.direction, 0, 0, 0);
            f.Near("Ray origin", ray.origin, 1, 2, 3);
            f.Near("Ray direction normalised", new Ray(Vector3.zero, new Vector3(0, 0, -5)).direction, 0, 0, -1);
            f.Near("Vector3 +", new Vector3(1, 2, 3) + new Vector3(1, 1, 1), 2, 3, 4);
            f.Near("Vector3 -", new Vector3(1, 2, 3) - new Vector3(1, 1, 1), 0, 1, 2);
            f.Near("Vector3 *", new Vector3(1, 2, 3) * 2, 2, 4, 6);
            f.Near("Vector3 /", new Vector3(1, 2, 3) / 2, 0.5f, 1, 1.5f);
            return f.ToString();
        }

        static string Color32Conversion()
        {
            Failures f = new Failures();
            var cases = new[] {
                new { name = "clamped, truncated", input = new Color(1.2f, -0.3f, 0.999f, 0.5f), expected = new byte[] {255, 0, 254, 127} },
                new { name = "ones", input = new Color(1, 1, 1, 1), expected = new byte[] {255, 255, 255, 255} },
                new { name = "just under a step", input = new Color(2.0f / 255 - 1e-6f, 0.0039f, 1e-07f, -0.0f), expected = new byte[] {1, 0, 0, 0} },
                new { name = "infinities", input = new Color(float.PositiveInfinity, float.NegativeInfinity, 0.75f, 0.25f), expected = new byte[] {255, 0, 191, 63} },
            };
            foreach (var c in cases)
            {
                Color32 actual = c.input;
                f.Check(c.name, actual.r == c.expected[0] && actual.g == c.expected[1] && actual.b == c.expected[2] && actual.a == c.expected[3], actual);
            }
            string[] channels = new Color32(1, 2, 30, 255).ToString().Split(new[] {'(', ',', ' ', ')'}, StringSplitOptions.RemoveEmptyEntries);
            f.Check("ToString gives r, g, b, a in order", channels.Length == 5 && channels[1] == "1" && channels[2] == "2" && channels[3] == "30" && channels[4] == "255", string.Join("|", channels));
            return f.ToString();
        }

        static string MathfRules()
        {
            Failures f = new Failures();
            var cases = new[] {
                new { name = "Round(2.5)", actual = Mathf.Round(2.5f), expected = 2.0f },
                new { name = "Round(-2.5)", actual = Mathf.Round(-2.5f), expected = -2.0f },
                new { name = "Round(3.5)", actual = Mathf.Round(3.5f), expected = 4.0f },
                new { name = "Round(0.5)", actual = Mathf.Round(0.5f), expected = 0.0f },
                new { name = "Round(1.5)", actual = Mathf.Round(1.5f), expected = 2.0f },
                new { name = "Round(2.5000002)", actual = Mathf.Round(2.5000002f), expected = 3.0f },
                new { name = "Min(NaN, 1)", actual = Mathf.Min(NaN, 1), expected = 1.0f },
                new { name = "Min(1, NaN)", actual = Mathf.Min(1, NaN), expected = NaN },
                new { name = "Max(NaN, 1)", actual = Mathf.Max(NaN, 1), expected = 1.0f },
                new { name = "Max(1, NaN)", actual = Mathf.Max(1, NaN), expected = NaN },
                new { name = "Min(-0, 0)", actual = Mathf.Min(-0.0f, 0), expected = 0.0f },
                new { name = "Max(2, 3)", actual = Mathf.Max(2.0f, 3.0f), expected = 3.0f },
                new { name = "Clamp(5, 0, 10)", actual = Mathf.Clamp(5, 0, 10), expected = 5.0f },
                new { name = "Clamp(-1, 0, 10)", actual = Mathf.Clamp(-1, 0, 10), expected = 0.0f },
                new { name = "Clamp(11, 0, 10)", actual = Mathf.Clamp(11, 0, 10), expected = 10.0f },
                new { name = "Clamp(5, 10, 0): min wins", actual = Mathf.Clamp(5, 10, 0), expected = 10.0f },
                new { name = "Clamp(NaN, 0, 1)", actual = Mathf.Clamp(NaN, 0, 1), expected = NaN },
                new { name = "Clamp01(-0.5)", actual = Mathf.Clamp01(-0.5f), expected = 0.0f },
                new { name = "Clamp01(1.5)", actual = Mathf.Clamp01(1.5f), expected = 1.0f },
                new { name = "Clamp01(NaN)", actual = Mathf.Clamp01(NaN), expected = NaN },
                new { name = "Lerp(0, 10, 1.5)", actual = Mathf.Lerp(0, 10, 1.5f), expected = 10.0f },
                new { name = "Lerp(0, 10, -1)", actual = Mathf.Lerp(0, 10, -1), expected = 0.0f },
                new { name = "Lerp(10, 20, 0.25)", actual = Mathf.Lerp(10, 20, 0.25f), expected = 12.5f },
                new { name = "Lerp(0, 10, NaN)", actual = Mathf.Lerp(0, 10, NaN), expected = NaN },
                new { name = "Ceil(1.25)", actual = Mathf.Ceil(1.25f), expected = 2.0f },
                new { name = "Ceil(-1.25)", actual = Mathf.Ceil(-1.25f), expected = -1.0f },
                new { name = "Sqrt(2)", actual = Mathf.Sqrt(2), expected = FromBits(0x3FB504F3) },
                new { name = "Sqrt(-1)", actual = Mathf.Sqrt(-1), expected = NaN },
                new { name = "Atan(1)", actual = Mathf.Atan(1), expected = FromBits(0x3F490FDB) },
            };
            foreach (var c in cases)
                f.Check(c.name, float.IsNaN(c.expected) ? float.IsNaN(c.actual) : Bits(c.actual) == Bits(c.expected), c.actual);
            f.Check("Min(int)", Mathf.Min(-3, 2) == -3, Mathf.Min(-3, 2));
            f.Check("Max(int)", Mathf.Max(-3, 2) == 2, Mathf.Max(-3, 2));
            return f.ToString();
        }

        static string RectContains()
        {
            Failures f = new Failures();
            Rect square = new Rect(0, 0, 10, 10);
            var cases = new[] {
                new { name = "top left corner", rect = square, x = 0.0f, y = 0.0f, expected = true },
                new { name = "right edge", rect = square, x = 10.0f, y = 5.0f, expected = false },
                new { name = "bottom edge", rect = square, x = 5.0f, y = 10.0f, expected = false },
                new { name = "just inside the bottom right", rect = square, x = 9.999f, y = 9.999f, expected = true },
                new { name = "left of the left edge", rect = square, x = -0.001f, y = 5.0f, expected = false },
                new { name = "NaN x", rect = square, x = NaN, y = 5.0f, expected = false },
                new { name = "NaN y", rect = square, x = 5.0f, y = NaN, expected = false },
                new { name = "NaN width", rect = new Rect(0, 0, NaN, 10), x = 5.0f, y = 5.0f, expected = false },
                new { name = "negative width", rect = new Rect(10, 0, -10, 10), x = 5.0f, y = 5.0f, expected = false },
                new { name = "offset rectangle", rect = new Rect(-5, 20, 2, 2), x = -4.0f, y = 21.0f, expected = true },
            };
            foreach (var c in cases)
            {
                f.Check(c.name + " (Vector2)", c.rect.Contains(new Vector2(c.x, c.y)) == c.expected, !c.expected);
                f.Check(c.name + " (Vector3, z ignored)", c.rect.Contains(new Vector3(c.x, c.y, NaN)) == c.expected, !c.expected);
            }
            return f.ToString();
        }

        delegate void RectEdit(ref Rect rect);

        static void SetXMin(ref Rect r) { r.xMin = 5; }
        static void SetYMin(ref Rect r) { r.yMin = -1; }
        static void SetXMax(ref Rect r) { r.xMax = 7; }
        static void SetYMax(ref Rect r) { r.yMax = 1; }
        static void SetX(ref Rect r) { r.x = 5; }
        static void SetY(ref Rect r) { r.y = 3; }
        static void SetWidth(ref Rect r) { r.width = 1; }
        static void SetHeight(ref Rect r) { r.height = 9; }
        static void SetAll(ref Rect r) { r.Set(-1, -2, 3, 4); }

        static string RectSetters()
        {
            Failures f = new Failures();
            // Each starts from Rect(2, 0, 8, 4): right edge 10, bottom edge 4.
            var cases = new[] {
                new { name = "xMin = 5 keeps the right edge", edit = (RectEdit)SetXMin, expected = new Rect(5, 0, 5, 4) },
                new { name = "yMin = -1 keeps the bottom edge", edit = (RectEdit)SetYMin, expected = new Rect(2, -1, 8, 5) },
                new { name = "xMax = 7 keeps x", edit = (RectEdit)SetXMax, expected = new Rect(2, 0, 5, 4) },
                new { name = "yMax = 1 keeps y", edit = (RectEdit)SetYMax, expected = new Rect(2, 0, 8, 1) },
                new { name = "x = 5 keeps the width", edit = (RectEdit)SetX, expected = new Rect(5, 0, 8, 4) },
                new { name = "y = 3 keeps the height", edit = (RectEdit)SetY, expected = new Rect(2, 3, 8, 4) },
                new { name = "width = 1", edit = (RectEdit)SetWidth, expected = new Rect(2, 0, 1, 4) },
                new { name = "height = 9", edit = (RectEdit)SetHeight, expected = new Rect(2, 0, 8, 9) },
                new { name = "Set", edit = (RectEdit)SetAll, expected = new Rect(-1, -2, 3, 4) },
            };
            foreach (var c in cases)
            {
                Rect rect = new Rect(2, 0, 8, 4);
                c.edit(ref rect);
                f.Check(c.name, rect.Equals(c.expected), rect);
            }
            Rect edges = new Rect(2, 3, 8, 4);
            f.Check("xMin, yMin, xMax, yMax", edges.xMin == 2 && edges.yMin == 3 && edges.xMax == 10 && edges.yMax == 7, edges);
            return f.ToString();
        }

        static string Matrix()
        {
            Failures f = new Failures();
            Matrix4x4 m = Numbered(0);
            f.Check("[1] is row 1 of column 0", m[1] == 4, m[1]);
            f.Check("[4] is row 0 of column 1", m[4] == 1, m[4]);
            f.Check("[2, 3] is element r + 4c", m[2, 3] == 11, m[2, 3]);
            f.Check("GetColumn(2)", m.GetColumn(2).Equals(new Vector4(2, 6, 10, 14)), m.GetColumn(2));
            int[] outside = {16, -1, int.MaxValue, int.MinValue};
            foreach (int index in outside)
            {
                object raised = null;
                try { raised = m[index]; }
                catch (Exception e) { raised = e; }
                f.Check("[" + index + "] raises IndexOutOfRangeException", raised != null && raised.GetType() == typeof(IndexOutOfRangeException), raised);
            }
            object columnOutside = null;
            try { columnOutside = m[0, 4]; }
            catch (Exception e) { columnOutside = e; }
            f.Check("[0, 4] raises IndexOutOfRangeException", columnOutside is IndexOutOfRangeException, columnOutside);

            f.Check("identity * m", (Matrix4x4.identity * m).Equals(m), Matrix4x4.identity * m);
            f.Check("m * identity", (m * Matrix4x4.identity).Equals(m), m * Matrix4x4.identity);
            // Numbered(1) times the matrix whose element (r, c) is c * 4 + r - 5.
            Matrix4x4 rhs = new Matrix4x4();
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    SetElement(ref rhs, r, c, c * 4 + r - 5);
            float[] expected = {-30, 10, 50, 90, -86, 18, 122, 226, -142, 26, 194, 362, -198, 34, 266, 498};
            Matrix4x4 product = Numbered(1) * rhs;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    f.Check("product (" + r + ", " + c + ")", product[r, c] == expected[r * 4 + c], product[r, c]);

            return f.ToString();
        }

        static void SetElement(ref Matrix4x4 m, int row, int column, float value)
        {
            switch (row + column * 4)
            {
            case 0: m.m00 = value; break; case 1: m.m10 = value; break; case 2: m.m20 = value; break; case 3: m.m30 = value; break;
            case 4: m.m01 = value; break; case 5: m.m11 = value; break; case 6: m.m21 = value; break; case 7: m.m31 = value; break;
            case 8: m.m02 = value; break; case 9: m.m12 = value; break; case 10: m.m22 = value; break; case 11: m.m32 = value; break;
            case 12: m.m03 = value; break; case 13: m.m13 = value; break; case 14: m.m23 = value; break; default: m.m33 = value; break;
            }
        }

        static string Rotations()
        {
            Failures f = new Failures();
            var products = new[] {
                new { name = "i * j = k", lhs = new Quaternion(1, 0, 0, 0), rhs = new Quaternion(0, 1, 0, 0), expected = new Quaternion(0, 0, 1, 0) },
                new { name = "j * i = -k", lhs = new Quaternion(0, 1, 0, 0), rhs = new Quaternion(1, 0, 0, 0), expected = new Quaternion(0, 0, -1, 0) },
                new { name = "k * k = -1", lhs = new Quaternion(0, 0, 1, 0), rhs = new Quaternion(0, 0, 1, 0), expected = new Quaternion(0, 0, 0, -1) },
                new { name = "identity * q", lhs = Quaternion.identity, rhs = new Quaternion(0.1f, 0.2f, 0.3f, 0.4f), expected = new Quaternion(0.1f, 0.2f, 0.3f, 0.4f) },
                new { name = "not normalised", lhs = new Quaternion(0, 0, 0, 2), rhs = new Quaternion(0, 0, 0, 3), expected = new Quaternion(0, 0, 0, 6) },
            };
            foreach (var c in products)
                f.Check(c.name, (c.lhs * c.rhs).Equals(c.expected), c.lhs * c.rhs);
            float s = (float)Math.Sqrt(0.5);
            var points = new[] {
                new { name = "identity keeps the point", q = Quaternion.identity, p = new Vector3(1, -2, 3), expected = new Vector3(1, -2, 3) },
                new { name = "90 degrees about z", q = new Quaternion(0, 0, s, s), p = new Vector3(1, 0, 0), expected = new Vector3(0, 1, 0) },
                new { name = "180 degrees about y", q = new Quaternion(0, 1, 0, 0), p = new Vector3(1, 2, 3), expected = new Vector3(-1, 2, -3) },
                new { name = "non-unit scales as well", q = new Quaternion(0, 0, 1, 1), p = new Vector3(1, 0, 0), expected = new Vector3(-1, 2, 0) },
            };
            foreach (var c in points)
                f.Near(c.name, c.q * c.p, c.expected.x, c.expected.y, c.expected.z);
            return f.ToString();
        }
    }
}
