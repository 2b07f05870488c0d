using System;
using System.Runtime.CompilerServices;
using MirelEngine;

namespace MirelTests
{
    // Meshes, fonts and rect offsets used from compiled code as scripts use them: typed channel
    // arrays in and out (flattened to floats for the tests), combining with CombineInstance
    // arrays, the font's rebuild callback, and a style's borrowed offsets under collection.
    public static class MeshProbe
    {
        public static Mesh NewMesh()
        {
            return new Mesh();
        }

        // The channel of the given name (as the Mesh property is named) set from components
        // per element.
        public static void SetChannel(Mesh mesh, string channel, float[] v)
        {
            switch (channel)
            {
            case "vertices":
            case "normals":
                Vector3[] v3 = new Vector3[v.Length / 3];
                for (int i = 0; i < v3.Length; ++i)
                    v3[i] = new Vector3(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
                if (channel == "vertices")
                    mesh.vertices = v3;
                else
                    mesh.normals = v3;
                break;
            case "tangents":
                Vector4[] v4 = new Vector4[v.Length / 4];
                for (int i = 0; i < v4.Length; ++i)
                    v4[i] = new Vector4(v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3]);
                mesh.tangents = v4;
                break;
            case "uv":
            case "uv1":
            case "uv2":
                Vector2[] v2 = new Vector2[v.Length / 2];
                for (int i = 0; i < v2.Length; ++i)
                    v2[i] = new Vector2(v[2 * i], v[2 * i + 1]);
                if (channel == "uv")
                    mesh.uv = v2;
                else if (channel == "uv1")
                    mesh.uv1 = v2;
                else
                    mesh.uv2 = v2;
                break;
            case "colors":
                Color[] c = new Color[v.Length / 4];
                for (int i = 0; i < c.Length; ++i)
                    c[i] = new Color(v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3]);
                mesh.colors = c;
                break;
            case "colors32":
                Color32[] c32 = new Color32[v.Length / 4];
                for (int i = 0; i < c32.Length; ++i)
                    c32[i] = new Color32((byte)v[4 * i], (byte)v[4 * i + 1], (byte)v[4 * i + 2], (byte)v[4 * i + 3]);
                mesh.colors32 = c32;
                break;
            default:
                throw new ArgumentException(channel);
            }
        }

        delegate float Component(int element, int index);

        static float[] Flatten(int elements, int components, Component component)
        {
            float[] flat = new float[elements * components];
            for (int i = 0; i < elements; ++i)
                for (int c = 0; c < components; ++c)
                    flat[components * i + c] = component(i, c);
            return flat;
        }

        // The channel read back, its elements' components one after the other.
        public static float[] GetChannel(Mesh mesh, string channel)
        {
            switch (channel)
            {
            case "vertices":
            case "normals":
                Vector3[] v3 = channel == "vertices" ? mesh.vertices : mesh.normals;
                return Flatten(v3.Length, 3, delegate(int i, int c) { return c == 0 ? v3[i].x : c == 1 ? v3[i].y : v3[i].z; });
            case "tangents":
                Vector4[] v4 = mesh.tangents;
                return Flatten(v4.Length, 4, delegate(int i, int c) { return c == 0 ? v4[i].x : c == 1 ? v4[i].y : c == 2 ? v4[i].z : v4[i].w; });
            case "uv":
            case "uv1":
            case "uv2":
                Vector2[] v2 = channel == "uv" ? mesh.uv : channel == "uv1" ? mesh.uv1 : mesh.uv2;
                return Flatten(v2.Length, 2, delegate(int i, int c) { return c == 0 ? v2[i].x : v2[i].y; });
            case "colors":
                Color[] col = mesh.colors;
                return Flatten(col.Length, 4, delegate(int i, int c) { return c == 0 ? col[i].r : c == 1 ? col[i].g : c == 2 ? col[i].b : col[i].a; });
            case "colors32":
                Color32[] c32 = mesh.colors32;
                return Flatten(c32.Length, 4, delegate(int i, int c) { return c == 0 ? c32[i].r : c == 1 ? c32[i].g : c == 2 ? c32[i].b : c32[i].a; });
            default:
                throw new ArgumentException(channel);
            }
        }

        static CombineInstance Instance(Mesh mesh, float dx)
        {
            Matrix4x4 m = Matrix4x4.identity;
            m.m03 = dx;
            CombineInstance instance = new CombineInstance();
            instance.mesh = mesh;
            instance.subMeshIndex = 0;
            instance.transform = m;
            return instance;
        }

        // Combines first (moved by dx along x), a null element and second (in place) into target,
        // with the shortest overload (merged, matrices) or the one that chooses the merging.
        public static void Combine(Mesh target, Mesh first, Mesh second, float dx, int mergeOverload)
        {
            CombineInstance[] combine = { Instance(first, dx), Instance(null, 0), Instance(second, 0) };
            if (mergeOverload < 0)
                target.CombineMeshes(combine);
            else
                target.CombineMeshes(combine, mergeOverload != 0);
        }

        static int s_First, s_Second, s_Replacement;

        static void First() { ++s_First; }
        static void Second() { ++s_Second; }
        static void Replacement() { ++s_Replacement; }
        static void Raising() { throw new InvalidOperationException("the rebuild callback raised"); }

        // 0: two callbacks added through the event; 1: the callback replaced through the
        // property; 2: the first added one removed; 3: a callback that raises.
        public static void WatchRebuilds(Font font, int mode)
        {
            s_First = s_Second = s_Replacement = 0;
            if (mode == 0)
            {
                font.textureRebuilt += First;
                font.textureRebuilt += Second;
            }
            else if (mode == 1)
                font.textureRebuildCallback = Replacement;
            else if (mode == 2)
                font.textureRebuilt -= First;
            else
                font.textureRebuildCallback = Raising;
        }

        // The calls each callback had: first, second, replacement.
        public static int[] Rebuilds()
        {
            return new int[] { s_First, s_Second, s_Replacement };
        }

        // The short forms of the glyph calls: the request without a size (size below 0) or at a
        // size, and the glyph's size and style read back (-1, -1 when it is not on the texture).
        public static void Request(Font font, string text, int size)
        {
            if (size < 0)
                font.RequestCharactersInTexture(text);
            else
                font.RequestCharactersInTexture(text, size);
        }

        public static int[] ReadGlyph(Font font, char c)
        {
            CharacterInfo info;
            if (!font.GetCharacterInfo(c, out info))
                return new int[] { -1, -1 };
            return new int[] { info.size, info.style };
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static WeakReference[] DropBorrowedOffsets(GUIStyle style, int left, int count)
        {
            WeakReference[] weak = new WeakReference[count];
            for (int i = 0; i < count; ++i)
            {
                RectOffset borrowed = new RectOffset(style, style.border.m_Ptr);
                borrowed.left = left;
                weak[i] = new WeakReference(borrowed);
            }
            return weak;
        }

        // Offset objects borrowing the style's border record are collected and finalised; then
        // the border is read again. Answers how many were collected and the border's left side.
        public static int[] BorderAfterBorrowedOffsetsAreFinalised(int left)
        {
            GUIStyle style = new GUIStyle();
            WeakReference[] weak = DropBorrowedOffsets(style, left, 64);
            for (int pass = 0; pass < 2; ++pass)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
            int collected = 0;
            foreach (WeakReference each in weak)
                if (!each.IsAlive)
                    ++collected;
            return new int[] { collected, style.border.left };
        }
    }

    // A script of a level that makes a mesh and a texture when it starts: the mesh goes to the
    // game object's skinned renderer, the texture is drawn in every repaint of the GUI pass.
    public class MeshLevelBehaviour : MonoBehaviour
    {
        public static Mesh made;
        public static Texture2D painted;
        public static int draws;

        public static Mesh Made() { return made; }
        public static Texture2D Painted() { return painted; }
        public static int Draws() { return draws; }

        void Start()
        {
            made = new Mesh();
            made.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0), new Vector3(0, 1, 0) };
            made.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
            made.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            painted = new Texture2D(4, 4);
            Color[] texels = new Color[16];
            for (int i = 0; i < texels.Length; ++i)
                texels[i] = new Color(0, 1, 0, 1);
            painted.SetPixels(0, 0, 4, 4, texels);
            painted.Apply();
            GetComponent<SkinnedMeshRenderer>().sharedMesh = made;
        }

        void OnGUI()
        {
            if (painted != null && Event.current.type == EventType.Repaint)
            {
                Graphics.DrawTexture(new Rect(0, 0, 8, 8), painted);
                ++draws;
            }
        }
    }
}
