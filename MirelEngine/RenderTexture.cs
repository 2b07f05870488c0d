using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A texture the engine renders into.
    public class RenderTexture : Texture
    {
        // The size the render texture was made with.
        public override int width
        {
            get { return Internal_GetWidth(this); }
        }

        public override int height
        {
            get { return Internal_GetHeight(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetWidth(RenderTexture self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHeight(RenderTexture self);
    }
}
