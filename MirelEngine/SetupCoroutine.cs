using System;
using System.Reflection;

namespace MirelEngine
{
    // The engine's reflective calls of script methods by name: used when a message argument
    // matches none of the engine's own conversions. Whatever the class library raises goes back
    // to the engine, which logs it.
    class SetupCoroutine
    {
        // Invoke-method, public, non-public and instance.
        const BindingFlags MemberFlags = BindingFlags.InvokeMethod | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance;
        // Invoke-method, public, non-public and static.
        const BindingFlags StaticFlags = BindingFlags.InvokeMethod | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static;

        static object InvokeMember(object target, string name, object value)
        {
            object[] arguments = value != null ? new object[] { value } : null;
            return target.GetType().InvokeMember(name, MemberFlags, null, target, arguments, null, null, null);
        }

        static object InvokeStatic(Type type, string name, object value)
        {
            object[] arguments = value != null ? new object[] { value } : null;
            return type.InvokeMember(name, StaticFlags, null, null, arguments, null, null, null);
        }
    }
}
