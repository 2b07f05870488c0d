using MirelEngine;

namespace MirelTests
{
    // A script of a player level that fills the level's empty mesh when it starts (the mesh
    // filter's mesh, which its serialized field references): two squares side by side in the
    // xy plane, each with four vertices of one colour. It also paints a 2 x 2 texture (point
    // filtered) that every repaint of the GUI pass draws.
    public class RunTimeMeshBehaviour : MonoBehaviour
    {
        public Mesh target;
        public static Mesh filled;
        public static Texture2D painted;
        public static readonly Rect textureRect = new Rect(200, 188, 48, 48);
        // Texels from the bottom row up: (0, 0), (1, 0), (0, 1), (1, 1).
        public static readonly Color[] texels = { new Color(0, 0, 1, 1), new Color(1, 1, 0, 1), new Color(1, 0, 1, 1), new Color(1, 1, 1, 1) };

        public static Mesh Filled() { return filled; }
        public static Texture2D Painted() { return painted; }
        public static float[] TextureRect() { return new float[] { textureRect.x, textureRect.y, textureRect.width, textureRect.height }; }

        public static void Reset()
        {
            filled = null;
            painted = null;
        }

        static void Square(Vector3[] vertices, Color[] colors, int[] triangles, int square, float x0, float y0, float x1, float y1, Color color)
        {
            int first = square * 4;
            vertices[first] = new Vector3(x0, y0, 0);
            vertices[first + 1] = new Vector3(x1, y0, 0);
            vertices[first + 2] = new Vector3(x1, y1, 0);
            vertices[first + 3] = new Vector3(x0, y1, 0);
            for (int i = 0; i < 4; ++i)
                colors[first + i] = color;
            int[] corners = { 0, 2, 1, 0, 3, 2 };
            for (int i = 0; i < 6; ++i)
                triangles[square * 6 + i] = first + corners[i];
        }

        void Start()
        {
            if (target == null)
                return;
            Vector3[] vertices = new Vector3[8];
            Color[] colors = new Color[8];
            int[] triangles = new int[12];
            Square(vertices, colors, triangles, 0, -1.0f, -0.5f, 0.0f, 0.5f, new Color(1, 0, 0, 1));
            Square(vertices, colors, triangles, 1, 0.2f, -0.75f, 1.2f, 0.25f, new Color(0, 1, 0, 1));
            target.vertices = vertices;
            target.colors = colors;
            target.triangles = triangles;
            filled = target;

            painted = new Texture2D(2, 2);
            painted.filterMode = 0;
            painted.SetPixels(0, 0, 2, 2, texels);
            painted.Apply();
        }

        void OnGUI()
        {
            if (painted != null && Event.current.type == EventType.Repaint)
                Graphics.DrawTexture(textureRect, painted);
        }
    }
}
