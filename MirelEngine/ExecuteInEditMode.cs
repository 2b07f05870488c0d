using System;

namespace MirelEngine
{
    // Marks a script that also runs in edit mode (an editor script, which the player does not
    // attach).
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class ExecuteInEditMode : Attribute
    {
    }
}
