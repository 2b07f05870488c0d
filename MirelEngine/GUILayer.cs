using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The camera component that draws the scene's GUI elements over the camera's picture.
    public sealed class GUILayer : Behaviour
    {
        // The front-most GUI element under a screen position (pixels from the bottom left; z
        // unused), or null.
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}
