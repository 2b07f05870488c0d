/*
 * Gives script calls the global GUI state and turns a managed GUIContent into one shared native
 * object. Each conversion overwrites that object, so a result must be used before the next one.
 */
#include "Runtime/ExportGenerated/GUIBindings.h"

#include "Runtime/ExportGenerated/ScriptingMarshalling.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ScriptingExceptions.h"

GUIState& GetGUIStateForScripts()
{
    GUIState::Create();
    return GetGUIState();
}

namespace
{
enum GUIContentField
{
    kContentText,
    kContentImage,
    kContentTooltip,
};
// The names must stay in the order of GUIContentField, whose values index the result of FieldsOf.
ManagedFieldTable<3> s_GUIContentFields({"m_Text", "m_Image", "m_Tooltip"});

template<class T>
T ReadContentField(MonoObject* content, MonoClassField* field)
{
    // Stays null when the class lacks the field, which then reads like an unset reference.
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
    MonoClassField* const* fields = s_GUIContentFields.FieldsOf(content);
    temp.text.BorrowScriptString(ReadContentField<MonoString*>(content, fields[kContentText]));
    temp.tooltip.BorrowScriptString(ReadContentField<MonoString*>(content, fields[kContentTooltip]));
    const Texture* image = ScriptingWrapperTo<Texture>(ReadContentField<MonoObject*>(content, fields[kContentImage]));
    temp.image = image != nullptr ? image->GetInstanceID() : 0;
    return temp;
}
