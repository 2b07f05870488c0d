using System.Collections.Generic;
using MirelEngine;

namespace MirelTests
{
    // Known values for every stored kind of AllKinds, and the check that an instance holds them
    // (the bounds, offsets and styles are set and checked by the engine side: their managed API
    // has no setters yet).
    public static class AllKindsValues
    {
        public static void Fill(AllKinds a, Transform reference)
        {
            a.flag = true;
            a.small = 250;
            a.number = -123456;
            a.single = 1.5f;
            a.precise = 2.25e100;
            a.text = "h\u00e9llo";
            a.v2 = new Vector2(1, 2);
            a.v3 = new Vector3(3, 4, 5);
            a.v4 = new Vector4(6, 7, 8, 9);
            a.rotation = new Quaternion(0.5f, 0.25f, 0.125f, 1);
            a.area = new Rect(10, 20, 30, 40);
            a.matrix = new Matrix4x4 { m00 = 0.5f, m10 = 1.5f, m20 = 2.5f, m30 = 3.5f, m01 = 4.5f, m11 = 5.5f, m21 = 6.5f, m31 = 7.5f,
                m02 = 8.5f, m12 = 9.5f, m22 = 10.5f, m32 = 11.5f, m03 = 12.5f, m13 = 13.5f, m23 = 14.5f, m33 = 15.5f };
            a.color = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            a.color32 = new Color32(1, 2, 3, 4);
            a.mask = 0x7f00ff;
            a.byteKind = ByteKind.Most;
            a.intKind = IntKind.Low;
            a.reference = reference;
            a.inner = new Inner { id = 5, label = "inner", target = reference, numbers = new int[] { 1, 2, 3 } };
            a.ints = new int[] { 7, -8, 9 };
            a.intList = ScriptFieldHelpers.MakeList(8, 3);
            a.bytes = new byte[] { 1, 2, 3, 4, 5 };
            a.flags = new bool[] { true, false, true };
            a.singles = new float[] { 0.5f, -0.25f };
            a.texts = new string[] { "one", null, "three" };
            a.points = new Vector3[] { new Vector3(1, 1, 1), new Vector3(-2, 0, 2) };
            a.colors = new Color32[] { new Color32(9, 8, 7, 6) };
            a.references = new Transform[] { reference, null };
            a.offsets = new RectOffset[] { new RectOffset(), null };
            a.styles = new GUIStyle[] { new GUIStyle(), null };
            a.inners = new Inner[] { new Inner { id = 1 }, null };
            a.innerList = new List<Inner> { new Inner { id = 2, label = "listed" } };
            a.byteKinds = new ByteKind[] { ByteKind.Some, ByteKind.None };
            a.textList = new List<string> { "x", "yz" };
            a.tiny = -3;
            a.shortValue = 300;
            a.longValue = 1L << 40;
            a.character = 'q';
            a.unsignedValue = 77;
            a.doubles = new double[] { 1.0 };
            a.last = 4242;
        }

        static void Check(List<string> wrong, bool ok, string what)
        {
            if (!ok)
                wrong.Add(what);
        }

        // "" when the instance holds the values of Fill; else the names of the wrong fields.
        // Fields left out must hold their defaults (what a fresh instance has).
        public static string Verify(AllKinds a)
        {
            var wrong = new List<string>();
            Check(wrong, a.flag, "flag");
            Check(wrong, a.small == 250, "small");
            Check(wrong, a.number == -123456, "number");
            Check(wrong, a.single == 1.5f, "single");
            Check(wrong, a.precise == 2.25e100, "precise");
            Check(wrong, a.text == "h\u00e9llo", "text");
            Check(wrong, a.v2.x == 1 && a.v2.y == 2, "v2");
            Check(wrong, a.v3.x == 3 && a.v3.y == 4 && a.v3.z == 5, "v3");
            Check(wrong, a.v4.x == 6 && a.v4.y == 7 && a.v4.z == 8 && a.v4.w == 9, "v4");
            Check(wrong, a.rotation.x == 0.5f && a.rotation.y == 0.25f && a.rotation.z == 0.125f && a.rotation.w == 1, "rotation");
            Check(wrong, a.area.x == 10 && a.area.y == 20 && a.area.width == 30 && a.area.height == 40, "area");
            bool matrix = true;
            for (int i = 0; i < 16; ++i)
                matrix &= a.matrix[i] == i + 0.5f;
            Check(wrong, matrix, "matrix");
            Check(wrong, a.bounds.center.x == 1 && a.bounds.center.y == 2 && a.bounds.center.z == 3 && a.bounds.extents.x == 4 && a.bounds.extents.y == 5 && a.bounds.extents.z == 6, "bounds");
            Check(wrong, a.color.r == 0.1f && a.color.g == 0.2f && a.color.b == 0.3f && a.color.a == 0.4f, "color");
            Check(wrong, a.color32.r == 1 && a.color32.g == 2 && a.color32.b == 3 && a.color32.a == 4, "color32");
            Check(wrong, a.mask.value == 0x7f00ff, "mask");
            Check(wrong, a.byteKind == ByteKind.Most, "byteKind");
            Check(wrong, a.intKind == IntKind.Low, "intKind");
            Check(wrong, a.reference != null, "reference");
            Check(wrong, a.offset != null, "offset");
            Check(wrong, a.style != null, "style");
            Check(wrong, a.inner != null && a.inner.id == 5 && a.inner.label == "inner" && a.inner.target == a.reference
                && a.inner.numbers != null && a.inner.numbers.Length == 3 && a.inner.numbers[2] == 3, "inner");
            Check(wrong, a.ints != null && a.ints.Length == 3 && a.ints[0] == 7 && a.ints[1] == -8 && a.ints[2] == 9, "ints");
            Check(wrong, a.intList != null && a.intList.Count == 3 && a.intList.Capacity == 3 && a.intList[0] == 10 && a.intList[2] == 12, "intList");
            Check(wrong, a.bytes != null && a.bytes.Length == 5 && a.bytes[4] == 5, "bytes");
            Check(wrong, a.flags != null && a.flags.Length == 3 && a.flags[0] && !a.flags[1] && a.flags[2], "flags");
            Check(wrong, a.singles != null && a.singles.Length == 2 && a.singles[1] == -0.25f, "singles");
            Check(wrong, a.texts != null && a.texts.Length == 3 && a.texts[0] == "one" && a.texts[1] == "" && a.texts[2] == "three", "texts");
            Check(wrong, a.points != null && a.points.Length == 2 && a.points[1].x == -2 && a.points[1].z == 2, "points");
            Check(wrong, a.colors != null && a.colors.Length == 1 && a.colors[0].r == 9 && a.colors[0].a == 6, "colors");
            Check(wrong, a.references != null && a.references.Length == 2 && a.references[0] == a.reference && a.references[1] == null, "references");
            Check(wrong, a.offsets != null && a.offsets.Length == 2 && a.offsets[0] != null && a.offsets[1] != null, "offsets");
            Check(wrong, a.styles != null && a.styles.Length == 2 && a.styles[0] != null && a.styles[1] != null, "styles");
            Check(wrong, a.inners != null && a.inners.Length == 2 && a.inners[0].id == 1 && a.inners[1] != null && a.inners[1].constructed == 41, "inners");
            Check(wrong, a.innerList != null && a.innerList.Count == 1 && a.innerList[0].id == 2 && a.innerList[0].label == "listed", "innerList");
            Check(wrong, a.byteKinds != null && a.byteKinds.Length == 2 && a.byteKinds[0] == ByteKind.Some, "byteKinds");
            Check(wrong, a.textList != null && a.textList.Count == 2 && a.textList[1] == "yz", "textList");
            Check(wrong, a.tiny == 0 && a.shortValue == 0 && a.longValue == 0 && a.character == '\0' && a.unsignedValue == 0 && a.doubles == null, "left out");
            Check(wrong, a.last == 4242, "last");
            return string.Join(",", wrong.ToArray());
        }
    }

    // A script that checks its own values when it wakes; the verdict is kept for the test.
    public class AllKindsProbe : AllKinds
    {
        static string s_Verdict = "not woken";

        public static string GetVerdict() { return s_Verdict; }
        public static void ClearVerdict() { s_Verdict = "not woken"; }

        void Awake()
        {
            s_Verdict = AllKindsValues.Verify(this);
        }
    }
}
