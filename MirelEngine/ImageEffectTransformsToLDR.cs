using System;

namespace MirelEngine
{
    // Marks an image filter (OnRenderImage) that writes a low-dynamic-range result: the filters
    // after it in a high-dynamic-range frame work on low-dynamic-range buffers.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute
    {
    }
}
