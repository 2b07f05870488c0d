using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Base of the texture assets: their size and the sampler settings.
    public class Texture : Object
    {
        // The size of the texture's image data in pixels.
        public virtual int width
        {
            get { return Internal_GetWidth(this); }
        }

        public virtual int height
        {
            get { return Internal_GetHeight(this); }
        }

        // 0 point, 1 bilinear, 2 trilinear.
        public extern int filterMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // 0 repeat, 1 clamp.
        public extern int wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int anisoLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float mipMapBias
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetWidth(Texture texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHeight(Texture texture);
    }
}
