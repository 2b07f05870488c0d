using System;
using System.Collections.Generic;
using MirelEngine;

namespace MirelTests
{
    public enum ByteKind : byte { None = 0, Some = 7, Most = 200 }
    public enum IntKind { Low = -5, High = 100000 }
    public enum ShortKind : short { A = 1, B = 2 }

    // Five fields in this order; the private float is not stored.
    public class FiveFields : MonoBehaviour
    {
        public int number;
        float hidden;
        public string text;
        public bool flag;
        public Texture texture;

        public float Hidden { get { return hidden; } set { hidden = value; } }
    }

    public class OneBool : MonoBehaviour { public bool flag; }
    public class OneByte : MonoBehaviour { public byte value; }
    public class OneString : MonoBehaviour { public string text; }
    public class OneStyle : MonoBehaviour { public GUIStyle style; }
    public class OneIntList : MonoBehaviour { public List<int> values; }
    public class OneIntArray : MonoBehaviour { public int[] values; }
    public class OneByteArray : MonoBehaviour { public byte[] values; }
    public class OneBoolArray : MonoBehaviour { public bool[] values; }
    public class OneColor32 : MonoBehaviour { public Color32 color; }
    // A curve and a gradient between two integers: both go through their engine records.
    public class CurveAndGradient : MonoBehaviour { public int before; public AnimationCurve curve; public Gradient gradient; public int after; }
    public class ShortEnumField : MonoBehaviour { public int before; public ShortKind kind; public ShortKind[] kinds; public int after; }

    [Serializable]
    public class Inner
    {
        public int id;
        public string label;
        public Transform target;
        public int[] numbers;
        public int constructed = 41;
    }

    public class NotMarked { public int value; }

    // Every field kind the engine stores, then kinds it leaves out.
    public class AllKinds : MonoBehaviour
    {
        public bool flag;
        public byte small;
        public int number;
        public float single;
        public double precise;
        public string text;
        public Vector2 v2;
        public Vector3 v3;
        public Vector4 v4;
        public Quaternion rotation;
        public Rect area;
        public Matrix4x4 matrix;
        public Bounds bounds;
        public Color color;
        public Color32 color32;
        public LayerMask mask;
        public ByteKind byteKind;
        public IntKind intKind;
        public Transform reference;
        public RectOffset offset;
        public GUIStyle style;
        public Inner inner;
        public int[] ints;
        public List<int> intList;
        public byte[] bytes;
        public bool[] flags;
        public float[] singles;
        public string[] texts;
        public Vector3[] points;
        public Color32[] colors;
        public Transform[] references;
        public RectOffset[] offsets;
        public GUIStyle[] styles;
        public Inner[] inners;
        public List<Inner> innerList;
        public ByteKind[] byteKinds;
        public List<string> textList;
        // Left out.
        public sbyte tiny;
        public short shortValue;
        public long longValue;
        public char character;
        public uint unsignedValue;
        public object anything;
        public double[] doubles;
        public List<int>[] listArray;
        public int[][] jagged;
        public Dictionary<int, int> map;
        public NotMarked notMarked;
        public Action callback;
        public int last;
    }

    // Field selection.
    [SerializePrivateVariables]
    public class SelectionBase : MonoBehaviour
    {
        public int basePublic = 1;
        int basePrivate = 2;
        public int BasePrivate { get { return basePrivate; } }
    }

    public class SelectionRules : SelectionBase
    {
        public int publicField = 3;
        int privateField = 4;
        [SerializeField] int serializedPrivate = 5;
        protected int protectedField = 6;
        internal int internalField = 7;
        protected internal int protectedInternal = 8;
        public static int staticField = 9;
        public readonly int readOnlyField = 10;
        public const int constant = 11;
        [NonSerialized] public int notSerialized = 12;
        [SerializeField] static int serializedStatic = 13;
        public int lastField = 14;

        public int Sum() { return privateField + serializedPrivate + protectedField + internalField + protectedInternal + serializedStatic; }
    }

    // Nested objects down to depth 9: each level's class is its own (a field of the walked class's
    // own type is never followed).
    [Serializable] public class D9 { public int v = 9; }
    [Serializable] public class D8 { public int v = 8; public D9[] items; public int between = 80; public D9 child; public int after = 88; }
    [Serializable] public class D7 { public int v = 7; public D8 child; public int after = 77; }
    [Serializable] public class D6 { public int v = 6; public D7 child; }
    [Serializable] public class D5 { public int v = 5; public D6 child; }
    [Serializable] public class D4 { public int v = 4; public D5 child; }
    [Serializable] public class D3 { public int v = 3; public D4 child; }
    [Serializable] public class D2 { public int v = 2; public D3 child; }
    [Serializable] public class D1 { public int v = 1; public D2 child; }

    [Serializable] public class LinkNode { public int v; public LinkNode next; public int w; }

    public class DepthHolder : MonoBehaviour
    {
        public D1 d1;
        public LinkNode node;
        public int tail = 99;

        public D8 Eighth() { return d1.child.child.child.child.child.child.child; }
    }

    public static class ScriptFieldHelpers
    {
        public static List<int> MakeList(int capacity, int count)
        {
            var list = new List<int>(capacity);
            for (int i = 0; i < count; ++i)
                list.Add(10 + i);
            return list;
        }
        public static int ListCapacity(List<int> list) { return list.Capacity; }
        public static int ListCount(List<int> list) { return list.Count; }
        public static void SetIntList(OneIntList holder, int capacity, int count) { holder.values = MakeList(capacity, count); }
        public static int ListItemArrayLength(OneIntList holder) { return holder.values.Capacity; }
        public static int ListCountOf(OneIntList holder) { return holder.values.Count; }
        public static int ListItem(OneIntList holder, int index) { return holder.values[index]; }
    }
}

namespace MirelTests
{
    // Ten fields of the common kinds: what the script field benchmark reads 10,000 of.
    public class TenFields : MonoBehaviour
    {
        public int count = 1;
        public float speed = 2.5f;
        public string title = "ten fields";
        public bool active = true;
        public Vector3 position = new Vector3(1, 2, 3);
        public int level = 4;
        public float scale = 0.5f;
        public Color tint = new Color(1, 0.5f, 0.25f, 1);
        public byte layer = 7;
        public Quaternion rotation = new Quaternion(0, 0, 0, 1);
    }
}

namespace MirelTests
{
    [System.Serializable] public class Storeless { }
    public class NestedArrays : MonoBehaviour { public Inner[] items; public Storeless[] empties; public int after; }
}

namespace MirelTests
{
    // A style class of the scripts: its walk reaches the engine's GUIStyle as a base class.
    [System.Serializable] public class DerivedStyle : GUIStyle { public int extra = 3; }
    public class DerivedStyleHolder : MonoBehaviour { public DerivedStyle style; public int after = 4; }
}
