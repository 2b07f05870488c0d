using System;
using System.Collections;

namespace MirelEngine
{
    // One object per control ID, kept across events and frames for the life of the domain
    // (text fields keep their editing state here). Main thread only.
    internal static class GUIStateObjectCache
    {
        // Control ID (boxed int) -> object; nothing is ever removed.
        static Hashtable s_Objects;

        static GUIStateObjectCache()
        {
            s_Objects = new Hashtable();
        }

        internal static object GetStateObject(Type t, int controlID)
        {
            object kept = s_Objects[controlID];
            if (kept != null && kept.GetType() == t)
                return kept;
            object made = Activator.CreateInstance(t);
            s_Objects[controlID] = made;
            return made;
        }

        internal static object FindStateObject(Type t, int controlID)
        {
            object kept = s_Objects[controlID];
            return t.IsInstanceOfType(kept) ? kept : null;
        }
    }
}
