using MirelEngine;

namespace MirelTests
{
    // Texture calls with value-type results, made from managed code as scripts make them.
    public static class TextureProbe
    {
        // The pixel's colour as r, g, b, a.
        public static void GetPixel(Texture2D texture, int x, int y, float[] result)
        {
            Color c = texture.GetPixel(x, y);
            result[0] = c.r;
            result[1] = c.g;
            result[2] = c.b;
            result[3] = c.a;
        }
    }
}
