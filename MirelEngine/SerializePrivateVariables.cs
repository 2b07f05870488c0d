using System;

namespace MirelEngine
{
    // Every non-public field declared by the marked class is stored with the script's data (the
    // fields of its base and derived classes are not covered).
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SerializePrivateVariables : Attribute
    {
    }
}
