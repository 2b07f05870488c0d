using System;

namespace MirelEngine
{
    // Marks an image filter (OnRenderImage) that runs once the opaque geometry is drawn, before
    // the transparent objects.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute
    {
    }
}
