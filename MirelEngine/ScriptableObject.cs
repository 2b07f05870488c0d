using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The base of script classes whose objects are assets rather than components.
    public class ScriptableObject : Object
    {
        // An object made with new (not by the engine) warns and gets an engine object of its own.
        public ScriptableObject()
        {
            Internal_CreateScriptableObject(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateScriptableObject(ScriptableObject self);
    }
}
