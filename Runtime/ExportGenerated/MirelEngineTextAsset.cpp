// Internal calls of MirelEngine.TextAsset: its contents as text and as bytes.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Shaders/TextAssets/TextAsset.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>

namespace
{
// UTF-8 up to the first zero byte (the contents may hold zeros; the text stops there).
MonoString* TextAsset_Get_Custom_PropText(MonoObject* self)
{
    return ScriptingStringNew(ScriptingWrapperToOrRaise<TextAsset>(self)->GetScript().c_str());
}

// Every byte of the contents.
MonoArray* TextAsset_Get_Custom_PropBytes(MonoObject* self)
{
    const std::string& contents = ScriptingWrapperToOrRaise<TextAsset>(self)->GetScript();
    MonoArray* array = ScriptingArrayNew(mono_get_byte_class(), static_cast<int>(contents.size()));
    if (array != nullptr && !contents.empty())
        std::memcpy(ScriptingArrayElements(array, 1), contents.data(), contents.size());
    return array;
}
}

MIREL_INTERNAL_CALL(TextAsset, get_text, TextAsset_Get_Custom_PropText)
MIREL_INTERNAL_CALL(TextAsset, get_bytes, TextAsset_Get_Custom_PropBytes)
