#pragma once
// What the internal calls of the immediate-mode GUI share.
//
//   GetGUIStateForScripts()           the global GUI state; made on first use when a script asks
//                                     before the GUI's event manager started (the manager then
//                                     adopts it)
//   ScriptGUIContentToTemp(content)   the managed GUIContent as the one temporary native content
//   ManagedFieldTable<N>              fields of a managed GUI class by name, looked up per class
//
// Main thread only, like the GUI.
#include "Runtime/Mono/ScriptingTypes.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

class GUIState;
struct GUIContent;

GUIState& GetGUIStateForScripts();

// Fills the single temporary native content from a managed GUIContent (fields m_Text, m_Image,
// m_Tooltip): text and tooltip borrow the script strings, the image is the instance ID of the
// live texture behind the wrapper (0 for none or a destroyed one). Valid until the next
// conversion and only during the calling internal call (the strings are borrowed), so a call
// uses it at once without calling managed code in between. A null content raises
// NullReferenceException before anything changes.
const GUIContent& ScriptGUIContentToTemp(MonoObject* content);

// The fields of the given names of a managed class (null for a missing one), looked up again
// only when an object of another class arrives (a new engine module brings new classes).
template<int Count>
class ManagedFieldTable
{
public:
    explicit ManagedFieldTable(const char* const (&names)[Count])
    {
        for (int i = 0; i < Count; ++i)
            m_Names[i] = names[i];
    }

    // The fields of the object's class, in the order of the names (object not null).
    MonoClassField* const* FieldsOf(MonoObject* object)
    {
        MonoClass* klass = mono_object_get_class(object);
        if (klass != m_Class)
        {
            m_Class = klass;
            for (int i = 0; i < Count; ++i)
                m_Fields[i] = mono_class_get_field_from_name(klass, m_Names[i]);
        }
        return m_Fields;
    }

private:
    const char* m_Names[Count];
    MonoClass* m_Class = nullptr;
    MonoClassField* m_Fields[Count] = {};
};
