using System;
using System.Runtime.InteropServices;
using MirelEngine;

namespace Game.Foundation
{
    // Many quads of one texture in one GUI draw, through the player's native entries: the
    // drawing surface's diagonal lines (bands) and its gathered image regions. The texture goes
    // as its instance id; a null or destroyed texture draws nothing (the engine logs the missing
    // texture). Inside OnGUI, main thread only.
    public static class GuiBatchDraw
    {
        [DllImport("__Internal")] static extern void _guiDrawTexturesRotated(int textureID, float[] quads, int count);
        [DllImport("__Internal")] static extern void _guiDrawTextures(int textureID, float[] quads, int count);

        // Draws quads of the texture, each rotated about its own pivot, where
        // GUIUtility.RotateAroundPivot(angle, pivot), Graphics.DrawTexture(rect, texture) and
        // GUIUtility.RotateAroundPivot(-angle, pivot) would put it, in one draw and in order;
        // the GUI matrix is left exactly as it is. Seven floats a quad: the rect's x, y, width
        // and height, the angle in degrees, the pivot's x and y (the space the GUI draws in now).
        public static void DrawTexturesRotated(Texture texture, float[] quads, int count)
        {
            if (quads == null)
                throw new ArgumentNullException("quads");
            if (count < 0 || count > quads.Length / 7)
                throw new ArgumentOutOfRangeException("count", "the array holds " + quads.Length / 7 + " quads of seven floats");
            _guiDrawTexturesRotated(TextureID(texture), quads, count);
        }

        // Many parts of one texture, each as Graphics.DrawTexture(screenRect, texture,
        // sourceRect, 0, 0, 0, 0) would draw it, in order and in one draw. Eight floats a quad:
        // the screen rect's x, y, width and height, then the source rect's (texture coordinates
        // 0..1).
        public static void DrawTextures(Texture texture, float[] quads, int count)
        {
            if (quads == null)
                throw new ArgumentNullException("quads");
            if (count < 0 || count > quads.Length / 8)
                throw new ArgumentOutOfRangeException("count", "the array holds " + quads.Length / 8 + " quads of eight floats");
            _guiDrawTextures(TextureID(texture), quads, count);
        }

        // 0 for no texture; a destroyed one keeps its id, which then finds nothing.
        static int TextureID(Texture texture)
        {
            return (object)texture == null ? 0 : texture.GetInstanceID();
        }
    }
}
