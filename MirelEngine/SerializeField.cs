using System;

namespace MirelEngine
{
    // A private, protected or internal field of a script that the engine stores with the
    // script's data all the same.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute
    {
    }
}
