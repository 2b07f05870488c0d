#include "Runtime/ExportGenerated/GUIBindings.h"

#include "Runtime/ExportGenerated/ScriptingMarshalling.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ScriptingExceptions.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

GUIState& GetGUIStateForScripts()
{
    GUIState::Create();
    return GetGUIState();
}

namespace
{
// The three fields of the managed GUIContent, looked up again only when another class (a new
// engine module) arrives.
struct GUIContentFields
{
    MonoClass* klass = nullptr;
    MonoClassField* text = nullptr;
    MonoClassField* image = nullptr;
    MonoClassField* tooltip = nullptr;
};

const GUIContentFields& FieldsOfContent(MonoObject* content)
{
    static GUIContentFields fields;
    MonoClass* klass = mono_object_get_class(content);
    if (fields.klass != klass)
    {
        fields.klass = klass;
        fields.text = mono_class_get_field_from_name(klass, "m_Text");
        fields.image = mono_class_get_field_from_name(klass, "m_Image");
        fields.tooltip = mono_class_get_field_from_name(klass, "m_Tooltip");
    }
    return fields;
}

template<class T>
T ReadContentField(MonoObject* content, MonoClassField* field)
{
    T value = nullptr;
    if (field != nullptr)
        mono_field_get_value(content, field, &value);
    return value;
}
}

const GUIContent& ScriptGUIContentToTemp(MonoObject* content)
{
    static GUIContent temp;
    if (content == nullptr)
        RaiseNullReferenceException();
    const GUIContentFields& fields = FieldsOfContent(content);
    temp.text.BorrowScriptString(ReadContentField<MonoString*>(content, fields.text));
    temp.tooltip.BorrowScriptString(ReadContentField<MonoString*>(content, fields.tooltip));
    const Texture* image = ScriptingWrapperTo<Texture>(ReadContentField<MonoObject*>(content, fields.image));
    temp.image = image != nullptr ? image->GetInstanceID() : 0;
    return temp;
}
