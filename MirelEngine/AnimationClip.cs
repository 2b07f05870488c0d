namespace MirelEngine
{
    // Keyframe curves over time that animate a hierarchy's transforms and properties.
    public sealed class AnimationClip : Motion
    {
    }
}
