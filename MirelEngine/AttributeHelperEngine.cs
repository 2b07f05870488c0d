using System;
using System.Collections.Generic;

namespace MirelEngine
{
    // What the engine asks of script classes' attributes: the components a script requires and
    // whether it is an editor script. Each class's own attributes count, from the class up to
    // (not including) MonoBehaviour.
    static class AttributeHelperEngine
    {
        // The required component types, or null when no class of the chain names any. A class
        // deriving straight from MonoBehaviour with one attribute gives that attribute's three
        // types as they are, nulls included; otherwise the non-null types in order.
        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> list = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attributes = klass.GetCustomAttributes(typeof(RequireComponent), false);
                for (int i = 0; i < attributes.Length; ++i)
                {
                    RequireComponent attribute = (RequireComponent)attributes[i];
                    if (list == null && attributes.Length == 1 && klass.BaseType == typeof(MonoBehaviour))
                        return new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 };
                    if (list == null)
                        list = new List<Type>();
                    if (attribute.m_Type0 != null)
                        list.Add(attribute.m_Type0);
                    if (attribute.m_Type1 != null)
                        list.Add(attribute.m_Type1);
                    if (attribute.m_Type2 != null)
                        list.Add(attribute.m_Type2);
                }
                klass = klass.BaseType;
            }
            return list != null ? list.ToArray() : null;
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                if (klass.GetCustomAttributes(typeof(ExecuteInEditMode), false).Length > 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }
}
